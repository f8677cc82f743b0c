// A quick match played through the touch match screen with synthetic fingers only.
#include "engine/simulation.h"
#include <QGuiApplication>
#include <QLineF>
#include <QTimer>
#include <functional>

#include "platform/qt/capture.h"
#include "platform/qt/frame_driver.h"
#include "shell/loading_status.h"
#include "shell/match/touch_match_screen.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class TouchMatch : public TouchMatchTest {
protected:
    void SetUp() override {
        TouchMatchTest::SetUp();
        open_match(true);
    }
    FieldOverlay& overlay() { return *screen().overlay(); }
    QPoint at(double x, double y, double h = 0.08) { return overlay().project(x, y, h).toPoint(); }
    void press(QWidget* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        // The press may rebuild the row that holds the button: the finger lifts on the window.
        QWidget* win = w->window();
        Finger(win).tap(w->mapTo(win, w->rect().center()));
        pump();
    }
    // With VELKORA_MATCH_CAPTURES set (a folder), a picture of the window for a look by eye (run
    // under xvfb with the xcb platform to see the 3D field under the overlay).
    void snap(const char* name) {
        const char* dir = std::getenv("VELKORA_MATCH_CAPTURES");
        if (!dir) return;
        pump();
        frame(0.02);
        pump();
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // Frames until the phase is one of `phases`, at most `limit` frames.
    void run_until(std::initializer_list<const char*> phases, int limit) {
        for (int i = 0; i < limit; ++i) {
            for (const char* p : phases)
                if (sim().phase == p) return;
            frame(0.25);
        }
    }
};

TEST_F(TouchMatch, AQuickMatchPlayedByTouchToItsResult) {
    ASSERT_NE(dynamic_cast<TouchMatchScreen*>(game->touch_ui.get()), nullptr);
    Simulation& s = sim();
    ASSERT_EQ(s.phase, "prep");
    EXPECT_EQ(s.rules.score_victoire, 2);
    // The projection lines the field up with the overlay: every player shows inside it.
    for (const SimPlayer& p : s.players)
        EXPECT_TRUE(overlay().rect().contains(at(p.pos.x, p.pos.y))) << p.id;

    // Select the third card, tap an obstacle: his first obstacle is the cover spot behind it.
    press(screen().card(2));
    EXPECT_EQ(game->selected, 2);
    int target = -1;
    for (std::size_t i = 0; i < s.modules.size() && target < 0; ++i) {
        const Obstacle& m = s.modules[i];
        if (m.type != "start" && m.id.rfind("base-", 0) != 0 && m.y > 25 &&
            overlay().visible_obstacle(at(m.x, m.y, m.h * 0.5)) == static_cast<int>(i))
            target = static_cast<int>(i);
    }
    ASSERT_GE(target, 0);
    Finger(&overlay()).tap(at(s.modules[target].x, s.modules[target].y, s.modules[target].h * 0.5));
    EXPECT_TRUE(s.plan_set[2]);
    EXPECT_FALSE(game->strategy_current["points"][2].is_null());

    // A pre-bunk zone on open ground.
    press(screen().button("lane"));
    EXPECT_EQ(game->prep_edit, "lane");
    Finger(&overlay()).tap(at(18.0, 20.0, 0.0));
    EXPECT_GE(s.fire_plans[2].x, 0.0);
    EXPECT_TRUE(game->strategy_current["run"][2].get<bool>());

    // Start seats: the selected player takes seat 4.
    press(screen().button("base"));
    const auto seats = s.start_positions(0);
    Finger(&overlay()).tap(at(seats[4].x, seats[4].y, 0.1));
    EXPECT_EQ(s.start_order[4], 2);
    EXPECT_EQ(game->strategy_current["seats"][4], 2);
    snap("prep-seats");
    press(screen().button("route"));
    // The emote picker opens from CLIN D’ŒIL in preparation (it may be a modal to close).
    ASSERT_TRUE(screen().button("emote")->isEnabled());
    press(screen().button("emote"));
    if (game->modal) game->close_modal();
    snap("prep-plan");
    game->frames()->tick();
    // The deck follows the new seat order.
    EXPECT_GT(screen().card(2)->x(), screen().card(0)->x());
    // Seats reordered by dragging the first card one place along the deck.
    {
        const std::vector<int> before = s.start_order;
        MenuButton* first = screen().card(before[0]);
        QWidget* win = first->window();
        const QPoint from = first->mapTo(win, first->rect().center());
        const QPoint to = from + QPoint(qRound(first->width() * 86.0 / 82.0), 0);
        Finger drag(win);
        drag.down(from);
        drag.move(to);
        drag.up(to);
        pump();
        EXPECT_EQ(s.start_order[0], before[1]);
        EXPECT_EQ(s.start_order[1], before[0]);
    }

    // Ready, then the start-timing control during the countdown.
    press(screen().button("ready"));
    EXPECT_EQ(s.phase, "countdown");
    for (int i = 0; i < 40 && s.phase_time > 0.15; ++i)
        frame(0.1);
    frame(0.02);
    MenuButton* start = screen().button("start");
    ASSERT_TRUE(start->isVisible());
    EXPECT_FALSE(screen().button("ready")->isVisible());
    snap("countdown");
    press(start);
    press(start); // one attempt per point
    run_until({"live"}, 20);
    ASSERT_EQ(s.phase, "live");
    EXPECT_FALSE(s.start_results[0].empty());

    // Live: move the first player by a tap, then hold to fire on an opponent and slide.
    run_until({"point_end", "match_end"}, 14); // let the start-timing control go
    ASSERT_EQ(s.phase, "live");
    int me = 0;
    while (me < 4 && !s.players[me].alive)
        ++me;
    ASSERT_TRUE(s.players[me].alive);
    press(screen().card(me));
    EXPECT_EQ(game->selected, me);
    press(screen().button("move"));
    EXPECT_EQ(game->action, "move");
    const Vec2 p0 = s.players[me].pos;
    Finger(&overlay()).tap(at(p0.x, p0.y - 5.0, 0.0));
    EXPECT_TRUE(s.players[me].manual_route || s.players[me].path.size() > 0);
    press(screen().button("fire"));
    int enemy = -1;
    for (const SimPlayer& p : s.players)
        if (p.team == 1 && p.alive) enemy = p.id;
    ASSERT_GE(enemy, 0);
    const SimPlayer& e = s.players[enemy];
    Finger hold(&overlay());
    hold.down(at(e.pos.x, e.pos.y, 0.55 * e.height * Arena::MATCH_SCALE + e.lift));
    EXPECT_TRUE(s.players[me].fire_order || !s.players[me].alive);
    hold.move(at(e.pos.x + 1.0, e.pos.y + 1.0, 0.0));
    frame(0.1);
    snap("live");
    hold.up(at(e.pos.x + 1.0, e.pos.y + 1.0, 0.0));
    // Counted paint: the ammo button cycles the selected player's mode.
    if (s.phase == "live" && s.players[me].alive) {
        MenuButton* ammo = screen().button("ammo");
        ASSERT_TRUE(ammo->isVisible());
        const std::string before = s.players[me].ammo_mode.c_str();
        press(ammo);
        EXPECT_NE(std::string(s.players[me].ammo_mode.c_str()), before);
        EXPECT_TRUE(ammo->text().contains(QStringLiteral("BILLES")));
        // A wider window: the field widens under the centred column and the overlay follows it.
        game->window()->resize(1000, 900);
        pump();
        game->canvas()->relayout();
        frame(0.02);
        EXPECT_EQ(overlay().width(), game->canvas()->width());
        for (const SimPlayer& p : s.players)
            EXPECT_TRUE(overlay().rect().contains(at(p.pos.x, p.pos.y))) << p.id;
        snap("live-wide");
        game->window()->resize(450, 900);
        pump();
        game->canvas()->relayout();
        frame(0.02);
    }

    // Play on; a point that drags on is given up with ABANDONNER; every result goes on.
    int guard = 0;
    while (s.phase != "match_end" && guard++ < 40) {
        run_until({"point_end", "match_end"}, 240);
        if (s.phase == "live") press(screen().button("ready")); // ABANDONNER
        run_until({"point_end", "match_end"}, 40);
        for (int i = 0; i < 20 && !game->modal; ++i)
            frame(0.25);
        if (!game->modal && s.phase == "prep") { // a point given up: no result, the next one is prepared
            press(screen().button("ready"));
            continue;
        }
        ASSERT_TRUE(game->modal) << s.phase;
        if (s.phase == "match_end") break;
        press(game->modal->findChild<MenuButton*>(QStringLiteral("NextPoint")));
        EXPECT_FALSE(game->modal);
        ASSERT_EQ(s.phase, "prep");
        pump();
        frame(0.02);
        press(screen().button("ready"));
        EXPECT_EQ(s.phase, "countdown");
    }
    ASSERT_EQ(s.phase, "match_end");
    EXPECT_TRUE(s.score[0] == 2 || s.score[1] == 2);
    EXPECT_NE(game->modal->findChild<QWidget*>(QStringLiteral("ResultModal")), nullptr);
    snap("result");
}

TEST_F(TouchMatch, SplashesSeatNoticesAndTapsOutsideTheirPhase) {
    Simulation& s = sim();
    // A ninth elimination drops the oldest splash; they fade in 0.42 s.
    for (int i = 0; i < 9; ++i)
        overlay().player_impact(json::array({18.0, 1.0, 20.0}));
    EXPECT_EQ(overlay().splash_count(), 8);
    overlay().player_impact(json::array({"x", 1.0, 20.0}));
    EXPECT_EQ(overlay().splash_count(), 8);
    frame(0.25);
    frame(0.25);
    EXPECT_EQ(overlay().splash_count(), 0);
    // A seat tap 2 m or more away from every seat changes nothing and says why.
    press(screen().button("base"));
    const std::vector<int> order = s.start_order;
    EXPECT_FALSE(game->field_click(json::array({18.0, 22.0})));
    EXPECT_EQ(game->feed.front(), "Choisis une place autour de ta base de départ.");
    EXPECT_EQ(s.start_order, order);
    // A tap on each seat's centre takes that seat, though the middle seats stand closer together
    // than the reach of a tap.
    const auto seats = s.start_positions(0);
    EXPECT_LT(QLineF(overlay().project(seats[1].x, seats[1].y, 0.1), overlay().project(seats[2].x, seats[2].y, 0.1))
                  .length(),
              21);
    for (int seat : {2, 1, 3, 0, 4, 2}) {
        Finger(&overlay()).tap(at(seats[seat].x, seats[seat].y, 0.1));
        EXPECT_EQ(s.start_order[seat], game->selected) << seat;
    }
    // Taps during the countdown do nothing.
    press(screen().button("route"));
    press(screen().button("ready"));
    ASSERT_EQ(s.phase, "countdown");
    const json plan = game->strategy_current;
    Finger(&overlay()).tap(at(18.0, 30.0, 0.0));
    EXPECT_EQ(game->strategy_current, plan);
    EXPECT_FALSE(s.plan_set[0]);
}

// A held fire gesture ends when the window or the application loses the focus: the finger's
// slide no longer steers the fire order.
TEST_F(TouchMatch, LosingTheFocusEndsAHeldGesture) {
    Simulation& s = sim();
    ASSERT_TRUE(game->issue("ready"));
    for (int i = 0; i < 80 && s.phase != "live"; ++i)
        frame(0.1);
    ASSERT_EQ(s.phase, "live");
    game->set_action("fire");
    struct Case {
        const char* what;
        std::function<void()> lose;
    } cases[] = {
        {"application inactive", [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); }},
        {"application hidden", [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended); }},
        {"another window", [] { emit qGuiApp->focusWindowChanged(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Finger hold(&overlay());
        hold.down(at(18.0, 20.0, 0.0));
        ASSERT_TRUE(overlay().gesture_held());
        c.lose();
        EXPECT_FALSE(overlay().gesture_held());
        // The slide that follows sends nothing (every order sent moves the click echo).
        const json echo = game->click_pos;
        hold.move(at(10.0, 15.0, 0.0));
        frame(0.1);
        EXPECT_EQ(game->click_pos, echo);
        hold.up(at(10.0, 15.0, 0.0));
    }
    // The focus coming back to the match window itself ends nothing.
    Finger hold(&overlay());
    hold.down(at(18.0, 20.0, 0.0));
    emit qGuiApp->focusWindowChanged(overlay().window()->windowHandle());
    EXPECT_TRUE(overlay().gesture_held());
    // And a held gesture does steer: the same slide re-aims.
    const json echo = game->click_pos;
    hold.move(at(10.0, 15.0, 0.0));
    frame(0.1);
    EXPECT_NE(game->click_pos, echo);
    hold.up(at(10.0, 15.0, 0.0));
}

// Launched from a menu, under the loading overlay: the arena is built over frames that keep being
// drawn, and a page change during the build abandons it.
class MatchLoading : public TouchMatchTest {
protected:
    void SetUp() override {
        TouchMatchTest::SetUp();
        make({}, false);
        TouchMatchScreen::install(*game);
        game->start();
        game->window()->resize(450, 900);
        game->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(game->window()));
        game->match_format = 2;
        // The frame driver runs by hand here: a timer ticks it, nested loops included.
        QObject::connect(&ticker, &QTimer::timeout, [this] { frame(1.0 / 60.0); });
        ticker.start(1);
        QObject::connect(game->frames(), &FrameDriver::frame, [this] {
            auto* s = dynamic_cast<TouchMatchScreen*>(game->touch_ui.get());
            if (!s || !s->view() || s->view()->arena().built()) return;
            if (building_frames++ == 0) drawn_at_start = game->canvas()->frames_drawn();
            drawn_during_build = game->canvas()->frames_drawn() - drawn_at_start;
            overlay_up = overlay_up && game->loading_status && game->loading_status->isVisible();
            if (leave_after > 0 && building_frames == leave_after) game->show_menu();
        });
    }
    QTimer ticker;
    int building_frames = 0, leave_after = 0;
    long drawn_at_start = 0, drawn_during_build = 0;
    bool overlay_up = true;
};

TEST_F(MatchLoading, TheArenaIsBuiltUnderTheOverlayWhileFramesAreDrawn) {
    Main* g = game.get();
    game->load_screen([g] { g->start_match(false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !game->loading_status && game->touch_ui; }, 20000));
    auto* screen = dynamic_cast<TouchMatchScreen*>(game->touch_ui.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->view()->arena().built());
    EXPECT_EQ(screen->view()->arena().actors.size(), 10u);
    EXPECT_TRUE(screen->overlay()->isVisible());
    // At least a frame per figure, the overlay drawn over them.
    EXPECT_GE(building_frames, 10);
    EXPECT_GE(drawn_during_build, 5);
    EXPECT_TRUE(overlay_up);
    EXPECT_TRUE(game->processing());
}

TEST_F(MatchLoading, LeavingDuringTheBuildAbandonsIt) {
    leave_after = 3;
    Main* g = game.get();
    game->load_screen([g] { g->start_match(false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !game->loading_status; }, 20000));
    EXPECT_EQ(building_frames, 3);
    EXPECT_EQ(dynamic_cast<TouchMatchScreen*>(game->touch_ui.get()), nullptr);
    EXPECT_NE(game->canvas()->findChild<QWidget*>(QStringLiteral("HomeMenu")), nullptr);
}

} // namespace
} // namespace velkora::test
