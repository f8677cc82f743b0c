// Point preparation: seats, plans and lanes, seat orders, emotes, the countdown and start taps.
#include <thread>

#include <gtest/gtest.h>

#include "engine/strategies.h"
#include "sim_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::official_data;
using velkora::test::run;

TEST(Prepare, BlankPlanHoldsTheSeatsInSlotOrder) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 4));
    const auto seats = sim.start_positions(0);
    EXPECT_EQ(sim.start_order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(sim.players[slot].pos, seats[slot]);
        EXPECT_TRUE(sim.players[slot].shooting_paused);
        EXPECT_FALSE(sim.plan_set[slot]);
    }
    // Seat 0 has the smallest x; the other four seats are not compared with one another.
    for (int k = 1; k < 5; ++k)
        EXPECT_LT(seats[0].x, seats[k].x);
    sim.begin_point();
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(sim.players[slot].mode, "hold");
        EXPECT_TRUE(sim.players[slot].path.empty());
    }
    run(sim, 3);
    for (int slot = 0; slot < 5; ++slot) {
        // Opponents play as well, so a player may be hit within the three seconds; the drift limit
        // is checked on those still standing.
        if (!sim.players[slot].alive) continue;
        EXPECT_LT(sim.players[slot].pos.distance_to(seats[slot]), 2.0); // only sheltering steps
        EXPECT_TRUE(sim.players[slot].path.empty());
    }
}

TEST(Prepare, PlansAreSnappedMirroredAndRefusedWhole) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 4));
    // A destination inside an obstacle becomes its cover spot.
    std::size_t k = 0;
    // rfind from position 0 is a prefix test. The search skips obstacles with y below 23 and those
    // whose id starts with "base", and stops at the first one left.
    while (k < sim.modules.size() && (sim.modules[k].y < 23 || sim.modules[k].id.rfind("base", 0) == 0))
        ++k;
    ASSERT_LT(k, sim.modules.size());
    const Obstacle& m = sim.modules[k];
    json plan = StrategyPlan::blank();
    plan["points"][2] = {m.x, m.y};
    plan["lanes"][2] = {18, 10};
    plan["seats"] = {4, 3, 2, 1, 0};
    plan["run"][1] = true;
    ASSERT_TRUE(sim.install_strategy(1, plan, 0));
    EXPECT_EQ(sim.tactic, 1);
    EXPECT_TRUE(sim.plan_set[2]);
    EXPECT_TRUE(sim.is_free(sim.plans[2]));
    // The expected spot comes from cover_destination for the same raw point, so the check follows
    // the layout instead of fixed coordinates.
    EXPECT_EQ(sim.plans[2], sim.cover_destination({m.x, m.y}, 0));
    EXPECT_EQ(sim.fire_plans[2], Vec2(18, 10));
    EXPECT_EQ(sim.start_order, (std::vector<int>{4, 3, 2, 1, 0}));
    // start_order maps a seat to a slot: in {4, 3, 2, 1, 0} seat 0 belongs to slot 4, and the
    // install has already moved player 4 there.
    EXPECT_EQ(sim.players[4].pos, sim.start_positions(0)[0]);
    EXPECT_TRUE(sim.players[1].move_fire);
    EXPECT_FALSE(sim.players[2].shooting_paused);
    // For team 1 the points are mirrored.
    Simulation net;
    net.network_match = true;
    ASSERT_TRUE(net.setup(official_data(), 0, 1, 4));
    json lanes = StrategyPlan::blank();
    lanes["lanes"][0] = {10, 30};
    ASSERT_TRUE(net.install_strategy(0, lanes, 1));
    // y is mirrored on a field 45 deep and x is kept: 45 - 30 = 15.
    EXPECT_EQ(net.enemy_fire_plans[0], Vec2(10, 15));
    // A refused plan keeps the previous one.
    Simulation b;
    ASSERT_TRUE(b.setup(official_data(), 0, 1, 4));
    const std::vector<Vec2> before = b.plans;
    json bad = StrategyPlan::blank();
    // Two entries differ from an accepted plan: a point at (18, 22.5) and a run flag given as the
    // number 0 instead of a boolean. The refusal must leave both the plans and the tactic as they
    // were.
    bad["points"][0] = {18, 22.5};
    bad["run"][0] = 0;
    EXPECT_FALSE(b.install_strategy(2, bad, 0));
    EXPECT_EQ(b.plans, before);
    EXPECT_EQ(b.tactic, 0);
    // The same blank plan is accepted at index 0 in SeatOrders, so here it is the index 3 that is
    // refused.
    EXPECT_FALSE(b.install_strategy(3, StrategyPlan::blank(), 0));
    bad = StrategyPlan::blank();
    // Seats must name each slot once; here slot 3 comes twice and slot 4 is missing.
    bad["seats"] = {0, 1, 2, 3, 3};
    EXPECT_FALSE(b.install_strategy(0, bad, 0));
}

TEST(Prepare, SeatOrders) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 1, 1, 4));
    ASSERT_TRUE(sim.set_plan(0, {30, 35}));
    ASSERT_TRUE(sim.set_plan(4, {5, 35}));
    EXPECT_TRUE(sim.custom_start); // installing a plan made it custom
    // Seats are dealt by where the plans lead: slot 4 goes to x = 5 and gets the first seat, slot
    // 0 goes to x = 30 and gets the last.
    sim.arrange_starts(0);
    EXPECT_FALSE(sim.custom_start);
    EXPECT_EQ(sim.start_order.front(), 4);
    EXPECT_EQ(sim.start_order.back(), 0);
    ASSERT_TRUE(sim.install_strategy(0, StrategyPlan::blank(), 0));
    EXPECT_TRUE(sim.custom_start);
    // Swapping a slot into its own seat changes nothing but the custom flag.
    sim.arrange_starts(0);
    const auto order = sim.start_order;
    ASSERT_TRUE(sim.set_start_slot(order[2], 2));
    EXPECT_EQ(sim.start_order, order);
    EXPECT_TRUE(sim.custom_start);
    // The move is a swap: slot order[0] takes seat 3 and the slot it displaces takes seat 0, so
    // the order stays a permutation.
    ASSERT_TRUE(sim.set_start_slot(order[0], 3));
    EXPECT_EQ(sim.start_order[3], order[0]);
    EXPECT_EQ(sim.start_order[0], order[3]);
    EXPECT_FALSE(sim.set_start_slot(5, 0));
    EXPECT_FALSE(sim.set_start_slot(0, 5));
    EXPECT_FALSE(sim.set_plan(0, {18, 22.5}, 2));
    EXPECT_FALSE(sim.set_fire_plan(0, {36.5, 10}));
    // The corner (36, 45) is accepted while x = 36.5 is refused, so the field limits are
    // inclusive. Setting a lane also turns move_fire on, and NO_POINT turns it off again.
    EXPECT_TRUE(sim.set_fire_plan(0, {36, 45}));
    EXPECT_TRUE(sim.move_fire[0]);
    EXPECT_TRUE(sim.set_fire_plan(0, NO_POINT));
    EXPECT_FALSE(sim.move_fire[0]);
    sim.start_countdown();
    // The same plan was accepted before the countdown; once that starts, plans and seats are
    // locked.
    EXPECT_FALSE(sim.set_plan(0, {30, 35}));
    EXPECT_FALSE(sim.set_start_slot(0, 1));
}

TEST(Prepare, StartTapsByOffset) {
    struct Case {
        double offset;
        const char* result; // nullptr: refused
    };
    // The values sit on the borders: -0.4 is still a miss while -0.45 is a false start, -0.1 and
    // 0.25 are still perfect, and 1.0 is the last tap accepted. NaN must be refused as well.
    const Case cases[] = {{-0.45, "out"},    {-0.4, "miss"},  {-0.1, "perfect"},
                          {0.25, "perfect"}, {0.26, "miss"},  {1.0, "miss"},
                          {1.01, nullptr},   {-6.0, nullptr}, {std::nan(""), nullptr}};
    for (const Case& c : cases) {
        Simulation sim;
        ASSERT_TRUE(sim.setup(official_data(), 0, 1, 4));
        sim.start_countdown();
        sim.events.clear();
        const bool ok = sim.attempt_start(0, c.offset);
        EXPECT_EQ(ok, c.result != nullptr) << c.offset;
        if (!c.result) {
            EXPECT_TRUE(sim.events.empty());
            continue;
        }
        EXPECT_EQ(sim.start_results[0], c.result) << c.offset;
        // This holds for "out" too, so the timing event has to come after whatever the elimination
        // reports.
        EXPECT_EQ(sim.events.back().type, EventType::StartTiming);
        EXPECT_FALSE(sim.attempt_start(0, 0.0)); // one tap per point
        if (std::string(c.result) == "out") {
            EXPECT_EQ(sim.alive_count(0), 4);
        }
    }
    // During the point, a remote tap measured at 0.9 s is refused after point time 1.75.
    Simulation late;
    ASSERT_TRUE(late.setup(official_data(), 0, 1, 4));
    late.begin_point();
    run(late, 1.8);
    // An offset of 0.9 is within the accepted range by itself; the point time of about 1.8 is what
    // rules it out.
    EXPECT_FALSE(late.attempt_start(0, 0.9));
    EXPECT_FALSE(late.attempt_start(0)); // its own offset is past the last tap
}

TEST(Prepare, PerfectTapSpeedsTheSideForTwoSeconds) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 4));
    install_headless_plans(sim);
    sim.start_countdown();
    ASSERT_TRUE(sim.attempt_start(0, 0.0));
    // By the table of the previous test 0.5 is a miss, which costs side 1 a tenth of its speed
    // once the point is live.
    ASSERT_TRUE(sim.attempt_start(1, 0.5));
    EXPECT_EQ(sim.start_speed_factor(0), 1.0); // not live yet
    while (sim.phase == "countdown")
        sim.step(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(sim.start_speed_factor(0), 1.1);
    EXPECT_DOUBLE_EQ(sim.start_speed_factor(1), 0.9);
    // The loop stops just short of two seconds, and the extra 0.05 s then crosses the end of the
    // effect.
    while (sim.point_time < 1.99)
        sim.step(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(sim.start_speed_factor(0), 1.1);
    run(sim, 0.05);
    EXPECT_EQ(sim.start_speed_factor(0), 1.0);
    // A false start with nobody left still records "out".
    Simulation empty;
    ASSERT_TRUE(empty.setup(official_data(), 0, 1, 4));
    empty.begin_point();
    // Shooter -1 means no shooter. With the whole side out, the false start finds no player to
    // remove.
    for (int id = 0; id < 5; ++id)
        empty.eliminate(empty.players[id], -1);
    EXPECT_TRUE(empty.attempt_start(0, -0.9));
    EXPECT_EQ(empty.start_results[0], "out");
}

TEST(Prepare, EmotesAreSpacedPerSide) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 4));
    EXPECT_TRUE(sim.send_emote(0, "gg"));
    // "wink" is a valid code, as side 1 shows next; side 0 is refused because it has just sent
    // one. Each side has its own spacing.
    EXPECT_FALSE(sim.send_emote(0, "wink"));
    EXPECT_TRUE(sim.send_emote(1, "wink"));
    EXPECT_FALSE(sim.send_emote(1, "bonjour"));
    EXPECT_FALSE(sim.send_emote(2, "gg"));
    // Refused emotes add no event, so the last accepted one is still at the back.
    EXPECT_EQ(sim.events.back().code, "wink");
    sim.begin_point();
    run(sim, 0.2);
    sim.end_point(0, "test");
    sim.next_point();
    EXPECT_TRUE(sim.send_emote(0, "ready"));
    sim.start_countdown();
    // Side 1 last sent an emote at the same stage as side 0, whose "ready" was just accepted, so
    // the countdown is the cause here, not the spacing.
    EXPECT_FALSE(sim.send_emote(1, "ready"));
}

TEST(Prepare, PowerUseIsRememberedByCatalogueId) {
    MatchData d = official_data();
    json squad = d.roster;
    json bench = d.roster[0];
    bench["id"] = "bench-one";
    bench["nom"] = "Remplaçant";
    squad.push_back(bench);
    d.squad = squad;
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 4));
    sim.powers_used[1] = true; // slot 1 used his power this point
    sim.begin_point();
    run(sim, 0.2);
    sim.end_point(0, "test");
    sim.next_point();
    EXPECT_TRUE(sim.powers_used[1]);
    // Squad entry 5 trades places with slot 1. The flag belongs to the man and not to the slot, so
    // the newcomer starts with his power unused.
    ASSERT_TRUE(sim.substitute(1, 5));
    EXPECT_FALSE(sim.powers_used[1]);
    EXPECT_EQ(sim.players[1].stats["id"], "bench-one");
    sim.match_stats[1].hits = 3;
    // Entry 5 now holds the man who went off, so the same call brings him back, with his used
    // power and his own zero hits.
    ASSERT_TRUE(sim.substitute(1, 5));
    EXPECT_TRUE(sim.powers_used[1]);
    EXPECT_EQ(sim.match_stats[1].hits, 0);
    // Entry 6 is past the end of a squad of six, and entry 4 is already on the field.
    EXPECT_FALSE(sim.substitute(1, 6));
    EXPECT_FALSE(sim.substitute(1, 4));
    const auto rows = sim.records(0);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5]["name"], "Remplaçant");
    EXPECT_EQ(rows[5]["hits"], 3);
}
