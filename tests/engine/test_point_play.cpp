// A point played headless from the preparation to the first shots on every official layout:
// players leave their seats, follow their routes around and over obstacles, reach cover and
// target opponents in their lanes.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using velkora::test::official_count;
using velkora::test::official_data;

namespace {
// left_seat, jumped, in_cover and targeted count players, so ten is their limit, while shots
// counts shot events.
struct Seen {
    int left_seat = 0, jumped = 0, in_cover = 0, targeted = 0, shots = 0, lane_targets = 0;
};

Seen play(int layout, bool network, std::int64_t seed) {
    Seen seen;
    Simulation sim;
    sim.network_match = network;
    EXPECT_TRUE(sim.setup(official_data(), layout, 1, seed));
    install_headless_plans(sim);
    std::array<Vec2, 10> seats;
    for (const SimPlayer& p : sim.players)
        seats[p.id] = p.pos;
    // The countdown goes over into "live" by itself, so the loop below just steps until the phase
    // changes.
    sim.start_countdown();
    // These flags stay set once true, so a player counts once however often he jumps or takes
    // cover.
    std::array<bool, 10> left{}, jumped{}, covered{}, targeted{};
    while (sim.phase == "countdown")
        sim.step(1.0 / 60.0);
    // At most 12 seconds of play; a point that ends earlier stops the loop.
    for (int i = 0; i < 60 * 12 && sim.phase == "live"; ++i) {
        sim.step(1.0 / 60.0);
        for (const SimEvent& e : sim.events)
            seen.shots += e.type == EventType::Shot;
        // Emptied after each tick, as a shot left in the list would be counted again on the next
        // one.
        sim.events.clear();
        for (const SimPlayer& p : sim.players) {
            if (!p.alive) continue;
            left[p.id] = left[p.id] || p.pos.distance_to(seats[p.id]) > 2.0;
            jumped[p.id] = jumped[p.id] || p.jumping();
            // He must have left his seat and finished his route, so that neither cover near the
            // start nor an obstacle he runs past is counted.
            covered[p.id] = covered[p.id] || (p.path.empty() && p.cover >= 0 && left[p.id]);
            // Team and range are checked on the tick in which a target is first seen; later both
            // players may have moved apart.
            if (p.target >= 0 && !targeted[p.id]) {
                targeted[p.id] = true;
                const SimPlayer& t = sim.players[p.target];
                EXPECT_NE(t.team, p.team);
                // Who he looks at is within range.
                EXPECT_LE(p.pos.distance_to(t.pos), sim.rules.portee_m);
            }
            // Checked on every tick for the living: a player may be over the ground area of an
            // obstacle during a jump, and at no other time.
            for (const Obstacle& m : sim.modules)
                EXPECT_FALSE(!p.jumping() && Geo::ground_inside(p.pos, m))
                    << "player " << p.id << " inside " << m.id;
        }
    }
    for (int id = 0; id < 10; ++id) {
        seen.left_seat += left[id];
        seen.jumped += jumped[id];
        seen.in_cover += covered[id];
        seen.targeted += targeted[id];
    }
    return seen;
}
} // namespace

TEST(PointPlay, OpeningOnEveryOfficialLayout) {
    int jumps = 0;
    for (int layout = 0; layout < official_count(); ++layout)
        for (bool network : {false, true}) {
            // The seed changes with the layout but is the same for local and network play, so a
            // failure can be replayed from the text in what.
            const Seen s = play(layout, network, 17 + layout);
            const std::string what = "layout " + std::to_string(layout) + (network ? " network" : " local");
            EXPECT_GE(s.left_seat, 6) << what;
            EXPECT_GE(s.in_cover, 5) << what;
            EXPECT_GE(s.targeted, 6) << what;
            EXPECT_GT(s.shots, 20) << what;
            // Summed over all layouts, because a single layout need not have a route over a rail.
            jumps += s.jumped;
        }
    EXPECT_GT(jumps, 0); // some opening routes vault over low rails
}

TEST(PointPlay, OpeningLanesArePreAimed) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 8));
    install_headless_plans(sim);
    sim.begin_point();
    for (int slot = 0; slot < 5; ++slot) {
        const SimPlayer& p = sim.players[slot];
        // The lanes of the coached side come from the fire plans, slot by slot, and are set as
        // soon as the point begins.
        EXPECT_EQ(p.opening_lane, sim.fire_plans[slot]);
        EXPECT_EQ(p.opening_until, 3600);
        EXPECT_TRUE(p.breakout_running);
    }
    for (int id = 5; id < 10; ++id) {
        const SimPlayer& p = sim.players[id];
        EXPECT_GE(p.opening_lane.x, 0); // the computer's lanes
        // The fire plans belong to team 0, so these lanes are checked by place: y is fixed at 13 m
        // less than the field length, while x just has to be set.
        EXPECT_NEAR(p.opening_lane.y, sim.rules.longueur_m - 13, 1e-9);
    }
}
