// The match warm-up: once per run behind its cover, never in test modes or headless, stopped by a
// page change, and without its own cover under the loading overlay.
#include <QLabel>
#include <QTest>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "platform/qt/capture.h"
#include "shell/loading_status.h"
#include "shell/match/match_warmup.h"
#include "shell/match/touch_match_screen.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

// Tallies of what the warm-up asks of its arena. They live in the fixture, not in the arena, so a
// test can still read them after clear_scene has dropped the arena, and they add up over all
// matches of one test.
struct WarmCalls {
    int bindings = 0, shows = 0, finishes = 0;
    // The dt of each sync in call order, so a test can check both how many came and that the last
    // one was 0.
    std::vector<double> syncs;
};

// Records the calls and draws nothing. It holds only a reference, so the WarmCalls must outlive
// it.
class WarmArena : public FakeArena {
public:
    explicit WarmArena(WarmCalls& calls) : calls_(calls) {}
    void sync(int, double dt) override { calls_.syncs.push_back(dt); }
    void prepare_animation_bindings() override { ++calls_.bindings; }
    void show_warmup_effects() override { ++calls_.shows; }
    void finish_warmup() override { ++calls_.finishes; }

private:
    WarmCalls& calls_;
};

class Warmup : public ShellTest {
protected:
    WarmCalls calls;

    // Builds the game and puts the factory in place before any match starts, so start_match gets a
    // WarmArena that reports into calls.
    Main& shown(std::vector<std::string> args = {}, bool display = true) {
        Main& g = make(std::move(args));
        // With display false the run's own headless check stays in force; otherwise it is
        // overridden to report a display.
        if (display) g.match_warmup->headless = [] { return false; };
        g.window()->resize(450, 900);
        g.window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g.window()));
        WarmCalls* c = &calls;
        g.match_screen_factory = [c](Main& m) {
            m.arena = std::make_unique<WarmArena>(*c);
            m.touch_ui = std::make_unique<FakeScreen>();
            return true;
        };
        return g;
    }
    MatchWarmup& warmup() { return *game->match_warmup; }
    QWidget* cover() { return game->canvas()->findChild<QWidget*>(QStringLiteral("MatchPreparation")); }
    // No cover at all counts as not shown, the same as a hidden one.
    bool cover_shown() {
        QWidget* c = cover();
        return c && !c->isHidden();
    }
    // Frames with their drawing, until the warm-up is over (bounded).
    int finish_warmup(int limit = 40) {
        int n = 0;
        // The count goes up only while the warm-up is active, so a normal end returns the frames
        // run. Hitting the limit returns one more: 41 for a limit of 40.
        while (warmup().active && n++ < limit) {
            frame(1.0 / 60);
            pump();
        }
        return n;
    }
};

TEST_F(Warmup, TestModesAndHeadlessRunsNeverWarmUp) {
    struct Case {
        std::vector<std::string> args;
        bool display;
    };
    // Each case leaves one reason to skip: the first has a display but a test argument, the second
    // no argument but the unchanged headless check.
    for (const Case& c : {Case{{"--qa=match"}, true}, Case{{}, false}}) {
        shown(c.args, c.display);
        game->start_match(true);
        pump();
        EXPECT_FALSE(warmup().active);
        EXPECT_FALSE(game->warmup_active());
        EXPECT_FALSE(cover_shown());
        EXPECT_EQ(calls.bindings, 0);
        game.reset();
    }
}

TEST_F(Warmup, OnceCompletedLaterMatchesHaveNone) {
    shown();
    game->start_match(true);
    EXPECT_TRUE(game->warmup_active());
    pump(); // it runs one idle step later
    ASSERT_TRUE(cover_shown());
    auto* text = cover()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("PRÉPARATION DU TERRAIN…"));
    EXPECT_EQ(calls.bindings, 1);
    EXPECT_EQ(calls.shows, 1);
    // Starting the match may already have synced the arena, so the later check compares against
    // this count rather than zero.
    const std::size_t syncs = calls.syncs.size();
    const double elapsed = game->elapsed;
    const int frames = finish_warmup();
    EXPECT_GE(frames, 2 * MatchWarmup::FRAMES);
    EXPECT_FALSE(warmup().active);
    EXPECT_TRUE(warmup().prepared);
    EXPECT_EQ(calls.finishes, 1);
    // The frame loop stood still meanwhile; the arena is synced once at dt 0 at the end.
    ASSERT_EQ(calls.syncs.size(), syncs + 1);
    EXPECT_EQ(calls.syncs.back(), 0.0);
    // Each frame was given 1/60 s, yet none of it may reach the game's clock.
    EXPECT_EQ(game->elapsed, elapsed);
    pump();
    EXPECT_FALSE(cover_shown());

    game->start_match(true);
    pump();
    EXPECT_FALSE(game->warmup_active());
    EXPECT_FALSE(cover_shown());
    EXPECT_EQ(calls.bindings, 1);
}

TEST_F(Warmup, PageChangeStopsItAndTheNextMatchStartsANewOne) {
    shown();
    game->start_match(true);
    pump();
    frame(1.0 / 60);
    pump();
    ASSERT_TRUE(warmup().active);
    const long generation = warmup().generation;
    game->clear_scene();
    EXPECT_FALSE(warmup().active);
    EXPECT_FALSE(warmup().prepared);
    EXPECT_GT(warmup().generation, generation);
    EXPECT_EQ(calls.finishes, 1); // its arena cleared while it still existed
    pump();
    EXPECT_FALSE(cover_shown());
    // Gives any step left over from the stopped run time to fire; a second finish would show in
    // the count below.
    for (int i = 0; i < 10; ++i) {
        frame(1.0 / 60);
        pump();
    }
    EXPECT_EQ(calls.finishes, 1);

    game->start_match(true);
    EXPECT_TRUE(warmup().active);
    pump();
    // One from the stopped run and one from this one: a run that was cut short does not count as
    // prepared.
    EXPECT_EQ(calls.bindings, 2);
    finish_warmup();
    EXPECT_TRUE(warmup().prepared);
    EXPECT_EQ(calls.finishes, 2);
}

TEST_F(Warmup, UnderTheLoadingOverlayItRunsWithoutItsCover) {
    shown();
    Main* g = game.get();
    game->load_screen([g] { g->start_match(true); });
    // Without this flag the test would pass even if the loop never met an active warm-up.
    bool seen = false;
    for (int i = 0; i < 60 && !warmup().prepared; ++i) {
        frame(1.0 / 60);
        pump();
        // Being active is not enough, as the work starts a step later; a recorded show proves it
        // has begun.
        if (warmup().active && calls.shows > 0) {
            seen = true;
            EXPECT_NE(game->loading_status, nullptr); // the overlay stays up until it ends
            EXPECT_FALSE(cover_shown());
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(warmup().prepared);
    for (int i = 0; i < 10 && game->loading_status; ++i) {
        frame(1.0 / 60);
        pump();
    }
    EXPECT_EQ(game->loading_status, nullptr);
}

TEST_F(Warmup, TheMatchScreensArenaShowsItsEffectsOnceThenPaintsThePlay) {
    // The screen is installed before the explicit start below.
    make({}, false);
    TouchMatchScreen::install(*game);
    game->start();
    game->match_warmup->headless = [] { return false; };
    game->window()->resize(450, 900);
    game->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(game->window()));
    game->start_match(false);
    pump();
    ASSERT_TRUE(warmup().active);
    Arena& arena = static_cast<TouchMatchScreen&>(*game->touch_ui).view()->arena();
    const PaintEffects& fx = arena.effects;
    ASSERT_GE(fx.particle_pool.size(), 4u);
    EXPECT_TRUE(fx.particle_pool[0]->visible);
    EXPECT_TRUE(arena.actors[0].aura->visible);
    // With VELKORA_MATCH_CAPTURES set (a folder), the cover as the player sees it.
    if (const char* dir = std::getenv("VELKORA_MATCH_CAPTURES"))
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/warmup-cover.png");
    finish_warmup();
    ASSERT_TRUE(warmup().prepared);
    EXPECT_FALSE(fx.particle_pool[0]->visible);
    EXPECT_FALSE(arena.actors[0].aura->visible);
    EXPECT_TRUE(arena.actors[0].root->visible); // the sync at dt 0 restored the true state

    // Live play: the frame loop hands every impact to the arena's paint.
    Simulation& s = *game->sim->simulation();
    s.begin_point();
    // At most 1800 frames, 30 s of play at 1/60 s, ending early at the first stain or when the
    // phase leaves live.
    for (int i = 0; i < 60 * 30 && fx.stain_index == 0 && s.phase == "live"; ++i)
        frame(1.0 / 60);
    // Particles still in flight count as well, since the point can end before a stain is made.
    EXPECT_GT(fx.stain_index + int(fx.particles.size()), 0);
}

} // namespace
} // namespace velkora::test
