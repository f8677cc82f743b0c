// The single modal: a new one frees the one before and ends the field gesture; closing any dialog
// at a point's end brings the result back.
#include "platform/qt/canvas.h"
#include "shell/action_tag.h"
#include "shell/match/point_end_cue.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

class GestureScreen : public FakeScreen {
public:
    void cancel_live_pointer() override { ++gestures_ended; }
    int gestures_ended = 0;
};

class Modals : public ShellTest {
protected:
    FakeSim* sim = nullptr;
    GestureScreen* screen = nullptr;
    void SetUp() override {
        ShellTest::SetUp();
        make();
        auto s = std::make_unique<FakeSim>();
        sim = s.get();
        game->sim = std::move(s);
        game->arena = std::make_unique<FakeArena>();
        auto t = std::make_unique<GestureScreen>();
        screen = t.get();
        game->touch_ui = std::move(t);
        frame(0);
    }
    int open_modals() {
        int n = 0;
        for (QWidget* w : game->canvas()->findChildren<QWidget*>(QStringLiteral("Modal")))
            n += w->isHidden() ? 0 : 1;
        return n;
    }
};

TEST_F(Modals, OpeningAModalFreesTheFirst) {
    EXPECT_FALSE(game->light_look()); // a match on screen draws dark
    game->modal_base(QStringLiteral("PAUSE"));
    QPointer<QWidget> first = game->modal;
    ASSERT_TRUE(first);
    EXPECT_TRUE(game->menu_open);
    EXPECT_TRUE(game->light_look());
    EXPECT_EQ(screen->gestures_ended, 1);
    QWidget* panel = game->mobile_modal(QStringLiteral("RÉGLAGES"));
    EXPECT_NE(game->modal, first);
    EXPECT_TRUE(game->modal->isAncestorOf(panel));
    EXPECT_EQ(screen->gestures_ended, 2);
    EXPECT_EQ(open_modals(), 1);
    pump();
    EXPECT_TRUE(first.isNull());
    game->close_modal();
    EXPECT_FALSE(game->modal);
    EXPECT_FALSE(game->menu_open);
    EXPECT_EQ(open_modals(), 0);
    EXPECT_EQ(screen->results, 0); // live: nothing to bring back
}

TEST_F(Modals, ClosingAnyDialogAtAPointsEndReopensTheResult) {
    for (const char* phase : {"point_end", "match_end"}) {
        sim->phase_ = phase;
        screen->results = 0;
        game->modal_base(QStringLiteral("DÉFIS TACTIQUES"));
        game->close_modal();
        EXPECT_EQ(screen->results, 1) << phase;
    }
    // The result of the menu screens wins when it is installed.
    int menu_results = 0;
    ActionTag::set(game.get(), QStringLiteral("result"), [&menu_results] { ++menu_results; });
    game->modal_base(QStringLiteral("DÉFIS TACTIQUES"));
    game->close_modal();
    EXPECT_EQ(menu_results, 1);
    EXPECT_EQ(screen->results, 1);
    // While the towel cue still runs, closing a dialog waits for it.
    game->point_end_cue->start(true);
    game->modal_base(QStringLiteral("PAUSE"));
    game->close_modal();
    EXPECT_EQ(menu_results, 1);
    ActionTag::set(game.get(), QStringLiteral("result"), {});
}

} // namespace
} // namespace velkora::test
