// The tutorial as a user plays it, from the home page's "APPRENDRE À JOUER" to its last step,
// outside the test modes.
#include <fstream>
#include <sstream>

#include "engine/simulation.h"
#include "engine/strategies.h"
#include "screens_fixture.h"
#include "shell/match/tutorial.h"

namespace velkora::test {
namespace {

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class TutorialPath : public ScreensTest {
protected:
    Tutorial* tutorial() { return game->touch_ui ? game->touch_ui->training() : nullptr; }
    // A finger on a widget (the tutorial's own buttons change their captions as it goes).
    void press(QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QWidget* window = w->window();
        const QPoint at = w->mapTo(window, centre(w));
        QTest::touchEvent(window, touch_screen(), false).press(0, at, window).commit(true);
        QTest::touchEvent(window, touch_screen(), false).release(0, at, window).commit(true);
        frames(2);
    }
    void open_tutorial() {
        shown();
        frame(0);
        ASSERT_TRUE(tap("APPRENDRE À JOUER"));
        for (int i = 0; i < 200 && !(tutorial() && !game->warmup_active() && !game->loading_status); ++i)
            frames(1);
        ASSERT_NE(tutorial(), nullptr);
        ASSERT_TRUE(game->help_mode);
        frames(2);
    }
    void next_step() {
        const int step = tutorial()->step;
        press(tutorial()->next_button());
        ASSERT_EQ(tutorial()->step, step + 1);
    }
};

TEST_F(TutorialPath, AWholeTutorialLeavesThePlansAsTheyWereAndEndsOnARealMatch) {
    // A plan book the user already has.
    {
        StrategyBook book;
        book.setup(folder / "strategies.json");
        json plan = StrategyPlan::blank();
        plan["seats"] = json::array({1, 0, 2, 3, 4});
        ASSERT_TRUE(book.put("terrain-du-club", 0, plan));
    }
    const std::string before = bytes_of(folder / "strategies.json");
    ASSERT_FALSE(before.empty());
    open_tutorial();
    Simulation* s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->team_names[0], "ÉQUIPE DÉMO");
    // 1: the plan picker from the gesture, then plan 1 again.
    press(tutorial()->gesture_button());
    ASSERT_TRUE(titled("MES PLANS · SAUVEGARDE AUTO"));
    EXPECT_FALSE(tutorial()->panel()->isVisible());
    press(find_button(game->modal, QStringLiteral("PLAN 1")));
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_TRUE(tutorial()->panel()->isVisible());
    next_step();
    // 2 to 4: a card chosen, a first obstacle and a pre-bunk, the last two by their gestures.
    press(game->cards[2]);
    EXPECT_EQ(game->selected, 2);
    EXPECT_EQ(tutorial()->next_button()->text(), QStringLiteral("SUIVANT ✓"));
    next_step();
    press(tutorial()->gesture_button());
    EXPECT_TRUE(s->plan_set[2]);
    next_step();
    press(tutorial()->gesture_button());
    EXPECT_GE(s->fire_plans[2].x, 0);
    next_step();
    // 5: the variants, then the practised plan back in force at the launch.
    press(tutorial()->gesture_button());
    for (int i = 0; i < 120 && tutorial()->demo_busy; ++i)
        frames(1);
    EXPECT_EQ(tutorial()->next_button()->text(), QStringLiteral("SUIVANT ✓"));
    ASSERT_TRUE(game->issue("tactic", 0, 2));
    next_step();
    EXPECT_EQ(game->strategy_index, 0);
    // 6: straight into the point.
    next_step();
    EXPECT_EQ(s->phase, "live");
    // 7 to 10 with their gestures, 11 to 16 read.
    for (int step = 6; step < 16; ++step) {
        if (step < 10) press(tutorial()->gesture_button());
        next_step();
    }
    EXPECT_EQ(s->phase, "live");
    EXPECT_DOUBLE_EQ(std::floor(s->clock), std::floor(s->rules.chronometre_s - 1));
    // The point ends by a wipe-out: the last step.
    for (int id = 5; id < 10; ++id)
        if (s->players[id].alive) s->eliminate(s->players[id], 0);
    for (int i = 0; i < 1200 && tutorial()->step != 16; ++i)
        frame(1.0 / 60);
    frames(2);
    ASSERT_EQ(tutorial()->step, 16);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(bytes_of(folder / "strategies.json"), before);
    // Its button starts a real match with the club.
    ASSERT_TRUE(tap("JOUER CONTRE L’IA"));
    frames(6);
    ASSERT_NE(game->engine_sim(), nullptr);
    EXPECT_FALSE(game->help_mode);
    EXPECT_EQ(tutorial(), nullptr);
    EXPECT_EQ(game->engine_sim()->phase, "prep");
    EXPECT_EQ(game->engine_sim()->team_names[0], "MON RAVU");
    EXPECT_EQ(bytes_of(folder / "strategies.json"), before);
}

TEST_F(TutorialPath, QuitLeavesForTheHomePage) {
    open_tutorial();
    ASSERT_TRUE(tap("QUITTER"));
    frames(3);
    EXPECT_EQ(game->sim, nullptr);
    EXPECT_FALSE(game->help_mode);
    EXPECT_NE(home(), nullptr);
    EXPECT_NE(button(QStringLiteral("APPRENDRE À JOUER")), nullptr);
    EXPECT_EQ(game->modal, nullptr);
}

} // namespace
} // namespace velkora::test
