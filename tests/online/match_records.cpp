/*
 * Plays seeded headless matches and turns their players, balls, events and whole state into JSON
 * that tests can compare. One Simulation carries all state between calls: it is set up with plans,
 * counted down, then driven in steps of a sixtieth of a second through its phases. A frame only
 * reads it, in the simulation's own orientation for team 0 and turned through NetMirror and
 * PointReport for team 1. Comparison is recursive, tolerant on numbers, and can report where two
 * values part.
 */
#include "match_records.h"

#include <cmath>

#include "engine/headless_match.h"
#include "engine/point_report.h"
#include "engine/simulation.h"
#include "online/net_mirror.h"

namespace velkora::test {

MatchData test_data() {
    set_packed_dir(VELKORA_SOURCE_DIR);
    MatchData d;
    d.load_all();
    return d;
}

void setup_match(Simulation& sim, const MatchData& data, int layout, std::int64_t seed) {
    sim.network_match = true;
    sim.setup(data, layout, 1, seed);
    install_headless_plans(sim);
}

bool step_until(Simulation& sim, const char* phase, int max_steps) {
    for (int i = 0; i < max_steps && sim.phase != phase; ++i) {
        // Prep is cut short by putting phase_time below zero before the step. The default limit of
        // 24000 steps covers 400 simulated seconds.
        if (sim.phase == "prep") sim.phase_time = -1.0;
        sim.step(1.0 / 60.0);
    }
    return sim.phase == phase;
}

MatchSample sample_match(const MatchData& data, int layout, std::int64_t seed, int steps) {
    MatchSample out;
    Simulation sim;
    setup_match(sim, data, layout, seed);
    sim.start_countdown();
    for (int i = 0; i < steps; ++i) {
        sim.step(1.0 / 60.0);
        for (const auto& e : sim.events)
            out.events.push_back(to_json(e));
        sim.events.clear();
        // Events are taken after each step, but records only on every thirtieth, twice per
        // simulated second: 5400 steps give at most 180 samples.
        if (i % 30 == 0) {
            for (const auto& p : sim.players)
                out.players.push_back(to_json(p, false));
            for (const auto& b : sim.bullets)
                out.balls.push_back(to_json(b));
        }
        // Each new point gets its plans before its countdown, as the first one did. A finished
        // match ends the sampling early, so fewer than `steps` steps may be covered.
        if (sim.phase == "point_end") {
            sim.next_point();
            install_headless_plans(sim);
            sim.start_countdown();
        } else if (sim.phase == "match_end") {
            break;
        }
    }
    return out;
}

namespace {
json vec_list(const auto& v) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which
    // near_equal would treat as a different type.
    json a = json::array();
    for (const auto& p : v)
        a.push_back(to_json_value(p));
    return a;
}
json bool_list(const std::array<bool, 5>& v) {
    json a = json::array();
    for (bool b : v)
        a.push_back(b);
    return a;
}
} // namespace

json test_frame(const Simulation& sim, std::int64_t seq, int team) {
    const bool turn = team == 1;
    json stats = json::array();
    for (const auto& r : sim.match_stats)
        stats.push_back(to_json(r));
    json f = {{"seq", seq},
              {"phase", sim.phase},
              {"score", {sim.score[0], sim.score[1]}},
              {"clock", sim.clock},
              {"point_time", sim.point_time},
              {"total_time", sim.total_time},
              {"phase_time", sim.phase_time},
              {"prep_elapsed", sim.prep_elapsed},
              {"winner", sim.winner},
              {"reason", sim.reason},
              {"point_number", sim.point_number},
              {"match_stats", stats},
              {"match_id", sim.match_id},
              {"start_results", {sim.start_results[0], sim.start_results[1]}},
              {"start_until", {sim.start_until[0], sim.start_until[1]}},
              {"point_history", history_to_json(sim.point_history)},
              {"ready", {false, false}},
              {"next_ready", {false, false}},
              {"custom_start", turn ? sim.enemy_custom_start : sim.custom_start},
              {"tactic", turn ? sim.enemy_tactic : sim.tactic},
              {"powers_used", bool_list(turn ? sim.enemy_powers_used : sim.powers_used)},
              {"move_fire", bool_list(turn ? sim.enemy_move_fire : sim.move_fire)},
              {"plan_set", bool_list(turn ? sim.enemy_plan_set : sim.plan_set)},
              {"start_order", turn ? sim.enemy_start_order : sim.start_order}};
    json plans = vec_list(turn ? sim.enemy_plans : sim.plans);
    json fire = vec_list(turn ? sim.enemy_fire_plans : sim.fire_plans);
    json players = json::array();
    for (int i = 0; i < 10; ++i) {
        // i is the slot as the viewer sees it. For team 1, slot 2 reads player 7, and
        // mirror_player then turns id 7 into 2, so the viewer's own players fill slots 0 to 4.
        const int source = turn ? NetMirror::mirror_id(i) : i;
        json p = to_json(sim.players[static_cast<std::size_t>(source)], false);
        if (turn) {
            p = NetMirror::mirror_player(p);
        } else if (i >= 5) {
            p["power_armed"] = false;
            p["speech_text"] = "";
            p["speech_until"] = 0.0;
        }
        players.push_back(p);
    }
    json bullets = json::array();
    for (const auto& b : sim.bullets)
        bullets.push_back(turn ? NetMirror::mirror_ball(to_json(b)) : to_json(b));
    if (turn) {
        for (auto& p : plans)
            p = NetMirror::mirror_point(p);
        for (auto& p : fire)
            p = NetMirror::mirror_point(p);
        for (const char* k : {"score", "start_results", "start_until"})
            f[k] = NetMirror::swap_pair(f[k]);
        // A negative winner must stay as it is: 1 - (-1) would give 2, which is no team.
        if (sim.winner >= 0) f["winner"] = 1 - sim.winner;
        f["match_stats"] = NetMirror::reorder_rows(f["match_stats"]);
        f["point_history"] = PointReport::mirror(f["point_history"]);
    }
    f["plans"] = plans;
    f["fire_plans"] = fire;
    f["players"] = players;
    f["bullets"] = bullets;
    return f;
}

bool near_equal(const json& a, const json& b, std::string* where) {
    auto fail = [&](const std::string& w) {
        if (where) *where = w;
        return false;
    };
    // Numbers are handled before the type check, as 1 and 1.0 have different JSON types. The x ==
    // y test lets equal infinities pass, whose difference is NaN; a NaN equals nothing.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return (x == y || std::fabs(x - y) <= 1e-9) ? true : fail(a.dump() + " vs " + b.dump());
    }
    if (a.type() != b.type()) return fail(a.dump() + " vs " + b.dump());
    if (a.is_object()) {
        if (a.size() != b.size()) return fail("keys " + a.dump() + " vs " + b.dump());
        for (auto it = a.begin(); it != a.end(); ++it) {
            // Equal sizes plus every key of a found in b means the key sets match. This has to
            // come before b[it.key()], which on a const object requires the key to exist.
            if (!b.contains(it.key())) return fail("missing " + it.key());
            if (!near_equal(it.value(), b[it.key()], where)) {
                // Each level puts its key in front on the way back, giving for instance "a: b: 1
                // vs 2"; array indexes are not included.
                if (where) *where = it.key() + ": " + *where;
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return fail("sizes");
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!near_equal(a[i], b[i], where)) return false;
        return true;
    }
    return a == b ? true : fail(a.dump() + " vs " + b.dump());
}

} // namespace velkora::test
