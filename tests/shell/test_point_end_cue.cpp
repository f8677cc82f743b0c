// The towel cue: the voice, the wait after it, the buzzer and the result only while the match
// still stands at the point the cue started on.
#include <algorithm>

#include "shell/match/point_end_cue.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class PointSim : public FakeSim {
public:
    int point_number() const override { return point; }
    int point = 1;
};

class TowelCue : public ShellTest {
protected:
    PointSim* sim = nullptr;
    FakeScreen* screen = nullptr;

    void SetUp() override {
        ShellTest::SetUp();
        make();
        auto s = std::make_unique<PointSim>();
        sim = s.get();
        game->sim = std::move(s);
        game->arena = std::make_unique<FakeArena>();
        auto t = std::make_unique<FakeScreen>();
        screen = t.get();
        game->touch_ui = std::move(t);
        frame(0);
    }
    PointEndCue& cue() { return *game->point_end_cue; }
    // The simulation's own end of a point given up, dispatched by the next frame.
    void towel(const std::string& type = "point_end") {
        sim->events_.push_back(
            {{"type", type}, {"winner", 1}, {"towel", true}, {"reason", "Abandon du point"}});
        frame(0.001);
    }
    long count(const std::string& name) {
        const auto& p = audio().played;
        return std::count(p.begin(), p.end(), name);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1)
            frame(0.1);
    }
};

TEST_F(TowelCue, WaitsTheVoicePlusOneSecondEvenWithoutSound) {
    struct Case {
        bool muted;
        double volume;
        bool voice;
    };
    const double wait = audio().length("voice_towel") / PointEndCue::VOICE_RATE + PointEndCue::AFTER_WORD;
    ASSERT_GT(audio().length("voice_towel"), 0.5);
    for (const Case c : {Case{false, 0.55, true}, Case{true, 0.55, false}, Case{false, 0.0, false}}) {
        SCOPED_TRACE(c.muted ? "muted" : c.volume > 0 ? "sound" : "volume 0");
        game->muted = c.muted;
        game->volume = c.volume;
        game->modal = nullptr;
        screen->results = 0;
        audio().played.clear();
        sim->phase_ = "point_end";
        towel();
        EXPECT_TRUE(cue().active);
        EXPECT_EQ(count("player:voice_towel"), c.voice ? 1 : 0);
        EXPECT_EQ(count("buzzer"), 0); // no result sound of its own either
        EXPECT_EQ(count("victoire"), 0);
        // Anything asking for the result meanwhile waits for the cue.
        game->show_result();
        EXPECT_EQ(screen->results, 0);
        run(wait - 0.15);
        EXPECT_TRUE(cue().active);
        EXPECT_EQ(count("buzzer"), 0);
        EXPECT_EQ(screen->results, 0);
        run(0.2);
        EXPECT_FALSE(cue().active);
        EXPECT_EQ(count("buzzer"), 1);
        EXPECT_EQ(screen->results, 1);
        run(1.0); // once only
        EXPECT_EQ(count("buzzer"), 1);
        EXPECT_EQ(screen->results, 1);
    }
}

TEST_F(TowelCue, NoResultOnceTheMatchHasMovedOn) {
    // A point given up that does not end the match: the next one is already in preparation.
    sim->phase_ = "prep";
    sim->point = 2;
    towel();
    run(3);
    EXPECT_EQ(count("player:voice_towel"), 1);
    EXPECT_EQ(count("buzzer"), 1);
    EXPECT_EQ(screen->results, 0);
    // The same when the remembered point or simulation is no longer the one on screen.
    sim->phase_ = "point_end";
    towel();
    sim->point = 3;
    run(3);
    EXPECT_EQ(count("buzzer"), 2);
    EXPECT_EQ(screen->results, 0);
    sim->point = 3;
    towel("match_end");
    auto other = std::make_unique<PointSim>();
    other->phase_ = "match_end";
    other->point = 3;
    sim = other.get();
    game->sim = std::move(other);
    run(3);
    EXPECT_EQ(count("buzzer"), 3);
    EXPECT_EQ(screen->results, 0);
}

TEST_F(TowelCue, StartOfTheNextPointAndPageChangesCancelIt) {
    sim->phase_ = "point_end";
    towel();
    frame(0.5);
    sim->events_.push_back({{"type", "start"}});
    frame(0.001);
    EXPECT_FALSE(cue().active);
    EXPECT_EQ(count("player_stop"), 1); // the voice is cut
    run(3);
    EXPECT_EQ(count("buzzer"), 0);
    EXPECT_EQ(screen->results, 0);

    towel();
    ASSERT_TRUE(cue().active);
    game->clear_scene();
    EXPECT_FALSE(cue().active);
    EXPECT_FALSE(cue().present_result);
    run(3);
    EXPECT_EQ(count("buzzer"), 0);
}

} // namespace
} // namespace velkora::test
