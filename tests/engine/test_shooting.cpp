// Shots: dispersion in the opening, the ball limit, a blocked muzzle, ball flight, hits,
// pressure and eliminations with their bookkeeping.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using velkora::test::data_with_modules;
using velkora::test::module;
using velkora::test::official_data;
using velkora::test::run;

namespace {
// The two boxes stand well to the sides and leave the line x = 18, where most of these tests
// shoot, open. Clearing the events drops those of the set-up and the start, so a test counts what
// it causes itself.
void open_field(Simulation& sim) {
    ASSERT_TRUE(sim.setup(
        data_with_modules({module("box", 6, 35, 2, 1, 1.2), module("box", 30, 8, 2, 1, 1.2)}), 0, 1, 3));
    sim.begin_point();
    sim.events.clear();
}
} // namespace

TEST(Shooting, OpeningShotGroupsAreWide) {
    Simulation sim;
    open_field(sim);
    SimPlayer& p = sim.players[0];
    for (int i = 0; i < 30; ++i) {
        p.shot_group_until = -1; // a new group every shot
        sim.shot_offset(p, 20, {0, -1}, false);
        // The bias may fall to either side, so its size is compared.
        EXPECT_GE(std::fabs(p.shot_group_bias), 1.05);
    }
    // Setting the point time by hand moves past the opening without playing it. The bias is
    // random, hence a count over 60 groups: more than 20 must fall below the limit that no opening
    // group may go under.
    sim.point_time = 10;
    int small = 0;
    for (int i = 0; i < 60; ++i) {
        p.shot_group_until = -1;
        p.aim_age = 1;
        sim.shot_offset(p, 20, {0, -1}, false);
        small += std::fabs(p.shot_group_bias) < 1.05;
    }
    EXPECT_GT(small, 20);
}

TEST(Shooting, BallLimitAndBlockedMuzzle) {
    Simulation sim;
    open_field(sim);
    SimPlayer& p = sim.players[1];
    p.pos = {18, 30};
    p.cooldown = 0;
    // With a limit of zero the shot is dropped before it changes anything, and even the cooldown
    // stays at 0.
    sim.rules.limite_billes = 0;
    sim.fire(p, {18, 20}, 1.0, false);
    EXPECT_TRUE(sim.bullets.empty());
    EXPECT_EQ(p.cooldown, 0.0);
    sim.rules.limite_billes = 900;
    sim.fire(p, {18, 20}, 1.0, false);
    ASSERT_EQ(sim.bullets.size(), 1u);
    EXPECT_EQ(p.ammo, sim.rules.loader - 1);
    EXPECT_EQ(sim.match_stats[1].shots, 1);
    EXPECT_EQ(sim.events.back().type, EventType::Shot);
    // Standing against a tall wall and shooting into it: the muzzle is blocked, no ball leaves.
    Simulation wall;
    ASSERT_TRUE(wall.setup(
        data_with_modules({module("box", 18, 29.5, 8, 0.5, 3), module("box", 30, 8, 2, 1, 1.2)}), 0, 1, 3));
    wall.begin_point();
    SimPlayer& q = wall.players[1];
    // The wall is 0.5 deep, so its near face is at 29.5 + 0.25 = 29.75, and the player stands 0.4
    // behind it at y = 30.15.
    q.pos = {18, 29.5 + 0.25 + 0.4};
    q.cooldown = 0;
    wall.bullets.clear();
    wall.fire(q, {18, 20}, 1.0, false);
    EXPECT_TRUE(wall.bullets.empty());
    // A blocked shot costs a short wait of 0.1 s but no ball from the loader.
    EXPECT_NEAR(q.cooldown, 0.1, 1e-12);
    EXPECT_EQ(q.ammo, wall.rules.loader);
}

TEST(Shooting, ABallFliesHitsAndEliminates) {
    Simulation sim;
    open_field(sim);
    SimPlayer& shooter = sim.players[2];
    SimPlayer& victim = sim.players[7];
    shooter.pos = {18, 30};
    victim.pos = {18, 22};
    // Without a path or a breakout the victim stays in the line of fire while the ball covers the
    // 7.6 m.
    victim.path.clear();
    victim.breakout_running = false;
    Ball b;
    b.pos = b.prev = {18, 29.6};
    b.h = b.prev_h = 1.2;
    b.dir = {0, -1};
    b.speed = sim.rules.vitesse_initiale;
    b.vz = 0;
    b.team = 0;
    b.shooter = 2;
    b.firing_pos = shooter.pos;
    sim.bullets.push_back(b);
    for (int i = 0; i < 60 && !sim.bullets.empty(); ++i)
        sim.update_bullets(1.0 / 60.0);
    EXPECT_FALSE(victim.alive);
    EXPECT_EQ(victim.status, "Éliminé");
    EXPECT_EQ(sim.match_stats[2].hits, 1);
    int impacts = 0, eliminations = 0;
    for (const SimEvent& e : sim.events) {
        if (e.type == EventType::Impact) {
            ++impacts;
            // Bunker -1 marks a hit on a player and not on an obstacle.
            EXPECT_EQ(e.bunker, -1);
            // The field's y becomes z in the event, so a ball flying along (0, -1) arrives with z
            // near -1; the tolerance leaves room for its drop.
            EXPECT_NEAR(e.incoming.z, -1, 0.05);
        }
        if (e.type == EventType::Elimination) {
            ++eliminations;
            EXPECT_EQ(e.shooter, 2);
            EXPECT_EQ(e.callout, "kill");
            EXPECT_FALSE(e.false_start);
        }
    }
    EXPECT_EQ(impacts, 1);
    EXPECT_EQ(eliminations, 1);
}

TEST(Shooting, BallsStoppedByGroundOrRangeLeaveNoImpact) {
    Simulation sim;
    open_field(sim);
    Ball low;
    low.pos = low.prev = {18, 25};
    low.h = low.prev_h = 0.02;
    low.dir = {1, 0};
    low.speed = 80;
    // In one step the ball sinks 3 / 60 = 0.05 m from a height of 0.02 m, so it meets the ground.
    low.vz = -3;
    low.team = 0;
    low.shooter = 0;
    sim.bullets.push_back(low);
    Ball far = low;
    far.h = far.prev_h = 3;
    far.vz = 0;
    // The distance flown already equals the range, so the next step ends this ball.
    far.dist = sim.rules.portee_m;
    sim.bullets.push_back(far);
    Ball out = far;
    out.dist = 0;
    // One step carries the ball 80 / 60 = 1.33 m, from x = 35.9 to about 37.2 and over the side
    // line at 36.
    out.pos = out.prev = {35.9, 25};
    sim.bullets.push_back(out);
    sim.update_bullets(1.0 / 60.0);
    EXPECT_TRUE(sim.bullets.empty());
    for (const SimEvent& e : sim.events)
        EXPECT_NE(e.type, EventType::Impact);
}

TEST(Shooting, NearMissesBuildPressure) {
    Simulation sim;
    open_field(sim);
    SimPlayer& target = sim.players[6];
    target.pos = {18, 20};
    for (int k = 0; k < 4; ++k) {
        Ball b;
        // The ball passes 0.6 m beside the target, near enough to press him but not to hit. Twenty
        // steps of 1.33 m take it well past y = 20.
        b.pos = b.prev = {18.6, 26};
        b.h = b.prev_h = 1.2;
        b.dir = {0, -1};
        b.speed = 80;
        b.team = 0;
        b.shooter = 0;
        sim.bullets.push_back(b);
        for (int i = 0; i < 20 && !sim.bullets.empty(); ++i)
            sim.update_bullets(1.0 / 60.0);
    }
    EXPECT_TRUE(target.alive);
    EXPECT_GE(target.pressure, 0.42);
    EXPECT_GT(target.suppressed, 0);
    // A charger is a bigger target.
    SimPlayer& c = sim.players[8];
    const double r = sim.player_hit_radius(c);
    c.dump_active = true;
    EXPECT_NEAR(sim.player_hit_radius(c), 1.25 * r, 1e-12);
}

TEST(Shooting, DecisiveHitAfterARunIsCountedOnce) {
    Simulation sim;
    open_field(sim);
    SimPlayer& s = sim.players[0];
    s.cover = 0;
    // The run of 3.5 m ends at this very moment and has not been credited yet. The first
    // elimination uses it up, so the second adds a hit but no decisive one.
    s.report_arrival = sim.point_time;
    s.report_arrival_used = false;
    s.trip_distance = 3.5;
    sim.eliminate(sim.players[5], 0);
    sim.eliminate(sim.players[6], 0);
    EXPECT_EQ(sim.point_tally[0].decisive, 1);
    EXPECT_EQ(sim.point_tally[0].hits, 2);
    // A false start has no shooter and gives no lines.
    sim.eliminate(sim.players[1], -1, true);
    EXPECT_TRUE(sim.events.back().false_start);
    // The player lost is of team 0; the opponent shot in the flight test gave "kill".
    EXPECT_EQ(sim.events.back().callout, "lost");
}
