// Field callouts: where an opponent stands and what it is called, who sees him, and the pace of
// a side's callouts.
#include <gtest/gtest.h>

#include "engine/field_calls.h"
#include "stage_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::module;
using velkora::test::Stage;

namespace {
struct Call {
    double time;
    int observer, enemy;
    std::string zone;
};

std::vector<Call> calls(const Stage& st) {
    std::vector<Call> out;
    for (const SimEvent& e : st.seen)
        if (e.type == EventType::Communication && e.kind == "position")
            out.push_back({e.expires - 3.0, e.id, e.enemy, e.zone.str()});
    return out;
}

// The stage with an authored code on the box at (30, 12) for players of team 1 standing there.
json called_modules() {
    json modules = velkora::test::stage_modules();
    modules[1]["calls"] = {{"0", ""}, {"1", "dorito2"}};
    return modules;
}
} // namespace

TEST(FieldCalls, CodesAndPlaces) {
    EXPECT_TRUE(FieldCalls::valid_code("snake50"));
    EXPECT_TRUE(FieldCalls::valid_code("central"));
    EXPECT_FALSE(FieldCalls::valid_code("snake6"));
    EXPECT_FALSE(FieldCalls::valid_code(""));

    // A dorito at (10, 20) and a box at (13.8, 20): a player 1.2 m from the first and 1.3 m from
    // the second stands at the dorito.
    Stage st(json::array({module("dorito", 10, 20, 1.6, 1.6, 1.4), module("box", 13.8, 20, 1.0, 1.0, 1.3),
                          module("box", 30, 30, 2, 1, 1.3), module("snake", 5, 35, 0.8, 6, 0.8),
                          module("box", 5, 31.2, 2, 1, 1.3), module("dorito", 26.8, 30, 1.6, 1.6, 1.4)}));
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = sim.players[5];
    p.pos = {12.0, 20};
    p.cover = -1;
    EXPECT_EQ(sim.field_calls.announcement_at(sim, p), "dorito");
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "dorito");
    // His own cover (the box, 0.9 m away) stays his place although the dorito is nearer.
    p.pos = {28.1, 30};
    p.cover = 2;
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "");
    p.cover = -1;
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "dorito");
    p.pos = {20, 20}; // nothing within 1.35 m
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "");
    // The box at (5, 31.2) belongs to the snake side (its end touches the rail's), but a player
    // below it stands 2.5 m from the rail: no "snake" call there; beside the rail there is.
    EXPECT_STREQ(FieldCalls::family_at(sim.modules[4], sim.modules), "snake");
    p.pos = {5, 29.9};
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "");
    p.pos = {5.9, 35};
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "snake");
    // An authored code for the player's side replaces the family.
    sim.modules[0].calls_map = true;
    sim.modules[0].calls = {"", "dorito4"};
    p.pos = {12.0, 20};
    EXPECT_STREQ(FieldCalls::code_at(sim, p), "dorito4");
    sim.players[0].pos = p.pos;
    sim.players[0].cover = -1;
    EXPECT_STREQ(FieldCalls::code_at(sim, sim.players[0]), "dorito");
}

TEST(FieldCalls, SightEndsOnTheTargetsSurface) {
    Stage st(json::array({module("box", 20, 20, 2, 2, 2), module("box", 30, 40, 2, 1, 1)}));
    st.go();
    Simulation& sim = st.sim;
    SimPlayer a = sim.players[0], b = sim.players[5];
    a.pos = {30, 20};
    b.pos = {21, 20}; // his aim point lies on the box's face: still seen
    EXPECT_TRUE(FieldCalls::visible(sim, a, b));
    b.pos = {20.9, 20};
    EXPECT_FALSE(FieldCalls::visible(sim, a, b));
    b.pos = {30, 23};
    EXPECT_TRUE(FieldCalls::visible(sim, a, b));
    a.pos = {1, 1};
    b.pos = {35, 44}; // beyond 38 m
    EXPECT_FALSE(FieldCalls::visible(sim, a, b));
}

TEST(FieldCalls, OneCallPerSideAndScan) {
    Stage st(called_modules());
    st.go();
    Simulation& sim = st.sim;
    for (int id : {2, 3, 4})
        sim.eliminate(sim.players[id], -1);
    SimPlayer& loud = st.put(0, {18, 34});
    SimPlayer& quiet = st.put(1, {16, 34});
    loud.attr.communication = 100;
    quiet.attr.communication = 0;
    st.put(5, {25, 21.2});   // at the dorito
    st.put(6, {31.5, 12});   // at the box coded "dorito2" for his side
    st.put(7, {24.6, 22.5}); // at the dorito too
    for (int id : {0, 1, 5, 6, 7}) {
        sim.players[id].mode = "hold";
        sim.players[id].shooting_paused = true;
        sim.players[id].think = 1e9; // they stand where they were put
        sim.players[id].speech_next = 0; // (the eliminations above made a motivation line)
    }
    st.run(21.5);
    const std::vector<Call> c = calls(st);
    ASSERT_EQ(c.size(), 4u);
    // Nothing before 6 s; the first scan calls the first opponent in id order by the best
    // observer (communication - 0.1 x distance), who then waits 4 s.
    EXPECT_NEAR(c[0].time, 6.0, 0.02);
    EXPECT_EQ(c[0].enemy, 5);
    EXPECT_EQ(c[0].zone, "dorito");
    EXPECT_EQ(c[0].observer, 0);
    // The next scan, 0.75 s later, skips the code just called (also for opponent 7) and calls
    // the coded box by the other observer, who then waits 10 s.
    EXPECT_NEAR(c[1].time, 6.75, 0.05);
    EXPECT_EQ(c[1].enemy, 6);
    EXPECT_EQ(c[1].zone, "dorito2");
    EXPECT_EQ(c[1].observer, 1);
    // Each code is held for 14 s, then called again by whoever may speak.
    EXPECT_EQ(c[2].zone, "dorito");
    EXPECT_GE(c[2].time, c[0].time + 14.0);
    EXPECT_LT(c[2].time, c[0].time + 14.8);
    EXPECT_EQ(c[2].observer, 0);
    EXPECT_NEAR(loud.speech_next, c[2].time + 4.0, 1e-9);
    EXPECT_EQ(c[3].zone, "dorito2");
    EXPECT_GE(c[3].time, c[1].time + 14.0);
    // The computer side of a local match makes no callout.
    for (const SimEvent& e : st.seen)
        if (e.type == EventType::Communication) {
            EXPECT_LT(e.id, 5);
        }
}

TEST(FieldCalls, QuietObserversWaitLonger) {
    Stage st(called_modules());
    st.go();
    Simulation& sim = st.sim;
    for (int id : {0, 2, 3, 4})
        sim.eliminate(sim.players[id], -1);
    SimPlayer& quiet = st.put(1, {16, 34});
    quiet.attr.communication = 0;
    st.put(5, {25, 21.2});
    st.put(6, {31.5, 12});
    for (int id : {1, 5, 6}) {
        sim.players[id].mode = "hold";
        sim.players[id].shooting_paused = true;
        sim.players[id].think = 1e9;
        sim.players[id].speech_next = 0;
    }
    st.run(17.0);
    const std::vector<Call> c = calls(st);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0].time, 6.0, 0.02);
    // He waits 10 s: the next call comes with the first scan after that.
    EXPECT_GE(c[1].time, c[0].time + 10.0);
    EXPECT_LT(c[1].time, c[0].time + 10.76);
}
