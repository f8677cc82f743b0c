// The shell's side of the cloud save, the remote configuration and the official layouts.
#include <QWidget>

#include "engine/layout_store.h"
#include "engine/storage.h"
#include "online/game_terms.h"
#include "shell/main.h"
#include "shell/preferences.h"

namespace velkora {

// Gives each online service its view of the shell. The hooks are mostly lambdas that read the
// shell's state when called, not when bound. They capture this object, and some hosts hold
// addresses of its members, so it must outlive their use. Without a client only the first block is
// skipped; the other hosts are still filled.
void Main::bind_online_services() {
    if (!online) return;
    // Shared by the configuration and layout services: a match or the editor makes the shell busy,
    // while an open menu does not.
    auto busy = [this] { return sim != nullptr || editor != nullptr; };
    if (online->client) {
        Online::Host& h = online->client->host;
        h.club = &ravu;
        h.match_phase = [this] { return sim ? sim->phase() : std::string(); };
        // Stricter than busy: an open modal, menu, online page or club page also counts as not
        // idle.
        h.idle = [this] { return !sim && !modal && !menu_open && !editor && !online_ui && !ravu_ui; };
        h.reload = [this] { reload_after_restore(); };
        h.preferences_valid = [](const json& record) { return Preferences::valid(record); };
        h.preserve_team_links = [this](json& club_state) { club_state = ravu.preserve_team_links(club_state); };
        // The guard is tested inside the hook, at each call, so it may be absent when the hooks
        // are bound.
        h.guard_reset = [this] {
            if (online->guard) online->guard->reset_display();
        };
        h.guard_answer = [this](const json& answer) {
            if (online->guard) online->guard->apply_catalog(answer);
        };
        h.guard_poll = [this] {
            if (online->guard) online->guard->elapsed = 60;
        };
        h.terms_accepted = [] { return GameTerms::accepted(); };
        h.toast = [this](const std::string& text) { toast(text); };
        // Rebuilds the club page only if it is open, so a change in the background does not bring
        // it up.
        h.club_changed = [this] {
            if (ravu_ui) show_ravu("team");
        };
    }
    LiveopsController::Host& d = online->liveops_host;
    d.match_exists = [this] { return sim != nullptr; };
    d.screen_open = [this] { return modal != nullptr || menu_open || ravu_ui != nullptr || online_ui != nullptr; };
    d.network_match = [this] { return network_match(); };
    d.counted = [this] { return match_counted; };
    // True only for the simulation of the running match; a pointer kept from an earlier match, or
    // a null one, gives false.
    d.current = [this](const Simulation* s) { return sim && s && sim->simulation() == s; };
    d.toast = [this](const std::string& text) { toast(text); };
    GameSocial::Host& f = online->social_host;
    f.match_exists = [this] { return sim != nullptr; };
    f.modal_open = [this] { return modal != nullptr; };
    f.page_open = [this] { return online_ui != nullptr; };
    f.show_online = [this] { show_online(); };
    online->portraits = [this] { refresh_portraits(); };
    GameConfiguration::Host& c = online->configuration_host;
    c.club = &ravu;
    c.league_layout_order = &league_layout_order;
    c.busy = busy;
    c.refresh_portraits = [this](const json& players) {
        if (online->market) online->market->refresh(players);
    };
    c.club_changed = [this] {
        if (ravu_ui) show_ravu("team");
    };
    OfficialLayouts::Host& l = online->layouts_host;
    // A plain value, read once at binding, unlike the hooks around it.
    l.folder = LayoutStore::folder();
    l.busy = busy;
    l.reload = [this] { reload_layouts(); };
}

// The home page comes last so that it shows the restored values, and it is left alone while a
// modal or a match is up.
void Main::reload_after_restore() {
    // The club was set up again by the client; the rest follows in the order of a start.
    strategies.setup(profile_path().parent_path() / "strategies.json");
    reload_layouts();
    load_preferences();
    // The home page shows the club's name and credits.
    if (home_menu && !modal && !sim) show_menu();
}

} // namespace velkora
