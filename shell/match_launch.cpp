// Match launch: friendly, tutorial, league and online matches, and the way back from them.
#include <QString>
#include <chrono>

#include "engine/simulation.h"
#include "engine/strategies.h"
#include "platform/qt/canvas.h"
#include "ravu/ai_teams.h"
#include "ravu/league_layouts.h"
#include "ravu/progression.h"
#include "shell/career_shell.h"
#include "shell/diagnostics.h"
#include "shell/main.h"
#include "shell/match/match_warmup.h"
#include "shell/match/tutorial.h"
#include "shell/simulation_port.h"

namespace velkora {

namespace {
// Indexed by league, which the caller clamps to 0..4: league 3 plays at level 1 and league 4 at
// level 2.
constexpr int LEAGUE_LEVEL[5] = {0, 0, 1, 1, 2};

long long monotonic_usec() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void Main::launch_match(bool tutorial) {
    close_modal();
    start_match(tutorial);
}

void Main::launch_career_match() {
    close_modal();
    start_career_match();
}

// Replaces the current scene and simulation with a new match. Checks that can refuse without
// touching the scene come before clear_scene(); a setup failure comes after it and therefore has
// to show the menu. career_context is emptied even when the launch is refused, so a career caller
// must keep its own copy.
bool Main::start_match(bool tutorial, bool online) {
    // 1.
    career_context = json::object();
    const bool friendly = !tutorial && !online;
    // 2.
    if (friendly && !ravu.ready()) {
        show_ravu("team");
        toast("Choisis cinq joueurs avant de lancer le match.");
        return false;
    }
    std::unique_ptr<SimPort> online_sim;
    if (online) {
        // Taken before the scene is cleared, so a missing connection or view refuses the launch
        // while the old screen is still up.
        online_sim = net ? net->simulation_view() : nullptr;
        if (!online_sim) return false;
    }
    // 5. The club fills the match data; a lineup it cannot field stops here with its message.
    if (friendly && !ravu.apply(data, level)) {
        toast(ravu.error.empty() ? "Choisis cinq joueurs avant de lancer le match." : ravu.error);
        return false;
    }
    // 3-4.
    canvas_->set_full_bleed(true);
    // An online match keeps its connection, since its simulation port was obtained from net.
    if (!online) stop_network();
    // 6.
    network_lobby = false;
    // 7. (The two-frame wait for a previous match view is a Windows matter.)
    clear_scene();
    // 8.
    Diagnostics::marker("match_begin");
    // 9.
    help_mode = tutorial;
    practice_plans = json::array();
    // A tutorial starts with three blank plans; other matches leave the list empty.
    if (tutorial) {
        for (int i = 0; i < 3; ++i)
            practice_plans.push_back(StrategyPlan::blank());
    }
    // 10.
    selected = 0;
    action = "fire";
    prep_edit = "route";
    feed.clear();
    match_saved = false;
    // 11.
    if (online) {
        sim = std::move(online_sim);
    } else {
        auto engine = std::make_unique<Simulation>();
        // The modulo keeps a clock seed within 0..2147483646. A non-empty qa_mode uses a fixed
        // seed instead, so the seed is the same from run to run.
        const std::int64_t seed = qa_mode.empty() ? monotonic_usec() % 2147483647LL : 2036;
        const MatchData practice = tutorial ? Tutorial::practice_data(data) : MatchData();
        // The tutorial runs on its own practice data at level 0, whatever level is selected. On
        // failure the old scene is already gone, so the previous simulation is dropped too and the
        // menu takes over.
        if (!engine->setup(tutorial ? practice : data, selected_layout, tutorial ? 0 : level, seed)) {
            sim.reset();
            show_menu();
            toast("Impossible de préparer le match sur ce terrain. Choisis un autre terrain.");
            return false;
        }
        engine->configure_format(match_format);
        if (!tutorial) engine->configure_ammo(match_counted);
        sim = std::make_unique<SimulationPort>(std::move(engine));
    }
    // 12.
    strategy_index = 0;
    // -1 matches no loaded point. If the load below does not reach the simulation, strategy_point
    // still differs from the point number and the later check loads again.
    strategy_point = -1;
    if (sim->phase() == "prep") load_strategy(0);
    // 13.
    QPointer<QWidget> page = scene_ui;
    if (!match_screen_factory || !match_screen_factory(*this) || scene_ui != page) return true;
    if (match_warmup) match_warmup->begin(*this);
    // The plans of step 12 reach the simulation through the match screen, which exists now.
    if (sim->phase() == "prep" && strategy_point != sim->point_number()) load_strategy(strategy_index);
    // 14.
    const QSize px = canvas_->size();
    Diagnostics::marker("arena_ready",
                        "target=(" + std::to_string(px.width()) + ", " + std::to_string(px.height()) + ")");
    // 15-16.
    if (tutorial && touch_ui) touch_ui->add_tutorial();
    refresh_ui();
    return true;
}

// Starts the next league match by launching an ordinary friendly, then overwriting its opponent,
// format and AI rules and preparing the first point again. Returns false if the career is
// finished, the AI squad is not exactly five players, no layout is chosen or the friendly does not
// start.
bool Main::start_career_match() {
    if (!ravu.state.is_object()) return false;
    json& career = ravu.state["career"];
    // 1.
    if (Progression::finished(career)) return false;
    // 2.
    const int index = Progression::opponent(career);
    const json team = Progression::ai_team(career, index, &ravu.catalogue);
    const json squad = Progression::ai_squad(career, index, &ravu.catalogue);
    // Checked before level, layout or context change, so this refusal has nothing to restore.
    if (!squad.is_array() || squad.size() != 5) {
        toast("Effectif IA incomplet : vérifie les joueurs de cette division dans l’administration.");
        return false;
    }
    const std::string name = team.is_object() && team.contains("name") && team["name"].is_string()
                                 ? team["name"].get<std::string>()
                                 : Progression::opponent_name(career, index, &ravu.catalogue);
    const int tier =
        team.is_object() && team.contains("tier") && team["tier"].is_number() ? team["tier"].get<int>() : 0;
    // 3.
    const int league = Progression::league_of(career);
    const int results = Progression::results_of(career);
    // Built here but stored only after start_match(), which empties career_context at its start.
    const json context = {{"team", ravu.active_team},
                          {"league", league},
                          {"season", Progression::season_of(career)},
                          {"index", results}};
    // 4-5.
    const int kept_level = level;
    const int kept_layout = selected_layout;
    const json kept_context = career_context;
    // The league's level is lent to start_match() through the member and put back on each way out,
    // so the player's own friendly level survives.
    level = LEAGUE_LEVEL[std::clamp(league, 0, 4)];
    CareerShell services(*this);
    if (!LeagueLayouts::choose(services)) {
        level = kept_level;
        return false;
    }
    // 6. A match that did not start leaves the previous one (a finished match) as it was: going
    // on would rewrite its opponent and replay it unrewarded.
    const bool started = start_match(false);
    level = kept_level;
    if (!started) {
        selected_layout = kept_layout;
        career_context = kept_context;
        return false;
    }
    // 7.
    Simulation* s = sim ? sim->simulation() : nullptr;
    if (!s) return false;
    // 8-9.
    career_context = context;
    const json& current = ravu.state["career"];
    s->configure_format(Progression::race_to(current));
    // 10. The tuning replaces the level's entry in the simulation's own copy of the rules.
    const json tuning = Progression::ai_tuning(league, tier);
    json& levels = s->cfg["ia"]["difficultes"];
    // Clamped to 0..2 and then checked against the array's length, so a shorter rules table is
    // left untouched instead of being indexed past its end.
    const std::size_t at = static_cast<std::size_t>(std::clamp(s->difficulty, 0, 2));
    if (levels.is_array() && at < levels.size() && levels[at].is_object() && tuning.is_object()) {
        // Merged key by key: settings that the tuning does not name keep the level's values.
        for (const auto& [key, value] : tuning.items())
            levels[at][key] = value;
    }
    // Called once the merge is done, so the rules are applied with the tuned values.
    s->apply_rules();
    // 11.
    s->squads[1] = squad;
    s->team_names[1] = name;
    data.enemy_squad = squad;
    data.enemy_name = name;
    // 12.
    s->prepare(0);
    strategy_point = -1;
    load_strategy(strategy_index);
    refresh_ui();
    // 13.
    const int per_round = Progression::per_round(current);
    // Round and match come from the number of results so far: with 7 results and 5 matches per
    // round, 7 / 5 + 1 gives round 2 and 7 % 5 + 1 gives match 3.
    toast(QStringLiteral("Round %1 / 5 · Match %2 / %3 · ")
              .arg(results / per_round + 1)
              .arg(results % per_round + 1)
              .arg(per_round)
              .toStdString() +
          name + " · " + AiTeams::tier_name(tier));
    return true;
}

// The order of the tests matters: a career context wins over an open connection, which wins over
// tutorial mode. A plain friendly returns to its own page.
void Main::leave_match() {
    std::string page = "friendly";
    if (!career_context.empty())
        page = "league";
    else if (net)
        page = "friends";
    else if (help_mode)
        page = "modes";
    return_to_home_page(page);
}

void Main::show_art_lab(Callback done) {
    // The art preview is its own page; without its opener it leads nowhere.
    if (!has_opener("art_lab")) {
        if (done) done();
        return;
    }
    stop_network();
    clear_scene();
    sim.reset();
    canvas_->set_full_bleed(false);
    // Stored before open() so that the opener can take the callback; if it is still there
    // afterwards, it is run below.
    setup_done_ = std::move(done);
    open("art_lab");
    // An opener that did not take it has finished at once.
    if (auto rest = take_setup_done()) rest();
}

} // namespace velkora
