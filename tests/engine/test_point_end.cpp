// Ending a point: score and race-to, forfeits, the end events and the order of the checks.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using velkora::test::official_data;
using velkora::test::run;

TEST(PointEnd, RaceToTwo) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 3));
    // Two points win the match here, so the second win of team 1 must end it.
    sim.configure_format(2);
    sim.begin_point();
    run(sim, 0.5);
    sim.end_point(1, "Buzzer adverse atteint");
    EXPECT_EQ(sim.phase, "point_end");
    EXPECT_EQ(sim.events.back().type, EventType::PointEnd);
    EXPECT_FALSE(sim.events.back().towel);
    // The flag is left out of the JSON when it is false; readers have to take its absence as no.
    EXPECT_FALSE(to_json(sim.events.back()).contains("towel"));
    // The score is kept to show that a second call changes nothing once the phase has left "live",
    // even when it names the other team. A forfeit is refused there as well.
    const auto before = sim.score;
    sim.end_point(0, "twice"); // outside "live": nothing
    EXPECT_EQ(sim.score, before);
    EXPECT_FALSE(sim.forfeit_point(0));
    sim.next_point();
    sim.begin_point();
    run(sim, 0.5);
    sim.end_point(1, "Buzzer adverse atteint");
    EXPECT_EQ(sim.phase, "match_end");
    // The deciding point reports MatchEnd in place of PointEnd as its last event, and that event
    // carries both the winner and the reason.
    EXPECT_EQ(sim.events.back().type, EventType::MatchEnd);
    EXPECT_EQ(sim.events.back().winner, 1);
    EXPECT_EQ(sim.events.back().reason, "Buzzer adverse atteint");
    sim.next_point(); // only from "point_end"
    EXPECT_EQ(sim.phase, "match_end");
    // A new match starts from preparation with the score and the point records cleared.
    sim.new_match();
    EXPECT_EQ(sim.phase, "prep");
    EXPECT_EQ(sim.score, (std::array<int, 2>{0, 0}));
    EXPECT_TRUE(sim.point_history.empty());
}

TEST(PointEnd, ForfeitPreparesTheNextPointAtOnce) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 3));
    sim.begin_point();
    run(sim, 1);
    // The argument is the team that gives up, 0 or 1. Any refusal must leave the point running, as
    // the accepted call right after it shows.
    EXPECT_FALSE(sim.forfeit_point(2));
    ASSERT_TRUE(sim.forfeit_point(0));
    // Unlike end_point, a forfeit does not stop at "point_end": the next point is already numbered
    // and in preparation when the call returns.
    EXPECT_EQ(sim.phase, "prep");
    EXPECT_EQ(sim.point_number, 2);
    EXPECT_EQ(sim.score, (std::array<int, 2>{0, 1}));
    // Preparing the next point must not lose the end event: it is still in the list, after the
    // voice reset.
    ASSERT_EQ(sim.events.size(), 2u);
    EXPECT_EQ(sim.events[0].type, EventType::VoiceReset);
    EXPECT_EQ(sim.events[1].type, EventType::PointEnd);
    EXPECT_TRUE(sim.events[1].towel);
    EXPECT_EQ(sim.events[1].reason, "Abandon du point");
    // The point had a second of playing time, so it is the giving up that makes the record not
    // eligible.
    EXPECT_FALSE(sim.point_history.back().eligible);
    // On the deciding point the forfeit ends the match.
    sim.score = {0, 3};
    // The other team stands at three, so one more point decides the match.
    sim.begin_point();
    ASSERT_TRUE(sim.forfeit_point(0));
    EXPECT_EQ(sim.phase, "match_end");
    EXPECT_EQ(sim.events.back().type, EventType::MatchEnd);
}

TEST(PointEnd, BuzzerBeatsTheClockInTheSameTick) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 3));
    sim.begin_point();
    // Less than one tick of 1/60 s, about 0.0167, so the clock runs out in the same step in which
    // the buzzer is reached.
    sim.clock = 0.01;
    SimPlayer& p = sim.players[2];
    p.path.clear();
    // He is put right on the buzzer line with no route left, so the first tick finds him there.
    p.pos = p.anchor = p.dest = {18, sim.rules.buzzer_y_m};
    sim.step(1.0 / 60.0);
    EXPECT_EQ(sim.phase, "point_end");
    EXPECT_EQ(sim.score, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(sim.clock, 0.0);
    // The clock is not refilled between points. It is still at zero, so the first tick of the next
    // point ends the match and the 1-0 lead gives team 0 the win.
    sim.next_point();
    sim.begin_point();
    sim.step(1.0 / 60.0);
    EXPECT_EQ(sim.phase, "match_end");
    EXPECT_EQ(sim.winner, 0);
}

TEST(PointEnd, LastOpponentDownStopsTheShooting) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 3));
    install_headless_plans(sim);
    sim.begin_point();
    run(sim, 3);
    for (int id = 5; id < 10; ++id)
        sim.eliminate(sim.players[id], 0);
    for (int id = 0; id < 5; ++id) {
        const SimPlayer& p = sim.players[id];
        // Team 0 may have lost players in the three seconds of play; the orders are checked on
        // those still in.
        if (!p.alive) continue;
        EXPECT_FALSE(p.fire_order);
        EXPECT_EQ(p.target, -1);
        EXPECT_TRUE(p.shooting_paused);
        EXPECT_EQ(p.opening_until, 0);
    }
    // The elimination is still the last event: taking out the fifth opponent does not add the end
    // of the point at once.
    const auto& e = sim.events.back();
    EXPECT_EQ(e.type, EventType::Elimination);
    EXPECT_EQ(e.count, 5);
    EXPECT_EQ(e.callout, "kill");
    // Zero or more means that the moment team 1 was wholly out has been noted.
    EXPECT_GE(sim.eliminated_since[1], 0);
    // Point records count the hits of the shooter.
    EXPECT_EQ(sim.match_stats[0].hits, 5);
    EXPECT_EQ(sim.point_tally[0].hits, 5);
}
