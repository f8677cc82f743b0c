/*
 * Plays a complete match without a display by driving a Simulation in fixed steps of 1/60 s.
 * Before each countdown, plans are chosen from the layout by seed and point number, so point and
 * seed together decide which ones are used. During live play the coaching pass runs ahead of each
 * step and hands out orders at most once every 4 s per side. The array of next order times belongs
 * to the match loop and is reset between points.
 */
#include "engine/headless_match.h"

#include <cmath>
#include <cstdio>

#include "engine/data.h"
#include "engine/simulation.h"
#include "engine/strategies.h"

namespace velkora {

using nlohmann::json;

json headless_plan(const json& layout, int index) {
    json plan = StrategyPlan::blank();
    // Read in place: the layout's plans are not copied.
    const auto found = layout.find("plans");
    // A layout without a usable plan list yields the blank plan, which also keeps the modulo below
    // from dividing by zero.
    if (found == layout.end() || !found->is_array() || found->empty()) return plan;
    const json& plans = *found;
    // The index wraps around the number of plans: with 2 plans, index 3 picks plan 1.
    const json& chosen = plans[static_cast<std::size_t>(index) % plans.size()];
    // The static empty array outlives this call, so the reference below can bind to it when the
    // plan has no positions.
    static const json none = json::array();
    const auto listed = chosen.find("positions");
    const json& positions = listed != chosen.end() ? *listed : none;
    for (int i = 0; i < 5 && i < static_cast<int>(positions.size()); ++i) {
        const json& p = positions[i];
        // A malformed position is skipped alone; that player keeps the blank plan's values.
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
        const double x = p[0].get<double>(), y = p[1].get<double>();
        plan["points"][i] = {x, y};
        // Pre-aim where the other side's player of the same line goes.
        plan["lanes"][i] = {x, std::max(0.0, std::min(45.0, 45.0 - y))};
    }
    return StrategyPlan::valid(plan) ? plan : StrategyPlan::blank();
}

void install_headless_plans(Simulation& sim) {
    // Gives 0, 1 or 2 for a non-negative sum: seed 7 at point 1 gives 8 % 3 = 2.
    const int index = static_cast<int>((sim.seed_value + sim.point_number) % 3);
    sim.install_strategy(index, headless_plan(sim.layout, index), 0);
    if (sim.network_match) sim.install_strategy((index + 1) % 3, headless_plan(sim.layout, index + 1), 1);
}

void coach_survivors(Simulation& sim, std::array<double, 2>& next_order) {
    if (sim.phase != "live") return;
    for (int team = 0; team < 2; ++team) {
        // The last survivor waits for his coach; after 45 s everyone gets the same push.
        if (!sim.coached(team) || sim.point_time < next_order[team]) continue;
        // Before 45 s only a side limited to manual orders gets past this line.
        if (!sim.manual_only(team) && sim.point_time < 45.0) continue;
        // Set before any order is tried, so a round that finds no target also waits 4 s.
        next_order[team] = sim.point_time + 4.0;
        for (SimPlayer& p : sim.players) {
            if (!p.alive || p.team != team) continue;
            const int target = sim.nearest_fire_target(p.pos, team);
            if (target < 0) break;
            // Alternate: put the nearest opponent under fire, then run at an open spot that sees him.
            if (!p.path.empty() || p.jumping()) continue;
            // A player without a fire order gets one now and is considered for a run in a later
            // round.
            if (!p.fire_order) {
                sim.order(p.slot, "fire", sim.players[target].pos, target, team);
                continue;
            }
            const SimPlayer& t = sim.players[target];
            Vec2 best = NO_POINT;
            double best_d = 0;
            // Tries 96 spots around the target, 24 directions 15 degrees apart on four rings, and
            // keeps the valid one closest to the player.
            for (double r : {2.5, 3.5, 4.5, 6.0})
                for (int k = 0; k < 24; ++k) {
                    const double a = 2.0 * 3.14159265358979 * k / 24.0;
                    const Vec2 spot = t.pos + Vec2{std::cos(a), std::sin(a)} * r;
                    if (!sim.is_free(spot) || sim.nearest_cover(spot) >= 0) continue;
                    if (!sim.line_clear(spot, 0.88 * p.standing, t.pos, 0.65 * t.height)) continue;
                    const double d = spot.distance_to(p.pos);
                    if (best.x < 0 || d < best_d) {
                        best = spot;
                        best_d = d;
                    }
                }
            // With no valid spot, or when the run is refused, the player moves straight to the
            // opponent's position.
            if (best.x < 0 || !sim.order(p.slot, "run_shoot", best, -1, team))
                sim.order(p.slot, "move", t.pos, -1, team);
        }
    }
}

HeadlessResult play_headless_match(const MatchData& data, int layout_index, int level, std::int64_t seed,
                                   int race_to, bool verbose, long long max_steps, bool network) {
    HeadlessResult r;
    Simulation sim;
    sim.network_match = network;
    // A failed set-up returns the default result: ok is false and no steps are counted.
    if (!sim.setup(data, layout_index, level, seed)) return r;
    sim.configure_format(race_to);
    const double dt = 1.0 / 60.0;
    install_headless_plans(sim);
    sim.start_countdown();
    std::array<double, 2> next_order{0.0, 0.0};
    while (r.steps < max_steps) {
        coach_survivors(sim, next_order);
        sim.step(dt);
        ++r.steps;
        sim.events.clear();
        if (sim.phase == "point_end" || sim.phase == "match_end") {
            ++r.points;
            if (verbose)
                std::printf("point %d : %d - %d (%s, %.1f s)\n", sim.point_number, sim.score[0], sim.score[1],
                            sim.reason.c_str(), sim.point_time);
            if (sim.phase == "match_end") break;
            // Order times left from a long point would hold back the coach in the next one.
            next_order = {0.0, 0.0};
            sim.next_point();
            install_headless_plans(sim);
            sim.start_countdown();
        }
    }
    // Running out of max_steps leaves ok false, while the scores reached so far are still
    // reported.
    r.ok = sim.phase == "match_end";
    r.score0 = sim.score[0];
    r.score1 = sim.score[1];
    r.winner = sim.winner;
    r.reason = sim.reason;
    r.simulated_s = sim.total_time;
    if (verbose)
        std::printf("%s %d - %d %s · %s\n", sim.team_names[0].c_str(), sim.score[0], sim.score[1],
                    sim.team_names[1].c_str(), sim.reason.c_str());
    return r;
}

} // namespace velkora
