#pragma once
// One seeded headless match measured for the balance figures: team 0 plays its layout start plans
// (with the headless coach's survivor orders, or no order at all), the computer coaches team 1.
// Shared by the balance tool in bench/ and the drift test.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/match_sample.h"
#include "engine/simulation.h"

namespace velkora {

struct BalanceCase {
    int level = 1;
    int race_to = 4;
    bool orders = true;   // survivor orders from the headless coach
    bool counted = false; // counted paintballs
    double boost0 = 0, boost1 = 0;
};

struct BalancePoint {
    double live_time = 0;
    double first_elimination = -1; // point time of the first elimination, −1 when none
    bool low_paint = false;        // someone reached the low-paint alert
    int open_jobs = 0;             // computer jobs that no cover qualified for
    int stuck_in_open = 0;         // of those, players who ended the point where they started
};

struct BalanceMatch {
    int winner = -1;
    bool finished = false;
    bool clock_end = false;
    std::vector<BalancePoint> points;
    std::vector<std::string> open_job_names; // "layout/role lane" per open job and point
};

// The data with both squads from the roster, each boosted as the case says.
inline MatchData balance_data(const MatchData& source, const BalanceCase& c) {
    MatchData d = source;
    d.squad = boosted_squad(source.roster, c.boost0);
    d.enemy_squad = boosted_squad(source.roster, c.boost1);
    return d;
}

inline BalanceMatch play_balance_match(const MatchData& source, const BalanceCase& c, int layout,
                                       std::int64_t seed) {
    BalanceMatch m;
    const MatchData data = balance_data(source, c);
    Simulation sim;
    if (!sim.setup(data, layout, c.level, seed)) return m;
    sim.configure_format(c.race_to);
    sim.configure_ammo(c.counted);
    install_headless_plans(sim);
    sim.start_countdown();
    std::array<double, 2> next_order{0.0, 0.0};
    BalancePoint point;
    bool live_seen = false;
    std::array<Vec2, 10> start{};
    const std::string name = sim.layout.value("nom", std::string("?"));
    for (long long n = 0; n < 2000000; ++n) {
        if (c.orders) coach_survivors(sim, next_order);
        sim.step(1.0 / 60.0);
        if (!live_seen && sim.phase == "live") {
            live_seen = true;
            for (const SimPlayer& p : sim.players)
                if (p.slot >= 0 && p.slot < 10) start[static_cast<std::size_t>(p.slot)] = p.pos;
        }
        for (const SimEvent& e : sim.events) {
            if (e.type == EventType::Elimination && !e.false_start && point.first_elimination < 0)
                point.first_elimination = sim.point_time;
            if (e.type == EventType::AmmoAlert && std::string(e.level.c_str()) == "low") point.low_paint = true;
        }
        sim.events.clear();
        if (sim.phase != "point_end" && sim.phase != "match_end") continue;
        point.live_time = sim.point_time;
        for (const SimPlayer& p : sim.players) {
            if (p.team != 1) continue;
            const TacticsAssignment* a = sim.ai_tactics.assignment(p.id);
            if (!a || a->cover >= 0) continue;
            ++point.open_jobs;
            m.open_job_names.push_back(name + "/" + a->role + " " + std::to_string(a->lane));
            if (p.slot >= 0 && p.slot < 10 && p.pos.distance_to(start[static_cast<std::size_t>(p.slot)]) < 1.0)
                ++point.stuck_in_open;
        }
        m.points.push_back(point);
        point = BalancePoint{};
        live_seen = false;
        if (sim.phase == "match_end") {
            m.clock_end = sim.reason == "Fin du temps réglementaire";
            break;
        }
        next_order = {0.0, 0.0};
        sim.next_point();
        install_headless_plans(sim);
        sim.start_countdown();
    }
    m.finished = sim.phase == "match_end";
    m.winner = sim.winner;
    return m;
}

} // namespace velkora
