// The room applying coaches' commands to its simulation, and the admission gate before it.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/simulation.h"
#include "match_records.h"
#include "online/command_admission.h"
#include "online/net_mirror.h"
#include "online/network.h"

using namespace velkora;
using namespace velkora::test;

namespace {

// A host Network with its own simulation and no transport: tests hand messages straight to
// apply_command. The raw pointer sim is borrowed from room.sim, so it holds only while room.sim is
// not replaced.
class Commands : public ::testing::Test {
protected:
    Network room;
    Simulation* sim = nullptr;

    void SetUp() override {
        room.host = true;
        room.sim = std::make_shared<Simulation>();
        sim = room.sim.get();
        setup_match(*sim, test_data(), 0, 5);
        ASSERT_EQ(sim->phase, "prep");
    }

    // Stamps the message with the current point and phase, so it is up to date unless a test
    // alters it or the match moves on before it is applied. The seq stays 1 in every message:
    // apply_command accepts repeats, and filtering them is the admission gate's work.
    json cmd(const std::string& kind, int slot = 0, const json& value = nullptr) const {
        return {{"type", "command"},  {"seq", 1},       {"kind", kind},
                {"slot", slot},       {"value", value}, {"point", sim->point_number},
                {"phase", sim->phase}};
    }
    // The team is an argument beside the message, not a field in it.
    bool apply(const std::string& kind, int team, int slot = 0, const json& value = nullptr) {
        return room.apply_command(cmd(kind, slot, value), team);
    }
    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    void go_live() {
        sim->start_countdown();
        ASSERT_TRUE(step_until(*sim, "live"));
    }
    void end_point() {
        go_live();
        ASSERT_TRUE(sim->forfeit_point(1));
        // A forfeit prepares the next point at once unless the match is over.
    }
};

} // namespace

// Most cases start from a fresh valid "ready" and break one field, so each refusal has a single
// cause.
TEST_F(Commands, MalformedOrStale) {
    json m = cmd("ready");
    // Slots count from 0 and a team has five players, so 5 is one too many.
    m["slot"] = 5;
    EXPECT_FALSE(room.apply_command(m, 0));
    m["slot"] = 1.0;
    EXPECT_FALSE(room.apply_command(m, 0)) << "a real is not a whole number";
    m = cmd("ready");
    m["point"] = 2;
    EXPECT_FALSE(room.apply_command(m, 0));
    m = cmd("ready");
    m.erase("point");
    EXPECT_FALSE(room.apply_command(m, 0)) << "an absent point is -1";
    m = cmd("ready");
    m["phase"] = "live";
    EXPECT_FALSE(room.apply_command(m, 0));
    m = cmd("ready");
    m["kind"] = 3;
    EXPECT_FALSE(room.apply_command(m, 0));
    EXPECT_FALSE(room.apply_command(json::array(), 0));
    EXPECT_FALSE(room.apply_command(cmd("ready"), 2));
    EXPECT_FALSE(apply("dance", 0));
    EXPECT_EQ(room.ready, (std::array<bool, 2>{false, false}));
}

TEST_F(Commands, ReadinessStartsTheCountdown) {
    // "ready" is a toggle, so true means the command was applied, not that the coach is now ready.
    EXPECT_TRUE(apply("ready", 0));
    EXPECT_TRUE(apply("ready", 0));
    EXPECT_FALSE(room.ready[0]) << "toggled twice: not ready";
    EXPECT_TRUE(apply("ready", 0));
    // A plan from a ready coach withdraws readiness, even when refused.
    EXPECT_FALSE(apply("plan", 0, 0, json::array({36.5, 10.0})));
    EXPECT_FALSE(room.ready[0]);
    EXPECT_TRUE(apply("ready", 0));
    EXPECT_TRUE(apply("emote", 1, 0, "gg"));
    EXPECT_FALSE(room.ready[1]);
    EXPECT_TRUE(room.ready[0]) << "an emote does not withdraw readiness";
    EXPECT_TRUE(apply("ready", 1));
    EXPECT_EQ(sim->phase, "countdown");
    // A prep command arriving after the countdown began is refused.
    json late = cmd("plan", 0, json::array({10.0, 30.0}));
    // A coach who has not yet seen the countdown would still send "prep", so the message is made
    // to carry the older phase.
    late["phase"] = "prep";
    EXPECT_FALSE(room.apply_command(late, 0));
}

TEST_F(Commands, NextPointNeedsBothCoaches) {
    EXPECT_TRUE(apply("ready", 0));
    EXPECT_FALSE(apply("next", 0)) << "next during prep is refused";
    EXPECT_FALSE(room.ready[0]) << "and clears that coach's readiness";

    go_live();
    // Players 5 to 9 are team 1. Taking them all out lets the point end through normal steps; a
    // forfeit would jump to the next preparation and skip "point_end".
    for (int i = 0; i < 5; ++i)
        sim->players[static_cast<std::size_t>(5 + i)].alive = false;
    ASSERT_TRUE(step_until(*sim, "point_end")) << sim->phase;
    const int point = sim->point_number;
    EXPECT_TRUE(apply("next", 1));
    EXPECT_EQ(sim->phase, "point_end") << "only the second next moves on";
    EXPECT_TRUE(room.next_ready[1]);
    // Unlike "ready", a repeated "next" does not toggle. It neither counts for the other coach nor
    // withdraws the first one, since team 0's single "next" below is enough.
    EXPECT_TRUE(apply("next", 1));
    EXPECT_EQ(sim->phase, "point_end");
    EXPECT_TRUE(apply("next", 0));
    EXPECT_EQ(sim->phase, "prep");
    EXPECT_EQ(sim->point_number, point + 1);
    EXPECT_EQ(room.next_ready, (std::array<bool, 2>{false, false}));
}

TEST_F(Commands, ForfeitClearsEveryFlag) {
    go_live();
    // Flags are set by hand so that the clearing shows, whichever coach forfeits.
    room.ready = {true, true};
    room.next_ready = {true, false};
    EXPECT_TRUE(apply("forfeit", 1));
    EXPECT_EQ(room.ready, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(room.next_ready, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(sim->score[0], 1);
}

TEST_F(Commands, StartTimingOfTheSecondCoach) {
    sim->start_countdown();
    // Sixty steps of 1/60 s put the room one second further into its countdown.
    for (int i = 0; i < 60; ++i)
        sim->step(1.0 / 60.0);
    ASSERT_EQ(sim->phase, "countdown");
    // The simulation is not stepped after this, so the offset stays the room's current one for
    // every try below.
    const double offset = sim->start_offset();
    json m = cmd("start_timing", 0, offset + 0.76);
    EXPECT_FALSE(room.apply_command(m, 1)) << "0.76 s away";
    m["value"] = "soon";
    EXPECT_FALSE(room.apply_command(m, 1));
    // NaN compares false with everything, so a plain "too far away" test would let it through.
    m["value"] = NAN;
    EXPECT_FALSE(room.apply_command(m, 1));
    m["value"] = offset + 0.75;
    m["phase"] = "prep";
    EXPECT_FALSE(room.apply_command(m, 1)) << "the coach's phase must be countdown or live";
    m["phase"] = "live"; // either running phase will do
    // The 0.75 s limit is inclusive. The refused tries above did not use up the coach's one tap
    // for the point.
    EXPECT_TRUE(room.apply_command(m, 1)) << "0.75 s away is judged";
    EXPECT_FALSE(sim->start_results[1].empty());
    EXPECT_FALSE(room.apply_command(m, 1)) << "one tap per point";
}

TEST_F(Commands, LanesPlansAndMirroring) {
    EXPECT_TRUE(apply("lane", 1, 2, json::array({10.0, 5.0})));
    // Each coach sends points as seen from their own side. The field is 45 long, so y = 5 becomes
    // 45 - 5 = 40 while x stays 10.
    EXPECT_EQ(sim->enemy_fire_plans[2], (Vec2{10.0, 40.0})) << "team 1's point is turned";
    // The far corner itself is inside the field; 36.01 just below is already out.
    EXPECT_TRUE(apply("lane", 0, 2, json::array({36.0, 45.0})));
    EXPECT_EQ(sim->fire_plans[2], (Vec2{36.0, 45.0}));
    EXPECT_FALSE(apply("lane", 0, 2, json::array({36.01, 45.0})));
    EXPECT_TRUE(apply("lane", 0, 2));
    EXPECT_EQ(sim->fire_plans[2], NO_POINT) << "no value clears the zone";
    EXPECT_FALSE(apply("lane", 0, 2, json("north")));
    EXPECT_TRUE(apply("tactic", 0, 0, 2));
    EXPECT_EQ(sim->tactic, 2);
    EXPECT_FALSE(apply("tactic", 0, 0, 3));
    EXPECT_TRUE(apply("arrange", 1));
    EXPECT_TRUE(apply("seat", 0, 1, 3));
    // The seat must be a whole number; text holding a digit is not converted.
    EXPECT_FALSE(apply("seat", 0, 1, json("3")));
    json strategy = {{"index", 1}, {"plan", json::array()}};
    EXPECT_FALSE(apply("strategy", 0, 0, strategy));
}

TEST_F(Commands, Orders) {
    go_live();
    const json pos = json::array({18.0, 30.0});
    // Players are numbered 0 to 9, so target 10 names nobody.
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", "fire"}, {"pos", pos}, {"target", 10}}));
    // For this kind the target is a number with its own range, and both 0 and 1001 fall outside
    // it.
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", "reload_timing"}, {"pos", pos}, {"target", 0}}));
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", "reload_timing"}, {"pos", pos}, {"target", 1001}}));
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", "move"}, {"pos", json::array({40.0, 3.0})}, {"target", -1}}));
    // A move has no target, but the field must still be there, as -1.
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", "move"}, {"pos", pos}}));
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", 4}, {"pos", pos}, {"target", -1}}));
    EXPECT_FALSE(apply("order", 0, 1, {{"kind", "teleport"}, {"pos", pos}, {"target", -1}}));
    // Emptied first, so the last event can only come from the order below.
    sim->events.clear();
    EXPECT_TRUE(apply("order", 1, 1, {{"kind", "move"}, {"pos", json::array({18.0, 40.0})}, {"target", -1}}));
    ASSERT_FALSE(sim->events.empty());
    EXPECT_EQ(sim->events.back().type, EventType::Order);
    // Slot 1 of team 1 is player 5 + 1 = 6. Its y of 40 turns into 45 - 40 = 5, in the lower half.
    EXPECT_EQ(sim->events.back().id, 6);
    EXPECT_LT(sim->events.back().pos.y, 22.5) << "team 1's destination is turned into the field's frame";
    EXPECT_TRUE(apply("shoot", 0, 3));
    EXPECT_TRUE(sim->players[3].shooting_paused);
    EXPECT_FALSE(apply("tactic", 0, 0, 1)) << "prep only";
}

TEST(CommandAdmission, FloorAndBucket) {
    CommandAdmission gate;
    EXPECT_TRUE(gate.admit(1));
    EXPECT_FALSE(gate.admit(1)) << "the same seq again";
    EXPECT_FALSE(gate.admit(0));
    // 2.0 is above the last admitted seq of 1, so only its kind refuses it.
    EXPECT_FALSE(gate.admit(2.0)) << "a real";
    EXPECT_FALSE(gate.admit("3"));
    EXPECT_TRUE(gate.admit(5)) << "gaps are fine";
    CommandAdmission burst;
    int admitted = 0;
    // A new gate holds 60 tokens and nothing refills it in this loop, so the last of the 61
    // numbers finds it empty.
    for (int s = 1; s <= 61; ++s)
        admitted += burst.admit(s);
    EXPECT_EQ(admitted, 60) << "the sixty-first command of a burst is dropped";
    // One thirtieth of a second earns one token: 62 passes and 63 does not.
    burst.refill(1.0 / 30.0);
    EXPECT_TRUE(burst.admit(62));
    EXPECT_FALSE(burst.admit(63));
    burst.refill(100.0);
    // A long wait fills the bucket to 60 and no further, so idle time cannot be saved up for a
    // larger burst.
    EXPECT_EQ(burst.tokens, 60.0);
}
