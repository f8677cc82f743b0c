/*
 * Plays one match in steps of a sixtieth of a second and compares three accounts of it: the event
 * stream, the point records and the simulation's own score. Events are tallied after each step,
 * checked against the newest record when a point ends, then cleared for the next point. Problems
 * are gathered as text rather than asserted, so the caller decides how to report them.
 */
#pragma once
// A seeded computer-against-coach match played to its end while checking what must always hold:
// every point ends, the match ends at the race-to score, nobody stands inside an obstacle, no
// ball flies outside the field, and the events and point reports agree with the score.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/simulation.h"

namespace velkora::test {

// An empty faults list means the match passed; if setup is refused, the result figures keep their
// zeros.
struct MatchCheck {
    bool ended = false;
    int race_to = 4;
    std::array<int, 2> score{0, 0};
    int points = 0;
    long long steps = 0;
    double simulated = 0;
    std::vector<std::string> faults;
};

inline MatchCheck check_match(const MatchData& data, int layout, int level, std::int64_t seed,
                              int race_to = 4) {
    MatchCheck c;
    c.race_to = race_to;
    auto fault = [&](const std::string& what) {
        // The cap matters because a lasting problem, such as a player stuck in an obstacle, would
        // add a line at every step.
        if (c.faults.size() < 20) c.faults.push_back(what);
    };
    Simulation sim;
    if (!sim.setup(data, layout, level, seed)) {
        fault("setup refused");
        return c;
    }
    sim.configure_format(race_to);
    install_headless_plans(sim);
    sim.start_countdown();
    std::array<double, 2> next_order{0, 0};
    // Runs over the whole match, unlike hits and shots, which restart with each point.
    std::array<int, 2> event_wins{0, 0};
    // Counters of this point from the events, by player id.
    std::array<int, 10> hits{}, shots{};
    const double dt = 1.0 / 60.0;
    // A backstop of 50000 simulated seconds (3000000 / 60), so a match that hangs ends as a fault
    // and not as an endless test.
    while (c.steps < 3000000) {
        const double clock_before = sim.clock;
        coach_survivors(sim, next_order);
        sim.step(dt);
        ++c.steps;
        for (const SimEvent& e : sim.events) {
            if (e.type == EventType::Shot && e.id >= 0 && e.id < 10) ++shots[e.id];
            if (e.type == EventType::Elimination && e.shooter >= 0 && e.shooter < 10) ++hits[e.shooter];
            // A winner other than 0 or 1 adds to neither side, which also keeps the index in
            // range.
            if ((e.type == EventType::PointEnd || e.type == EventType::MatchEnd) &&
                (e.winner == 0 || e.winner == 1))
                ++event_wins[e.winner];
        }
        // Emptied once tallied, so that no event is counted again after the next step.
        sim.events.clear();
        if (sim.phase == "live") {
            if (sim.point_time > clock_before + sim.rules.chronometre_s) fault("point past its clock");
            for (const SimPlayer& p : sim.players) {
                // Eliminated players and those in a jump are exempt from the obstacle check.
                if (!p.alive || p.jumping()) continue;
                for (const Obstacle& m : sim.modules)
                    if (Geo::ground_inside(p.pos, m)) {
                        fault("player " + std::to_string(p.id) + " inside " + m.id);
                        break;
                    }
            }
            for (const Ball& b : sim.bullets)
                if (b.pos.x < 0 || b.pos.x > sim.rules.largeur_m || b.pos.y < 0 ||
                    b.pos.y > sim.rules.longueur_m)
                    fault("ball outside the field");
        }
        if (sim.phase == "point_end" || sim.phase == "match_end") {
            ++c.points;
            if (sim.point_history.empty()) {
                fault("no point record");
            } else {
                const PointRecord& r = sim.point_history.back();
                if (r.number != sim.point_number) fault("point record number");
                // When the match stops on this exact reason, the two winners are not compared.
                if (r.winner != sim.winner && sim.reason != "Fin du temps réglementaire")
                    fault("point record winner");
                for (int id = 0; id < 10; ++id) {
                    if (r.players[id].hits != hits[id]) fault("hits of " + std::to_string(id));
                    if (r.players[id].shots != shots[id]) fault("shots of " + std::to_string(id));
                }
            }
            // Reset only after the comparison above, since the record covers the same point as
            // these counters.
            hits.fill(0);
            shots.fill(0);
            if (sim.phase == "match_end") break;
            next_order = {0, 0};
            sim.next_point();
            install_headless_plans(sim);
            sim.start_countdown();
        }
    }
    c.ended = sim.phase == "match_end";
    c.score = sim.score;
    c.simulated = sim.total_time;
    if (!c.ended) fault("match never ended");
    // A match that ends on time with neither side at race_to counts as a fault too.
    if (sim.score[0] != race_to && sim.score[1] != race_to) fault("no winner at the race-to score");
    // The sign test comes first because a negative winner would index outside the score.
    if (sim.winner < 0 || sim.score[sim.winner] != race_to) fault("match winner");
    // A 4-2 score needs four end events won by team 0 and two by team 1.
    if (event_wins != sim.score) fault("end events disagree with the score");
    std::array<int, 2> history_wins{0, 0};
    for (const PointRecord& r : sim.point_history)
        if (r.winner == 0 || r.winner == 1) ++history_wins[r.winner];
    // Compared only below the maximum length, as a full history may no longer hold every point.
    if (sim.point_history.size() < PointReport::MAX_HISTORY && history_wins != sim.score)
        fault("point history disagrees with the score");
    if (!PointReport::valid(history_to_json(sim.point_history))) fault("point history fails its check");
    return c;
}

} // namespace velkora::test
