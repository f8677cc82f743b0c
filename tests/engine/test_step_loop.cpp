// The fixed step: countdown, the point end checks in their order, bounds and the last survivor.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using velkora::test::official_data;
using velkora::test::run;

namespace {
// Hands over the queued events and empties the queue, so a later check sees only what was raised
// after the last call.
std::vector<SimEvent> drain(Simulation& sim) {
    std::vector<SimEvent> out(sim.events.begin(), sim.events.end());
    sim.events.clear();
    return out;
}
int count(const std::vector<SimEvent>& events, EventType t) {
    int n = 0;
    for (const SimEvent& e : events)
        n += e.type == t;
    return n;
}
// Goes through eliminate rather than clearing alive, so the simulation's own handling of a fall
// runs for each player. The -1 stands where other calls pass a player's id, so no player is named
// as the cause.
void eliminate_team(Simulation& sim, int team) {
    for (SimPlayer& p : sim.players)
        if (p.team == team) sim.eliminate(p, -1);
}
} // namespace

TEST(StepLoop, CountdownCountsThreeTwoOne) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    sim.cfg["match"]["decompte_s"] = 3;
    sim.apply_rules();
    sim.events.clear();
    sim.start_countdown();
    std::vector<int> seen;
    // Three seconds take 180 steps at 60 per second. The limit of 200 leaves a small margin and
    // turns a countdown that never ends into a failed check instead of an endless loop.
    for (int i = 0; i < 200 && sim.phase == "countdown"; ++i) {
        sim.step(1.0 / 60.0);
        for (const SimEvent& e : sim.events)
            if (e.type == EventType::Countdown) seen.push_back(e.remaining);
        // Without this, an event still in the queue would be read again on the next pass and its
        // number pushed twice.
        sim.events.clear();
    }
    sim.step(1.0 / 60.0);
    EXPECT_EQ(sim.phase, "live");
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
}

TEST(StepLoop, WipeOutHeldTwoSecondsEndsWithTheTowel) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    sim.begin_point();
    run(sim, 0.5);
    eliminate_team(sim, 1);
    // The moment of the wipe-out on the point's own clock; the hold is measured from here, not
    // from the start of the point.
    const double fell = sim.point_time;
    drain(sim);
    // The last step starts below 1.9 s and adds 1/60 s, so the loop stops before 1.92 s, short of
    // the 2 s hold. The phase test leaves the loop if the point ends too early, and the next check
    // then fails.
    while (sim.phase == "live" && sim.point_time < fell + 1.9)
        sim.step(1.0 / 60.0);
    ASSERT_EQ(sim.phase, "live");
    run(sim, 0.2);
    ASSERT_EQ(sim.phase, "point_end");
    // The point must end on the first tick that reaches 2 s; 1e-9 absorbs the rounding of summed
    // ticks. The run above goes on to about 2.1 s, so the upper bound also requires point_time to
    // stand still once the point has ended.
    EXPECT_GE(sim.point_time - fell, 2.0 - 1e-9);
    EXPECT_LT(sim.point_time - fell, 2.0 + 1.0 / 60.0 + 1e-9);
    EXPECT_EQ(sim.winner, 0);
    EXPECT_EQ(sim.score, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(sim.reason, "RAZUVIZI jette l’éponge");
    const auto events = drain(sim);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, EventType::PointEnd);
    EXPECT_TRUE(events.back().towel);
    EXPECT_EQ(sim.point_history.size(), 1u);
    EXPECT_EQ(sim.point_history.back().alive, (std::array<int, 2>{5, 0}));
}

TEST(StepLoop, DoubleWipeOutReplaysThePoint) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    sim.begin_point();
    run(sim, 0.5);
    eliminate_team(sim, 0);
    eliminate_team(sim, 1);
    // One step is enough here: with both sides out there is no two-second hold, and neither side
    // is given the point.
    sim.step(1.0 / 60.0);
    EXPECT_EQ(sim.phase, "point_end");
    EXPECT_EQ(sim.winner, -1);
    EXPECT_EQ(sim.score, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(sim.reason, "Double élimination finale · point à rejouer, score inchangé");
    // The point is replayed, yet its number still moves on from 1 to 2.
    sim.next_point();
    EXPECT_EQ(sim.point_number, 2);
}

TEST(StepLoop, BuzzerCrossedBetweenTwoTicks) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    sim.begin_point();
    SimPlayer& p = sim.players[0];
    const double by = sim.rules.buzzer_y_m;
    // The two ends lie 3 m before and 3 m behind the buzzer line, so neither touches it; only a
    // test of the whole segment finds the crossing, at x = 18. The same move shifted 5 m to the
    // side must miss.
    p.pos = {18 + 0.2, by - 3};
    EXPECT_TRUE(sim.touches_buzzer(p, {18 - 0.2, by + 3}));
    p.pos = {18 + 5, by - 3};
    EXPECT_FALSE(sim.touches_buzzer(p, {18 + 5, by + 3}));
    // In play: a player standing at the opponents' buzzer wins the point in that tick.
    p.path.clear();
    // Position, anchor and destination are the same spot and the path is empty, so the player has
    // nowhere to walk during the tick.
    p.pos = p.anchor = p.dest = {18, by + 1.0};
    drain(sim);
    sim.step(1.0 / 60.0);
    EXPECT_EQ(sim.phase, "point_end");
    EXPECT_EQ(sim.reason, "Buzzer adverse atteint");
    EXPECT_EQ(sim.match_stats[0].buzzers, 1);
    EXPECT_EQ(sim.point_tally[0].buzzers, 1);
}

TEST(StepLoop, ClockOutEndsTheMatchWithOnlyTheWinner) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    sim.score = {1, 1};
    sim.begin_point();
    // 0.02 s is longer than one tick (0.0167 s) and shorter than two (0.0333 s), so the clock runs
    // out in the second step.
    sim.clock = 0.02;
    drain(sim);
    sim.step(1.0 / 60.0);
    sim.step(1.0 / 60.0);
    EXPECT_EQ(sim.phase, "match_end");
    EXPECT_EQ(sim.winner, -1);
    EXPECT_EQ(sim.reason, "Fin du temps réglementaire");
    const auto events = drain(sim);
    ASSERT_EQ(count(events, EventType::MatchEnd), 1);
    // Compares the whole object, so an extra field such as a score or a reason would fail the
    // check too.
    EXPECT_EQ(to_json(events.back()), nlohmann::json({{"type", "match_end"}, {"winner", -1}}));
    ASSERT_EQ(sim.point_history.size(), 1u);
    EXPECT_EQ(sim.point_history[0].winner, -1);
    // The queue was drained above, so any event found now would come from stepping a match that is
    // already over.
    sim.step(1.0 / 60.0);
    EXPECT_TRUE(sim.events.empty());
}

TEST(StepLoop, LastSurvivorOfACoachedSideWaitsForHisCoach) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 1));
    install_headless_plans(sim);
    sim.begin_point();
    run(sim, 0.2);
    // Ends as the highest living id of team 0, as a player may already have fallen during the
    // short run.
    int keep = -1;
    for (int id = 0; id < 5; ++id)
        if (sim.players[id].alive) keep = id;
    ASSERT_GE(keep, 0);
    for (int id = 0; id < 5; ++id)
        if (id != keep) sim.eliminate(sim.players[id], 6);
    SimPlayer& last = sim.players[keep];
    EXPECT_TRUE(last.manual_control);
    EXPECT_TRUE(last.shooting_paused);
    EXPECT_EQ(last.target, -1);
    // The two seconds show that the stop lasts through later steps and is not just set at the
    // moment of the elimination.
    run(sim, 2);
    EXPECT_EQ(last.target, -1);
    EXPECT_FALSE(sim.manual_only(1)); // the computer side is never under direct control
    // The computer side's last player is not stopped.
    int enemy = -1;
    for (int id = 5; id < 10; ++id)
        if (sim.players[id].alive) enemy = id;
    for (int id = 5; id < 10; ++id)
        if (id != enemy) sim.eliminate(sim.players[id], keep);
    // All five opponents may have fallen during the run; enemy is then -1 and there is nobody to
    // check.
    if (enemy >= 0) {
        EXPECT_FALSE(sim.players[enemy].manual_control);
    }
}

TEST(StepLoop, CoachedPlayersBoundOnlyAfterAnOpponentFalls) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 2));
    install_headless_plans(sim);
    sim.begin_point();
    run(sim, 8); // opening runs done
    ASSERT_GE(sim.alive_count(0), 2); // not yet a last survivor under the coach's hand
    for (SimPlayer& p : sim.players) {
        if (p.team != 0 || !p.alive || !p.path.empty()) continue;
        p.cover_pause = 0;
        // Marks the present number of living opponents as already seen. With the pause also
        // cleared, no wait and no new fall is left to explain the result: the path must stay
        // empty.
        p.advance_seen = sim.alive_count(1);
        sim.advance_player(p);
        EXPECT_TRUE(p.path.empty()) << p.id;
    }
    // Once all opponents are out, every free player runs to the buzzer.
    for (int id = 5; id < 10; ++id)
        sim.eliminate(sim.players[id], -1);
    for (SimPlayer& p : sim.players) {
        if (p.team != 0 || !p.alive) continue;
        // Automatic mode and an expired manual order make him a free player, whatever he was doing
        // before.
        p.mode = "auto";
        p.manual_until = 0;
        sim.advance_player(p);
        EXPECT_EQ(p.status, "Au buzzer !");
    }
}
