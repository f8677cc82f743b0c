// The dump charge in small staged matches: the run to point-blank range, the hit, the return to
// shelter, the coach's aim during the charge, and the searches on one flood of the walk graph.
#include <gtest/gtest.h>

#include "stage_fixture.h"

using namespace velkora;
using velkora::test::official_count;
using velkora::test::official_data;
using velkora::test::Stage;

TEST(Dump, ChargesShootsPointBlankAndReturnsToShelter) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(0, {18, 32});
    SimPlayer& t = st.put(5, {19, 20});
    t.shooting_paused = true;
    EXPECT_FALSE(p.daily_dump_counted);
    EXPECT_TRUE(to_json(p, false).contains("daily_dump_counted")); // in the record from the preparation
    ASSERT_TRUE(sim.order(0, "dump"));
    EXPECT_TRUE(p.dump_active);
    EXPECT_EQ(p.dump_target, 5);
    EXPECT_EQ(p.mode, "dump");
    EXPECT_EQ(sim.match_stats[0].moves, 1);
    // In the open every spot at 1.25 m qualifies: the nearest of them, on his side of the target.
    EXPECT_NEAR(p.dest.distance_to(t.pos), 1.25, 1e-6);
    EXPECT_GT(p.dest.y, t.pos.y);
    EXPECT_FALSE(sim.order(0, "dump")); // already charging

    st.run(4.0, [&] { return !t.alive; });
    ASSERT_FALSE(t.alive);
    EXPECT_LT(p.pos.distance_to(t.pos), 2.9);
    EXPECT_EQ(st.last(EventType::Elimination)->shooter, 0);
    EXPECT_EQ(sim.point_tally[0].dump_hits, 1);
    EXPECT_TRUE(p.daily_dump_counted);
    // He dives back to the nearest sheltered spot: the dorito, away from the opponents.
    EXPECT_FALSE(p.dump_active);
    ASSERT_TRUE(p.dump_returning);
    ASSERT_GE(p.dump_cover, 0);
    EXPECT_EQ(sim.modules[p.dump_cover].type, "dorito");
    st.run(1.0 / 60.0);
    EXPECT_EQ(p.status, "REPLI · À L’OBSTACLE");
    EXPECT_TRUE(p.shooting_paused);
    const int shelter = p.dump_cover;
    st.run(4.0, [&] { return !p.dump_returning; });
    EXPECT_FALSE(p.dump_returning);
    EXPECT_EQ(p.cover, shelter);
    EXPECT_EQ(p.mode, "hold");
    EXPECT_EQ(sim.point_tally[0].dump_hits, 1);
}

TEST(Dump, ReturnToALowRailCrawlsAlongIt) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(0, {7.5, 30});
    SimPlayer& t = st.put(5, {7.0, 23.5});
    t.shooting_paused = true;
    ASSERT_TRUE(sim.order(0, "dump"));
    st.run(4.0, [&] { return !t.alive; });
    ASSERT_FALSE(t.alive);
    ASSERT_TRUE(p.dump_returning);
    EXPECT_EQ(sim.modules[p.dump_cover].type, "snake");
    EXPECT_EQ(p.crawl_cover, p.dump_cover);
}

TEST(Dump, TargetsChangeAndTheLastFallSendsHimToShelter) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(0, {18, 36});
    st.put(5, {18, 20}).shooting_paused = true;
    st.put(6, {24, 24}).shooting_paused = true;
    ASSERT_TRUE(sim.order(0, "dump"));
    EXPECT_EQ(p.dump_target, 6); // the nearest
    sim.eliminate(sim.players[6], 2);
    st.run(1.0 / 60.0);
    EXPECT_EQ(p.dump_target, 5);
    EXPECT_TRUE(p.dump_active);
    for (int id : {5, 7, 8, 9})
        sim.eliminate(sim.players[id], 2);
    st.run(1.0 / 60.0);
    EXPECT_FALSE(p.dump_active);
    EXPECT_TRUE(p.dump_returning);
    EXPECT_GE(p.dump_cover, 0);
    EXPECT_FALSE(Dump::available(sim, p));
}

TEST(Dump, TheCoachAimsOrHoldsFireDuringTheCharge) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(0, {18, 40});
    SimPlayer& far = st.put(5, {18, 14});
    SimPlayer& side = st.put(6, {21, 30});
    far.shooting_paused = side.shooting_paused = true;
    ASSERT_TRUE(sim.order(0, "dump"));
    EXPECT_EQ(p.dump_target, 6);
    ASSERT_TRUE(sim.order(0, "stop_fire"));
    EXPECT_TRUE(p.dump_fire_paused);
    st.run(0.4);
    EXPECT_EQ(st.count(EventType::Shot, 0), 0);
    EXPECT_TRUE(p.dump_active);
    EXPECT_GT(p.distance, 1.0); // still running
    // A fire order on the far opponent: he is the aim until he falls, then the aim is automatic.
    ASSERT_TRUE(sim.order(0, "fire", far.pos, 5));
    EXPECT_TRUE(p.dump_manual_aim);
    EXPECT_EQ(p.dump_aim_target, 5);
    st.run(1.0 / 60.0);
    EXPECT_EQ(p.fire_target, 5);
    sim.eliminate(far, 3);
    st.run(1.0 / 60.0);
    EXPECT_FALSE(p.dump_manual_aim);
    EXPECT_EQ(p.fire_target, 6);
    // Any other order ends the charge.
    ASSERT_TRUE(sim.order(0, "hold"));
    EXPECT_FALSE(p.dump_active);
}

TEST(Dump, AChargeOrderedInAVaultIsLaidOnLanding) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(0, {3.3, 23});
    st.put(5, {9, 16}).shooting_paused = true;
    ASSERT_TRUE(sim.order(0, "move", {7.0, 23}));
    ASSERT_FALSE(p.vaults.empty()); // across the snake rail
    st.run(3.0, [&] { return p.jumping(); });
    ASSERT_TRUE(p.jumping());
    ASSERT_TRUE(sim.order(0, "dump"));
    EXPECT_FALSE(p.dump_goal.x >= 0);
    st.run(1.0, [&] { return !p.jumping(); });
    st.run(1.0 / 60.0);
    EXPECT_GE(p.dump_goal.x, 0);
    EXPECT_LT(p.dest.distance_to(sim.players[5].pos), 2.7);
}

TEST(Dump, AShieldDoesNotProtectACharger) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(1, {18, 32});
    st.put(5, {18, 20}).shooting_paused = true;
    ASSERT_TRUE(Powers::activate(sim, 1, 0)); // the roster's shield
    ASSERT_TRUE(sim.order(1, "dump"));
    EXPECT_GT(sim.player_hit_radius(p), sim.rules.rayon_m);
    st.ball_at(5, 1);
    st.run(0.1);
    EXPECT_FALSE(p.alive);
    EXPECT_EQ(p.shield, 1);
    // A ghost or double run allows no charge.
    Stage g;
    g.give_power(2, {{"type", "ghost"}, {"nom", "Snake fantôme"}});
    g.go();
    g.put(2, {18, 40});
    ASSERT_TRUE(Powers::activate(g.sim, 2, 0));
    EXPECT_FALSE(Dump::available(g.sim, g.sim.players[2]));
    EXPECT_FALSE(g.sim.order(2, "dump"));
}

TEST(Dump, FloodRoutesReachWhatTheGraphSearchReaches) {
    for (int layout = 0; layout < official_count(); ++layout) {
        Simulation sim;
        ASSERT_TRUE(sim.setup(official_data(), layout, 1, 1));
        Rng rng(40 + layout);
        int compared = 0;
        while (compared < 60) {
            const Vec2 a{rng.uniform(1, 35), rng.uniform(1, 44)}, b{rng.uniform(1, 35), rng.uniform(1, 44)};
            if (!sim.is_free(a) || !sim.is_free(b)) continue;
            ++compared;
            const Route searched = sim.vault_route(a, b);
            sim.walk_flood.start(sim, a);
            const Route flooded = sim.walk_flood.route_to(sim, b);
            ASSERT_EQ(searched.empty(), flooded.empty()) << layout;
            if (flooded.empty()) continue;
            // Equally short graph paths may smooth a little differently.
            const double l1 = Simulation::route_length(a, searched.path);
            const double l2 = Simulation::route_length(a, flooded.path);
            EXPECT_NEAR(l2, l1, 0.1 * l1) << layout;
            EXPECT_LT(flooded.path.back().distance_to(b), 1e-9);
            // Every leg walks, or jumps where the route says.
            Vec2 from = a;
            std::size_t jump = 0;
            for (const Vec2& w : flooded.path) {
                if (jump < flooded.vaults.size() && flooded.vaults[jump].from == from && flooded.vaults[jump].to == w)
                    ++jump;
                else
                    EXPECT_TRUE(sim.walkable_segment(from, w)) << layout;
                from = w;
            }
            EXPECT_EQ(jump, flooded.vaults.size());
        }
    }
}
