/*
 * Sends match commands through game->issue() and game->give_order() and checks their effect on the
 * edited plan, the stored plans and the simulation. In preparation an accepted edit shows up in
 * strategy_current and in the StrategyBook under the layout's key and plan index, and seat changes
 * also reach the simulation's start_order. A refused command returns false and must leave all
 * three as they were. Once the match is live, the same kinds act on the running simulation
 * instead.
 */
#include "engine/simulation.h"
#include "engine/strategies.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class Commands : public MatchCommandTest {};

TEST_F(Commands, PlanEditsInstallTheWholePlanAndStoreItUnderTheLayout) {
    Simulation& s = start();
    ASSERT_EQ(s.phase, "prep");
    const std::string key = game->strategy_key();
    EXPECT_EQ(key, StrategyBook::layout_key(s.layout));
    // A field tap stores the cover destination, not the tapped point.
    const json tap = json::array({10.0, 12.0});
    ASSERT_TRUE(game->issue("plan", 1, tap));
    // The expected point is asked of the simulation, so the test does not depend on where the
    // layout's covers stand.
    const Vec2 cover = s.cover_destination({10.0, 12.0}, 0);
    EXPECT_EQ(game->strategy_current["points"][1], json::array({cover.x, cover.y}));
    EXPECT_EQ(game->strategies.get_plan(key, 0)["points"][1], json::array({cover.x, cover.y}));
    // A pre-aim zone turns running fire on; clearing it turns it off.
    ASSERT_TRUE(game->issue("lane", 2, json::array({20.0, 30.0})));
    EXPECT_TRUE(game->strategy_current["run"][2].get<bool>());
    // Leaving out the value clears the zone.
    ASSERT_TRUE(game->issue("lane", 2));
    EXPECT_TRUE(game->strategy_current["lanes"][2].is_null());
    EXPECT_FALSE(game->strategy_current["run"][2].get<bool>());
    // Seats: slot 0 to seat 3, then swap slots 0 and 1, then a card order, then back.
    ASSERT_TRUE(game->issue("seat", 0, 3));
    // The index is the slot and the value its seat. Slot 0 takes seat 3, and slot 3, which held
    // it, gets seat 0 in return, so the list stays a permutation of 0 to 4.
    EXPECT_EQ(game->strategy_current["seats"], json::array({3, 1, 2, 0, 4}));
    EXPECT_EQ(s.start_order, (std::vector<int>{3, 1, 2, 0, 4}));
    // The two numbers act as seats here: slot 3 held seat 0 and slot 1 held seat 1, and they
    // trade. Slot 0 keeps seat 3, which turns {3,1,2,0,4} into {3,0,2,1,4}.
    ASSERT_TRUE(game->issue("swap_sides", 0, 1));
    EXPECT_EQ(game->strategy_current["seats"], json::array({3, 0, 2, 1, 4}));
    ASSERT_TRUE(game->issue("card_order", 0, json::array({4, 3, 2, 1, 0})));
    EXPECT_EQ(s.start_order, (std::vector<int>{4, 3, 2, 1, 0}));
    ASSERT_TRUE(game->issue("arrange"));
    EXPECT_EQ(game->strategy_current["seats"], json::array({0, 1, 2, 3, 4}));
    // Another slot keeps its own plan when the current one is emptied.
    ASSERT_TRUE(game->issue("tactic", 0, 1));
    // For "tactic" the value, not the slot argument, picks the plan.
    EXPECT_EQ(game->strategy_index, 1);
    ASSERT_TRUE(game->issue("plan", 3, tap));
    ASSERT_TRUE(game->issue("clear_strategy"));
    EXPECT_EQ(game->strategies.get_plan(key, 1), StrategyPlan::blank());
    EXPECT_FALSE(game->strategies.get_plan(key, 0)["points"][1].is_null());
    ASSERT_TRUE(game->issue("tactic", 0, 0));
    EXPECT_FALSE(game->strategy_current["points"][1].is_null());
}

TEST_F(Commands, BadValuesAreRefusedAndChangeNothing) {
    Simulation& s = start();
    ASSERT_TRUE(game->issue("plan", 1, json::array({10.0, 12.0})));
    const json plan = game->strategy_current;
    // A copy, not a reference, so it still holds the old order if a refused command changes the
    // simulation.
    const std::vector<int> order = s.start_order;
    struct Case {
        const char* kind;
        int slot;
        json value;
    };
    // Seats run from 0 to 4. Besides values out of range, the list has a fraction, a string, a
    // null and 1e300, which fits no int and so must be refused before any conversion. The first
    // card order has five entries but repeats 0 and lacks 4.
    const Case cases[] = {
        {"seat", 0, 5},
        {"seat", 0, -1},
        {"seat", 0, 2.5},
        {"seat", 0, "2"},
        {"seat", 7, 1},
        {"seat", 0, nullptr},
        {"swap_sides", 0, 5},
        {"swap_sides", 0, -3},
        {"swap_sides", -1, 2},
        {"swap_sides", 0, 1e300},
        {"card_order", 0, json::array({0, 0, 1, 2, 3})},
        {"card_order", 0, 3},
        {"plan", 9, json::array({10.0, 12.0})},
        {"plan", 0, "far"},
        {"lane", 0, json::array({"a", 1})},
        {"tactic", 0, 3},
        {"run", 5, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(game->issue(c.kind, c.slot, c.value)) << c.kind << " " << c.value;
        EXPECT_EQ(game->strategy_current, plan) << c.kind;
        EXPECT_EQ(s.start_order, order) << c.kind;
        EXPECT_EQ(game->strategies.get_plan(game->strategy_key(), 0), plan) << c.kind;
    }
    // The same values outside preparation reach no simulation call either.
    live(s);
    EXPECT_FALSE(game->issue("seat", 0, 9));
    EXPECT_FALSE(game->issue("swap_sides", 0, 9));
    EXPECT_EQ(s.start_order, order);
}

TEST_F(Commands, LiveCommandsAndOrdersReachTheSimulation) {
    Simulation& s = start();
    EXPECT_TRUE(game->issue("next")); // a local match ignores it
    live(s);
    // Plan kinds in the live phase go to the simulation's own calls.
    EXPECT_FALSE(game->issue("plan", 0, json::array({10.0, 10.0})));
    // "run" toggles the setting, so the test compares with the earlier value and not with a fixed
    // one.
    const bool before = s.players[0].move_fire;
    EXPECT_TRUE(game->issue("run", 0));
    EXPECT_NE(s.players[0].move_fire, before);
    EXPECT_TRUE(game->issue("clear_strategy"));
    const Vec2 seat = s.players[2].pos;
    bool moved = false;
    // Tries points 3.0, 4.5 and so on up to 19.5 units away and stops at the first accepted one,
    // since a single fixed distance might be refused on this layout.
    for (double dy = 3.0; dy < 20.0 && !moved; dy += 1.5)
        moved = game->give_order(2, "move", json::array({seat.x, seat.y - dy}));
    EXPECT_TRUE(moved);
    EXPECT_LT(s.players[2].dest.y, seat.y);
    EXPECT_FALSE(game->give_order(2, "warp", json::array({seat.x, seat.y})));
    EXPECT_FALSE(game->give_order(2, "move", json::array({-5.0, 3.0})));
    EXPECT_TRUE(game->give_order(1, "fire", json::array({18.0, 40.0}), -1));
    EXPECT_TRUE(game->issue("forfeit"));
}

} // namespace
} // namespace velkora::test
