// The club's test modes, over the club of the data folder (nothing is saved by them).
#include <cstdlib>

#include "ravu/json_rules.h"
#include "screens/mobile_profiles.h"
#include "screens/ravu_ui.h"
#include "shell/action_tag.h"
#include "shell/main.h"

namespace velkora {

namespace {

// Entries with empty text and ids the club does not know are skipped. An empty result means that
// no player qualifies, and the modes below then open no sheet.
std::string first_of(const Ravu& ravu, const char* list) {
    for (const auto& id : jr::at(ravu.state, list))
        if (!jr::text(id).empty() && ravu.known(jr::text(id))) return jr::text(id);
    return "";
}

} // namespace

void MobileProfiles::install_test_modes(Main& game) {
    Main* g = &game;
    ActionTag::set(&game, QStringLiteral("qa:ravu-team"), [g] { g->show_ravu("team"); });
    // "ravu-market=N": the list filtered on the league of index N.
    ActionTag::set(&game, QStringLiteral("qa:ravu-market"), [g] {
        g->show_ravu("market");
        // The index is read from the mode text itself: "ravu-market=3" filters on league 3, while
        // a text without "=" leaves the market as show_ravu() opened it.
        const std::size_t eq = g->qa_mode.find('=');
        auto* ui = qobject_cast<RavuUi*>(g->ravu_ui.data());
        if (!ui || eq == std::string::npos) return;
        const int league = std::atoi(g->qa_mode.c_str() + eq + 1);
        // An index outside 0 to 4 changes nothing on the open market.
        if (league < 0 || league > 4) return;
        ui->level_filter = league;
        // The market is already open when the filter changes, so it is rebuilt to show the
        // filtered list.
        ui->rebuild();
    });
    ActionTag::set(&game, QStringLiteral("qa:player-sheet"), [g] {
        g->show_ravu("team");
        auto* ui = qobject_cast<RavuUi*>(g->ravu_ui.data());
        const std::string id = first_of(g->ravu, "squad");
        if (ui && !id.empty()) player(*ui, id);
    });
    ActionTag::set(&game, QStringLiteral("qa:training"), [g] {
        g->show_ravu("team");
        const std::string id = first_of(g->ravu, "squad");
        if (!id.empty()) train(*g, id);
    });
    ActionTag::set(&game, QStringLiteral("qa:settings"), [g] { settings(*g); });
}

} // namespace velkora
