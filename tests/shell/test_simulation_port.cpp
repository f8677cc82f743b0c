/*
 * Runs a real Simulation behind SimulationPort, with a fake arena, to check that Main's frames
 * drain the engine's events and that the port passes on its phase and player statistics.
 */
#include "engine/simulation.h"
#include "shell/simulation_port.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class RealMatch : public ShellTest {};

TEST_F(RealMatch, FrameLoopStepsTheEngineAndDrainsItsEvents) {
    Main& g = make();
    auto engine = std::make_unique<Simulation>();
    ASSERT_TRUE(engine->setup(g.data, 0, 1, 2036));
    ASSERT_FALSE(engine->events.empty()); // the prepared point starts with "voice_reset"
    // Ownership moves into the port below, so this plain pointer is kept to inspect the engine.
    Simulation* s = engine.get();
    g.sim = std::make_unique<SimulationPort>(std::move(engine));
    g.arena = std::make_unique<FakeArena>();
    EXPECT_EQ(g.sim->simulation(), s);
    frame(0);
    frame(0.05);
    EXPECT_TRUE(s->events.empty());
    EXPECT_EQ(g.sim->phase(), "prep");
    EXPECT_EQ(g.start_buzzer_point, -1);
    const json stats = g.sim->player_stats(0);
    EXPECT_TRUE(stats.contains("nom"));
    EXPECT_TRUE(g.sim->player_stats(42).empty());
}

} // namespace
} // namespace velkora::test
