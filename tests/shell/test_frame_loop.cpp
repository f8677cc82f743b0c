/*
 * Drives the game's frame function with chosen frame times and checks what reaches the simulation,
 * the arena, the controls and the sound. The fixture swaps fakes into a real game, and each test
 * then sets a state, runs a few frames and reads what the fakes recorded. Frame time goes into an
 * accumulator that is spent in steps of 1/60 s; a modal, an online connection or switched-off
 * processing changes who may spend it. Events left in the fake simulation are handed out by the
 * same frame call.
 */
#include "shell_fixture.h"

namespace velkora::test {
namespace {

// The raw pointers are for looking at the fakes. The game owns the objects, so the pointers last
// as long as the game keeps them.
class FrameLoop : public ShellTest {
protected:
    FakeSim* sim = nullptr;
    FakeArena* arena = nullptr;
    FakeScreen* screen = nullptr;

    void SetUp() override {
        ShellTest::SetUp();
        make();
        auto s = std::make_unique<FakeSim>();
        // Taken before the move, after which s is empty.
        sim = s.get();
        game->sim = std::move(s);
        auto a = std::make_unique<FakeArena>();
        arena = a.get();
        game->arena = std::move(a);
        auto t = std::make_unique<FakeScreen>();
        screen = t.get();
        game->touch_ui = std::move(t);
        frame(0); // the first frame of the driver measures nothing
    }
};

TEST_F(FrameLoop, FixedStepsFromTheCappedAccumulator) {
    // Nine frames of 1/540 s add up to one step despite the rounding.
    for (int i = 0; i < 9; ++i)
        frame(1.0 / 540.0);
    // 9/540 is exactly 1/60 on paper, but the floating-point sum may fall just short. The step
    // must come on the ninth frame all the same.
    EXPECT_EQ(sim->steps, 1);
    EXPECT_DOUBLE_EQ(sim->last_dt, 1.0 / 60.0);
    // A stall of 0.5 s runs 15 steps and drops the rest.
    sim->steps = 0;
    frame(0.5);
    // 0.5 s would be 30 steps. Running 15 covers 0.25 s, and the accumulator then holds less than
    // one step, so the other 0.25 s isn't caught up later.
    EXPECT_EQ(sim->steps, 15);
    EXPECT_LT(game->simulation_accumulator, 1.0 / 60.0);
    // The arena never animates more than 0.05 s at once.
    EXPECT_DOUBLE_EQ(arena->syncs.back(), 0.05);
}

TEST_F(FrameLoop, BadFrameTimesLeaveTheAccumulator) {
    // 0.01 s is less than a step, which leaves something in the accumulator that a bad value could
    // spoil.
    frame(0.01);
    const double kept = game->simulation_accumulator;
    for (double dt : {0.0, -0.2, std::nan(""), std::numeric_limits<double>::infinity()}) {
        // Called directly, so the bad value reaches the accumulator code without passing through
        // the frame first. One NaN added there would stay in every later sum.
        game->advance_local_simulation(dt);
        EXPECT_DOUBLE_EQ(game->simulation_accumulator, kept) << dt;
    }
    EXPECT_EQ(sim->steps, 0);
}

TEST_F(FrameLoop, PointEndStopsTheFrameAndEmptiesTheAccumulator) {
    sim->end_after = 3;
    game->simulation_accumulator = 0;
    // Time enough for ten steps, with a little extra against rounding. The point ends on the
    // third, and the other seven must be neither run nor kept for the next point.
    frame(10.0 / 60.0 + 0.001);
    EXPECT_EQ(sim->steps, 3);
    EXPECT_EQ(game->simulation_accumulator, 0.0);
}

TEST_F(FrameLoop, ModalFreezesALocalMatchButNotTheClocks) {
    game->modal_base(QStringLiteral("PAUSE"));
    game->click_life = 0.5;
    const double before = game->elapsed;
    sim->events_.push_back({{"type", "shot"}, {"id", 1}});
    // 0.1 s would be six steps without the modal. The clocks still take all of it: click_life goes
    // from 0.5 to 0.4.
    frame(0.1);
    EXPECT_EQ(sim->steps, 0);
    EXPECT_EQ(sim->events_.size(), 1u); // not dispatched
    // The arena is still synchronised, with a time of zero, so the scene is drawn but stands
    // still.
    EXPECT_DOUBLE_EQ(arena->syncs.back(), 0.0);
    EXPECT_NEAR(game->elapsed - before, 0.1, 1e-9);
    EXPECT_NEAR(game->click_life, 0.4, 1e-9);
    EXPECT_GT(audio().music_ticks, 0);
    EXPECT_TRUE(audio().music_paused);
}

TEST_F(FrameLoop, OnlineMatchRunsUnderAModalAndIsSteppedByItsConnection) {
    auto n = std::make_unique<FakeNet>();
    FakeNet* net = n.get();
    game->net = std::move(n);
    game->modal_base(QStringLiteral("PAUSE"));
    sim->events_.push_back({{"type", "shot"}, {"id", 1}});
    frame(0.1);
    EXPECT_EQ(net->ticks, 1);
    EXPECT_EQ(sim->steps, 0); // the connection steps an online match, not the frame loop
    // Under the same modal a local match keeps its event waiting. Here it is handed out, because
    // the other side's game doesn't stop.
    EXPECT_TRUE(sim->events_.empty());
    EXPECT_EQ(audio().played.back(), "tir");
}

TEST_F(FrameLoop, EventsAreDispatchedOnceAndCleared) {
    sim->events_ = {
        {{"type", "ammo_alert"}, {"id", 7}, {"level", "low"}}, // other side: nothing
        {{"type", "ammo_alert"}, {"id", 2}, {"level", "low"}},
        {{"type", "impact"}, {"pos", {1, 1, 1}}, {"team", 1}}, // no bunker, no incoming
        {{"type", "countdown"}, {"remaining", 3}},
        {{"type", "point_end"}, {"winner", 0}, {"towel", true}},
        {{"type", "start"}},
    };
    // A very short frame, so no step runs and the results below come from the listed events alone.
    frame(0.001);
    EXPECT_TRUE(sim->events_.empty());
    ASSERT_FALSE(game->feed.empty());
    // The newest line comes first: "GO !" belongs to the last event and stands above the earlier
    // ammunition alert.
    EXPECT_EQ(game->feed[0], "GO !");
    EXPECT_EQ(game->feed[1], "Joueur 2 · 30 billes : tirs par deux");
    EXPECT_EQ(game->feed.size(), 2u);
    ASSERT_EQ(arena->impacts.size(), 1u);
    // The event named neither field, so these are the values filled in before the arena sees it:
    // -1 for the bunker and a fixed direction.
    EXPECT_EQ(arena->impacts[0]["bunker"], -1);
    EXPECT_EQ(arena->impacts[0]["incoming"], nlohmann::json::array({0.0, 0.0, -1.0}));
    const auto& played = audio().played;
    EXPECT_EQ(std::count(played.begin(), played.end(), "bip"), 1);
    EXPECT_NE(std::find(played.begin(), played.end(), "three_seconds"), played.end());
    // A towel point end plays no result sound itself and hands over to the point-end cue, which
    // the "start" after it cancels.
    EXPECT_EQ(std::find(played.begin(), played.end(), "victoire"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "player:voice_towel"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "player_stop"), played.end());
    EXPECT_EQ(std::find(played.begin(), played.end(), "buzzer"), played.end());
    EXPECT_EQ(screen->results, 0);
    EXPECT_EQ(game->start_buzzer_point, 1);
}

TEST_F(FrameLoop, PhaseChangeRebuildsControlsAndRefreshRunsEvery012s) {
    ASSERT_EQ(screen->built.size(), 1u);
    EXPECT_EQ(screen->built[0], "live");
    game->refresh_time = 0;
    const int base = screen->refreshes;
    // Two frames add up to 0.10 s, under the 0.12 s mark; the third makes 0.15 s and refreshes.
    // The clock then goes back to 0, and the extra 0.03 s is not carried over.
    frame(0.05);
    frame(0.05);
    EXPECT_EQ(screen->refreshes, base);
    frame(0.05);
    EXPECT_EQ(screen->refreshes, base + 1);
    EXPECT_EQ(game->refresh_time, 0.0);
    sim->phase_ = "countdown";
    // 0.001 s is far from the next refresh, so the rebuild comes from the phase change and not
    // from the clock.
    frame(0.001);
    EXPECT_EQ(screen->built.back(), "countdown");
    EXPECT_EQ(game->sidebar_phase, "countdown");
}

TEST_F(FrameLoop, OverlayTurnsTheFrameWorkOff) {
    game->set_processing(false);
    frame(0.1);
    EXPECT_EQ(sim->steps, 0);
    game->set_processing(true);
    frame(0.1);
    // Six steps are the 0.1 s of this frame. Twelve would mean that the time spent under the
    // overlay had been saved up.
    EXPECT_EQ(sim->steps, 6);
}

} // namespace
} // namespace velkora::test
