/*
 * Turns the simulation into one coach's view of the match, and decides which events that coach
 * receives and how. Team 0 sees the match as simulated; for team 1 the paired values swap places
 * and positions go through NetMirror, so each coach finds their own side first. The Network
 * methods at the end supply the simulation, the ready flags and a fresh sequence number for each
 * frame.
 */
#include "online/state_frame.h"

#include "engine/point_report.h"
#include "engine/simulation.h"
#include "online/net_mirror.h"
#include "online/net_ravu.h"

namespace velkora {

// Each name is also a key written by build below, so renaming a field means changing both.
const std::array<const char*, 15> StateFrame::FRAME_FIELDS = {
    "point_history", "phase",       "score",        "clock",         "point_time",
    "total_time",    "phase_time",  "prep_elapsed", "winner",        "reason",
    "point_number",  "match_stats", "match_id",     "start_results", "start_until"};

namespace {

template <typename List> json points(const List& list, bool turn) {
    json a = json::array();
    for (const Vec2& p : list)
        a.push_back(to_json_value(turn ? NetMirror::mirror_point(p) : p));
    return a;
}

json flags(const std::array<bool, 5>& v) {
    json a = json::array();
    for (bool b : v)
        a.push_back(b);
    return a;
}

// Rows are keyed by id, so the order of the list is lost, and a repeated id would keep only its
// last row.
json bench(const std::vector<std::pair<std::string, MatchStatsRow>>& side) {
    json m = json::object();
    for (const auto& [id, row] : side)
        m[id] = to_json(row);
    return m;
}

} // namespace

json StateFrame::build(const Simulation& sim, std::int64_t seq, int team, const std::array<bool, 2>& ready,
                       const std::array<bool, 2>& next_ready) {
    // Any team other than 1 gets the unmirrored view. For team 1 own is 1 and other is 0, so a
    // score of {3, 5} is sent as {5, 3}.
    const bool turn = team == 1;
    const std::size_t own = turn ? 1 : 0, other = turn ? 0 : 1;
    json stats = json::array();
    // The coach's own five rows come first: for team 1, i = 0 reads row 5 and i = 7 wraps round to
    // row 2. The simulation must hold ten rows.
    for (std::size_t i = 0; i < 10; ++i)
        stats.push_back(to_json(sim.match_stats[turn ? (i + 5) % 10 : i]));
    const json history = history_to_json(sim.point_history);
    // A negative winner passes through unchanged, because 1 - winner would turn -1 into 2. For
    // team 1 the values 0 and 1 trade places.
    json f = {
        {"seq", seq},
        {"phase", sim.phase},
        {"score", {sim.score[own], sim.score[other]}},
        {"clock", sim.clock},
        {"point_time", sim.point_time},
        {"total_time", sim.total_time},
        {"phase_time", sim.phase_time},
        {"prep_elapsed", sim.prep_elapsed},
        {"winner", turn && sim.winner >= 0 ? 1 - sim.winner : sim.winner},
        {"reason", sim.reason},
        {"point_number", sim.point_number},
        {"match_stats", std::move(stats)},
        {"match_id", sim.match_id},
        {"start_results", {sim.start_results[own], sim.start_results[other]}},
        {"start_until", {sim.start_until[own], sim.start_until[other]}},
        {"point_history", turn ? PointReport::mirror(history) : history},
        {"ready", {ready[own], ready[other]}},
        {"next_ready", {next_ready[own], next_ready[other]}},
        {"custom_start", turn ? sim.enemy_custom_start : sim.custom_start},
        {"tactic", turn ? sim.enemy_tactic : sim.tactic},
        {"powers_used", flags(turn ? sim.enemy_powers_used : sim.powers_used)},
        {"move_fire", flags(turn ? sim.enemy_move_fire : sim.move_fire)},
        {"plan_set", flags(turn ? sim.enemy_plan_set : sim.plan_set)},
        {"start_order", turn ? sim.enemy_start_order : sim.start_order},
        {"plans", points(turn ? sim.enemy_plans : sim.plans, turn)},
        {"fire_plans", points(turn ? sim.enemy_fire_plans : sim.fire_plans, turn)},
        {"clubs",
         {NetRavu::of_team(sim, static_cast<int>(own)), NetRavu::of_team(sim, static_cast<int>(other))}},
        {"bench_stats", {bench(sim.bench_stats[own]), bench(sim.bench_stats[other])}}};

    json players = json::array();
    for (int i = 0; i < 10; ++i) {
        const int source = turn ? NetMirror::mirror_id(i) : i;
        if (source >= static_cast<int>(sim.players.size())) break;
        json p = to_json(sim.players[static_cast<std::size_t>(source)], false);
        if (turn) {
            p = NetMirror::mirror_player(p);
        } else if (i >= 5) {
            // An opponent's armed power and speech are never sent.
            p["power_armed"] = false;
            p["speech_text"] = "";
            p["speech_until"] = 0.0;
        }
        players.push_back(std::move(p));
    }
    json bullets = json::array();
    // Past the cap the oldest paintballs in flight are left out.
    const std::size_t first = sim.bullets.size() > MAX_BALLS ? sim.bullets.size() - MAX_BALLS : 0;
    // With 4100 balls first is 4, so balls 4 to 4099 go out in stored order. At or below the cap
    // first is 0, which also keeps the unsigned subtraction from wrapping.
    for (std::size_t i = first; i < sim.bullets.size(); ++i) {
        const Ball& b = sim.bullets[i];
        bullets.push_back(turn ? NetMirror::mirror_ball(to_json(b)) : to_json(b));
    }
    f["players"] = std::move(players);
    f["bullets"] = std::move(bullets);
    return f;
}

// Ids 0 to 4 belong to team 0 and 5 to 9 to team 1, so id 7 gives 7 / 5 = 1. The sign test matters
// because -1 / 5 truncates to 0 and would pass for team 0.
bool StateFrame::routed_to(const SimEvent& e, int team) {
    if (e.type != EventType::Communication) return true;
    return e.id >= 0 && e.id / 5 == team;
}

json StateFrame::route_event(const SimEvent& e, int team) {
    if (!routed_to(e, team)) return json();
    return team == 1 ? NetMirror::mirror_event(to_json(e)) : to_json(e);
}

bool StateFrame::needs_reliable(const SimEvent& e) {
    return e.type != EventType::Shot && e.type != EventType::Impact;
}

} // namespace velkora

#include "online/network.h"

namespace velkora {

// The form without a team gives the mirrored team 1 view.
json Network::snapshot() {
    return snapshot_for_team(1);
}

// Each built frame uses up one sequence number, whichever team it is for. Without a simulation the
// result is an empty object and the counter stays where it is.
json Network::snapshot_for_team(int team) {
    if (!sim) return json::object();
    return StateFrame::build(*sim, ++frame_seq, team == 1 ? 1 : 0, ready, next_ready);
}

} // namespace velkora
