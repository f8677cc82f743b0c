/*
 * Fills the club with made-up careers and registers "qa:" actions that open screens on them. The
 * career modes run fixture() before they open their screen; pause and help start a match instead.
 * fixture() passes its results through Progression and Achievements season by season, so each step
 * builds on the state left by the one before.
 */
#include "screens/career_test_modes.h"

#include "engine/simulation.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"
#include "screens/career_path.h"
#include "screens/experience_ui.h"
#include "shell/action_tag.h"
#include "shell/main.h"

namespace velkora {

using nlohmann::json;

// The first `wins` matches of each round are won 2-0 and the rest lost 0-2: results(6, 4, 3) gives
// W W W L W W. per_round must not be zero.
json CareerTestModes::results(int count, int per_round, int wins) {
    json list = json::array();
    for (int k = 0; k < count; ++k) {
        const bool won = k % per_round < wins;
        list.push_back({{"id", "qa-" + std::to_string(k)},
                        {"winner", won ? 0 : 1},
                        {"score", won ? json::array({2, 0}) : json::array({0, 2})}});
    }
    return list;
}

void CareerTestModes::fixture(Ravu& club, bool season_end_only) {
    club.path.clear(); // a test mode never writes the user's club
    club.state["career"] = Progression::blank(0, 1);
    club.state["career"]["results"] = results(20, 4, 4);
    Progression::ensure_rounds(club.state["career"], &club.catalogue);
    // Stops at a season with its 20 results in place, flagged as pending, before finish() and
    // next_season() are run on it.
    if (season_end_only) {
        club.state["season_notice_pending"] = true;
        return;
    }
    Achievements::finish(club);
    club.next_season();
    // Bound after next_season(), so it refers to the career that call left behind. `league` is
    // read from it before the same slot is overwritten below.
    json& d3 = club.state["career"];
    d3["results"] = results(20, 4, 2);
    Progression::ensure_rounds(d3, &club.catalogue);
    Achievements::finish(club);
    const int league = Progression::league_of(d3);
    club.state["season_notice_pending"] = false;
    club.state["career"] = Progression::blank(league, 3);
    // per_round() reads the blank career just stored, so that assignment has to come first.
    club.state["career"]["results"] = results(6, Progression::per_round(club.state["career"]), 3);
    Progression::ensure_rounds(club.state["career"], &club.catalogue);
}

void CareerTestModes::install(Main& game) {
    Main* g = &game;
    auto mode = [g](const char* name, std::function<void()> fn) {
        ActionTag::set(g, QStringLiteral("qa:") + QString::fromLatin1(name), std::move(fn));
    };
    mode("league", [g] {
        fixture(g->ravu, false);
        g->open("league");
    });
    mode("season-end", [g] {
        fixture(g->ravu, true);
        g->open("league");
    });
    mode("trophies", [g] {
        fixture(g->ravu, false);
        ExperienceUi::trophies(*g);
    });
    mode("career-path", [g] {
        fixture(g->ravu, false);
        CareerPath::show(*g);
    });
    mode("season-page", [g] {
        fixture(g->ravu, false);
        const json& history = g->ravu.state["season_history"];
        // back() needs an element, so without a finished season no page opens.
        if (history.is_array() && !history.empty()) CareerPath::history(*g, history.back());
    });
    mode("pause", [g] {
        g->start_match(false);
        g->pause_menu();
    });
    mode("help", [g] {
        g->start_match(false);
        g->show_help();
    });
}

} // namespace velkora
