// Team play: the gated speech lines, covering a moving team-mate, the motivation lines and the
// role bonuses of bound candidates.
#include <gtest/gtest.h>

#include "stage_fixture.h"

using namespace velkora;
using velkora::test::Stage;

namespace {
int lines(const Stage& st, const char* kind, int id = -1) {
    int n = 0;
    for (const auto* list : {&st.seen, &st.sim.events})
        for (const SimEvent& e : *list)
            if (e.type == EventType::Communication && e.kind == kind && (id < 0 || e.id == id)) ++n;
    return n;
}

// Player 3 holds the box at (30, 33); opponent 5 at the dorito watches the middle of the field.
Stage& covering_scene(Stage& st) {
    st.go();
    st.put(3, {30, 34});
    st.put(5, {25, 21.2}).shooting_paused = true;
    st.put(0, {18, 40});
    return st;
}
} // namespace

TEST(Teamplay, SpeechIsGated) {
    Stage st(velkora::test::stage_modules(), false, 5, true);
    st.go();
    Simulation& sim = st.sim;
    SimPlayer &a = sim.players[0], &b = sim.players[1];
    sim.point_time = 10;
    EXPECT_TRUE(Teamplay::say(sim, a, "reload"));
    EXPECT_EQ(sim.events.back().expires, 12.5);
    EXPECT_FALSE(Teamplay::say(sim, a, "reload")); // 8 s between two lines of one player
    EXPECT_TRUE(Teamplay::say(sim, b, "advance")); // a gated line blocks nobody else
    sim.point_time = 18;
    EXPECT_TRUE(Teamplay::say(sim, a, "request"));

    // A motivation line holds the side's gated lines for 4 s (blocking while > 0.9 s ahead).
    sim.point_time = 30;
    Teamplay::motivate(sim, 0, "push", 3);
    EXPECT_EQ(sim.events.back().id, 3);
    EXPECT_EQ(sim.events.back().expires, 42.0);
    EXPECT_EQ(sim.players[3].speech_text, "Go, go, go! Let’s go!");
    EXPECT_FALSE(Teamplay::say(sim, a, "reload"));
    sim.point_time = 33.2;
    EXPECT_TRUE(Teamplay::say(sim, a, "reload"));
    // The preferred speaker must be a living player of that side.
    Teamplay::motivate(sim, 0, "solid", 7);
    EXPECT_EQ(sim.events.back().id, 0);
    EXPECT_EQ(sim.events.back().kind, "solid");
    // Team 1 speaks in a network match.
    EXPECT_TRUE(Teamplay::say(sim, sim.players[6], "reload"));

    // The computer side of a local match is silent.
    Stage local;
    local.go();
    local.sim.point_time = 10;
    EXPECT_FALSE(Teamplay::say(local.sim, local.sim.players[6], "reload"));
    Teamplay::motivate(local.sim, 1, "celebrate", 6);
    EXPECT_EQ(lines(local, "celebrate"), 0);
    EXPECT_EQ(std::string(Teamplay::line("captain")), "Avance, je te couvre !");
    EXPECT_EQ(std::string(Teamplay::line("shout")), "");
}

TEST(Teamplay, AMateCoversARunnerAfterFiveSeconds) {
    for (double t : {4.9, 5.0}) {
        Stage st;
        covering_scene(st);
        Simulation& sim = st.sim;
        sim.point_time = t;
        ASSERT_TRUE(sim.order(0, "move", {18, 26}));
        SimPlayer& cover = sim.players[3];
        if (t < 5.0) {
            EXPECT_EQ(cover.support_id, -1);
            EXPECT_EQ(lines(st, "request") + lines(st, "advance"), 0);
            continue;
        }
        // The back who sees the threat covers him and shoots at it.
        EXPECT_EQ(cover.support_id, 0);
        EXPECT_EQ(cover.target, 5);
        EXPECT_DOUBLE_EQ(cover.support_until, t + 7);
        EXPECT_EQ(lines(st, "request", 0), 1);
        st.run(1.0 / 60.0);
        EXPECT_EQ(lines(st, "cover", 3), 1);
        EXPECT_TRUE(cover.support_announced);
        EXPECT_EQ(cover.status.view().substr(0, 7), "Couvre ");
        // A second run of the same mate finds him covered already.
        Teamplay::cover_move(sim, sim.players[0]);
        EXPECT_EQ(lines(st, "request", 0), 1);
        // The cover ends as soon as the mate stops.
        sim.stop_route(sim.players[0]);
        st.run(1.0 / 60.0);
        EXPECT_EQ(cover.support_id, -1);
    }
}

TEST(Teamplay, NoThreatMeansTheRunnerSaysHeAdvances) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    for (int id : {6, 7, 8, 9})
        sim.eliminate(sim.players[id], -1);
    st.put(5, {1, 1}).shooting_paused = true;
    st.put(3, {35, 44}); // the only free mate: his one opponent is out of range
    st.put(0, {18, 40}).speech_next = 0; // (the eliminations made him say "push")
    sim.point_time = 6;
    ASSERT_TRUE(sim.order(0, "move", {18, 36}));
    EXPECT_EQ(sim.players[3].support_id, -1);
    EXPECT_EQ(lines(st, "advance", 0), 1);
    EXPECT_EQ(lines(st, "request", 0), 0);
}

TEST(Teamplay, AManualOrderEndsTheCover) {
    Stage st;
    covering_scene(st);
    Simulation& sim = st.sim;
    sim.point_time = 6;
    ASSERT_TRUE(sim.order(0, "move", {18, 26}));
    ASSERT_EQ(sim.players[3].support_id, 0);
    ASSERT_TRUE(sim.order(3, "hold"));
    st.run(1.0 / 60.0);
    EXPECT_EQ(sim.players[3].support_id, -1);
    EXPECT_FALSE(Teamplay::available(sim, sim.players[3]));
}

TEST(Teamplay, ThreeLeftBringsTheMotivationLines) {
    Stage st(velkora::test::stage_modules(), false, 5, true);
    st.go();
    Simulation& sim = st.sim;
    sim.eliminate(sim.players[5], 1); // four left
    EXPECT_EQ(lines(st, "push") + lines(st, "solid"), 0);
    sim.eliminate(sim.players[6], 2); // three left
    EXPECT_EQ(lines(st, "push", 2), 1);
    EXPECT_EQ(lines(st, "solid"), 1);
    sim.eliminate(sim.players[7], 2); // two left
    EXPECT_EQ(lines(st, "push"), 1);
    EXPECT_EQ(lines(st, "solid"), 1);
}

TEST(Teamplay, RoleBonusesOfBoundCandidates) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer p = sim.players[1];
    p.pos = {10, 30};
    struct Case {
        const char* role;
        int team;
        Vec2 candidate;
        double bonus;
    };
    // The snake rail of the stage stands at x = 5.
    const Case cases[] = {{"snake", 0, {7, 25}, -0.85 * 2}, {"front", 0, {10, 26}, 1.0}, {"front", 1, {10, 26}, -1.0},
                          {"captain", 0, {14, 25}, -1.0},   {"back", 0, {3, 3}, 0.0}};
    for (const Case& c : cases) {
        p.role = c.role;
        p.team = c.team;
        EXPECT_DOUBLE_EQ(Teamplay::position_bonus(sim, p, c.candidate), c.bonus) << c.role;
    }
    // Without a low snake rail far from the middle the snake bonus is 0.
    Stage flat(nlohmann::json::array({velkora::test::module("box", 18, 30, 2, 1, 1.3),
                                      velkora::test::module("snake", 16, 15, 0.8, 6, 0.8)}));
    flat.go();
    p.role = "snake";
    EXPECT_DOUBLE_EQ(Teamplay::position_bonus(flat.sim, p, {3, 25}), 0.0);
}
