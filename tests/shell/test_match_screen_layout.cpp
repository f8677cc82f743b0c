// The match screen's layout for the window size, its camera fit, the visible parts of each phase,
// the selected player's controls, the start-timing control and the tap buttons.
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

#include "engine/dump.h"
#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/match/touch_match_screen.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class MatchScreenLayout : public TouchMatchTest {
protected:
    void open_match(bool counted = true) { TouchMatchTest::open_match(counted); }
    void resize(int w, int h) {
        game->window()->resize(w, h);
        pump();
        game->canvas()->relayout();
        frame(0.02);
    }
    void to_countdown() {
        ASSERT_TRUE(game->issue("ready"));
        frame(0.02);
        ASSERT_EQ(sim().phase, "countdown");
    }
    // Live, with the start-timing control gone.
    void to_open_play() {
        to_countdown();
        for (int i = 0; i < 80 && sim().phase != "live"; ++i)
            frame(0.1);
        ASSERT_EQ(sim().phase, "live");
        for (int i = 0; i < 40 && sim().point_time < 3.3; ++i)
            frame(0.1);
        ASSERT_EQ(sim().phase, "live");
        ASSERT_FALSE(screen().button("start")->isVisibleTo(screen().page()));
    }
    QRectF rect_of(const QWidget* w) { return Logical::rect(w); }
    bool shown(const QWidget* w) { return w && w->isVisibleTo(screen().page()); }
};

TEST_F(MatchScreenLayout, TheFieldAndTheColumnFollowTheWindow) {
    open_match();
    // 450 × 900: the field is 450 × 618 in preparation, 450 × 650 once live.
    EXPECT_EQ(screen().field_rect(), QRectF(0, 42, 450, 618));
    EXPECT_EQ(rect_of(screen().overlay()), QRectF(0, 42, 450, 618));
    to_countdown();
    EXPECT_EQ(rect_of(screen().overlay()), QRectF(0, 42, 450, 618));
    for (int i = 0; i < 80 && sim().phase != "live"; ++i)
        frame(0.1);
    ASSERT_EQ(sim().phase, "live");
    EXPECT_EQ(rect_of(screen().overlay()), QRectF(0, 42, 450, 650));
    EXPECT_EQ(rect_of(screen().button("ready")), QRectF(310, 695, 128, 30));
    const QRectF fire = rect_of(screen().button("fire"));
    const QRectF status = rect_of(screen().status_label());

    // Wider: the field and the backdrops widen, everything else moves with the centred column.
    resize(1000, 900);
    EXPECT_EQ(screen().screen_size(), QSizeF(1000, 900));
    const double dx = 275;
    EXPECT_EQ(screen().column_x(), dx);
    EXPECT_EQ(rect_of(screen().overlay()), QRectF(0, 42, 1000, 650));
    EXPECT_EQ(rect_of(screen().page()), QRectF(0, 0, 1000, 900));
    EXPECT_EQ(rect_of(screen().page()->findChild<QWidget*>(QStringLiteral("HeaderBand"))).width(), 1000);
    EXPECT_EQ(rect_of(screen().page()->findChild<QWidget*>(QStringLiteral("Header"))),
              QRectF(dx, 0, 450, 42));
    EXPECT_EQ(rect_of(screen().button("ready")), QRectF(dx + 310, 695, 128, 30));
    EXPECT_EQ(rect_of(screen().status_label()), status.translated(dx, 0));
    EXPECT_EQ(screen().button("fire")->mapTo(screen().page(), QPoint(0, 0)).x(),
              std::lround(fire.x() + dx)); // canvas scale 1
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(rect_of(screen().card(sim().start_order[r])).x(), 12 + dx + 86 * r) << r;

    // Taller: the field takes the extra height; the lower part stays at the bottom.
    resize(450, 1200);
    EXPECT_EQ(screen().screen_size(), QSizeF(450, 1200));
    EXPECT_EQ(rect_of(screen().overlay()), QRectF(0, 42, 450, 950));
    EXPECT_EQ(rect_of(screen().button("ready")).y(), 1200 - 205);
    EXPECT_EQ(rect_of(screen().card(0)).y(), 1200 - 124 + 4);
}

TEST_F(MatchScreenLayout, TheCameraFitsTheFieldToTheViewport) {
    const double g = 36 * Arena::PRESENTATION_WIDTH;
    const double deg = M_PI / 180;
    struct Case {
        double w, h, pitch, width;
    } cases[] = {
        {450, 900, 68, g + 0.18},                                           // tall and narrow
        {450, 650, 68, g + 0.18},                                           // the live field
        {1000, 400, 60, (45 * std::sin(60 * deg) + 0.12) * 1000.0 / 400.0}, // short and wide
    };
    for (const Case& c : cases) {
        const ArenaView::CameraFit fit = ArenaView::camera_fit(g, c.w, c.h);
        EXPECT_NEAR(fit.pitch / deg, c.pitch, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(fit.width, c.width, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(fit.distance, 52 / std::tan(c.pitch * deg), 1e-9);
    }
    // Between the bounds the foreshortened depth fills the height at the narrowest width.
    const ArenaView::CameraFit mid = ArenaView::camera_fit(g, 1000, 1300);
    EXPECT_GT(mid.pitch, 60 * deg);
    EXPECT_LT(mid.pitch, 68 * deg);
    EXPECT_NEAR(45 * std::sin(mid.pitch) * 1000 / 1300, g + 0.18, 1e-9);
    EXPECT_NEAR(mid.width, g + 0.18 + 0.12 * 1000 / 1300, 1e-9);

    // A covered strip at the bottom and margins at both ends: the field fits the rest, its centre
    // moved up to the middle of the uncovered part.
    const ArenaView::CameraFit free = ArenaView::camera_fit(g, 450, 650, 30, 12);
    const ArenaView::CameraFit same = ArenaView::camera_fit(g, 450, 650 - 30 - 24);
    EXPECT_NEAR(free.pitch, same.pitch, 1e-12);
    EXPECT_NEAR(free.width, same.width, 1e-12);
    EXPECT_NEAR(free.raise, -15 * free.width / 450, 1e-12);
    EXPECT_EQ(ArenaView::camera_fit(g, 450, 650).raise, 0);

    // The screen's camera follows its viewport: on the user's side, 52 m up, looking at the centre.
    open_match();
    resize(1000, 900);
    ArenaView* view = screen().view();
    Arena& arena = view->arena();
    const double dpr = view->devicePixelRatioF();
    const QSize px = view->size() * dpr;
    EXPECT_EQ(view->cover(), 0); // nothing lies over the field in preparation
    EXPECT_GT(view->margin(), 0);
    const ArenaView::CameraFit fit = ArenaView::camera_fit(arena.field_width * Arena::PRESENTATION_WIDTH,
                                                           px.width(), px.height(), 0, view->margin() * dpr);
    EXPECT_NEAR(arena.camera->ortho_width, fit.width, 1e-4);
    const QVector3D eye = arena.camera->global_position();
    EXPECT_NEAR(eye.y(), 52, 1e-3);
    EXPECT_NEAR(eye.z(), fit.distance, 1e-3);
    EXPECT_NEAR(eye.x(), 0, 1e-3);
    // The overlay projects with the same camera: the field centre shows at the viewport's centre.
    const QPointF centre = screen().overlay()->project(18, 22.5, 0);
    EXPECT_NEAR(centre.x(), screen().overlay()->width() / 2.0, 1.0);
    EXPECT_NEAR(centre.y(), screen().overlay()->height() / 2.0, 1.0);
    // Live, the centre moves up to the middle of what the lines over the field leave.
    to_open_play();
    EXPECT_EQ(view->cover(), 30);
    const QPointF live = screen().overlay()->project(18, 22.5, 0);
    EXPECT_NEAR(live.x(), screen().overlay()->width() / 2.0, 1.0);
    EXPECT_NEAR(live.y(), (screen().overlay()->height() - 30) / 2.0, 1.0);
}

// Both bases and their seats (with the seat discs drawn in preparation) lie inside the part of the
// field that no line or button covers, in preparation, at the start of a point and in open play,
// for a phone window and a wide one, with a notice on two lines showing.
TEST_F(MatchScreenLayout, BothBasesAndTheirSeatsStayClearOfTheControls) {
    open_match();
    const double disc = 18 + 1.25; // seat disc and half its ring
    auto check = [&](const char* when) {
        game->toast("Terminez vos plans : départ automatique dans deux minutes.");
        frame(0.02);
        ASSERT_TRUE(shown(game->notice_label)) << when;
        FieldOverlay* overlay = screen().overlay();
        const QRectF field = rect_of(overlay);
        double free_bottom = field.bottom();
        const std::vector<QWidget*> lines = {game->notice_label.data(), screen().start_hint(),
                                             screen().button("start"), screen().button("ammo"),
                                             screen().status_label()};
        for (QWidget* w : lines)
            if (shown(w) && rect_of(w).intersects(field)) free_bottom = std::min(free_bottom, rect_of(w).top());
        const double bottom = free_bottom - field.top();
        const Simulation& s = sim();
        for (int team = 0; team < 2; ++team)
            for (const Vec2& seat : s.start_positions(team)) {
                const QPointF q = overlay->project(seat.x, seat.y, 0.1);
                EXPECT_GE(q.y() - disc, 0) << when << " team " << team;
                EXPECT_LE(q.y() + disc, bottom) << when << " team " << team;
                EXPECT_GE(q.x() - disc, 0) << when;
                EXPECT_LE(q.x() + disc, field.width()) << when;
            }
        for (const Obstacle& m : s.modules) {
            if (m.type != "start" && m.id.rfind("base-", 0) != 0) continue;
            for (const double u : {-0.5, 0.5})
                for (const double v : {-0.5, 0.5}) {
                    const Vec2 c = m.world({u * m.w, v * m.d});
                    const QPointF q = overlay->project(c.x, c.y, 0.0);
                    EXPECT_GE(q.y(), 0) << when << " " << m.id;
                    EXPECT_LE(q.y(), bottom) << when << " " << m.id;
                }
        }
    };
    for (const QSize window : {QSize(450, 900), QSize(1000, 900)}) {
        resize(window.width(), window.height());
        check("preparation");
    }
    resize(450, 900);
    to_countdown();
    for (int i = 0; i < 80 && sim().phase != "live"; ++i)
        frame(0.1);
    ASSERT_EQ(sim().phase, "live");
    ASSERT_TRUE(shown(screen().button("start")));
    check("start of the point");
    for (int i = 0; i < 40 && sim().point_time < 3.3; ++i)
        frame(0.1);
    for (const QSize window : {QSize(450, 900), QSize(1000, 900)}) {
        resize(window.width(), window.height());
        check("open play");
    }
}

// A notice takes two lines before it is cut, and a smaller type before the ellipsis; a cut notice
// keeps its whole text in the tooltip.
TEST_F(MatchScreenLayout, NoticesTakeTwoLinesBeforeTheEllipsis) {
    open_match();
    const std::string power = "Pouvoir indisponible : déjà utilisé, mauvais moment ou aucun obstacle accessible.";
    struct Case {
        std::string text;
        int lines;
        bool cut;
    } cases[] = {
        {"Un mot", 1, false},
        {"Terminez vos plans : départ automatique dans deux minutes.", 2, false},
        {power, 2, false},
        {power + " " + power + " " + power, 2, true},
        {"Un mot", 1, false}, // back to one line after a long one
    };
    QLabel* notice = game->notice_label;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game->toast(c.text);
        frame(0.02);
        ASSERT_TRUE(shown(notice));
        const QStringList lines = notice->text().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), c.lines);
        const QFontMetrics fm(notice->font());
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), notice->contentsRect().width());
        EXPECT_EQ(notice->text().endsWith(QStringLiteral("…")), c.cut);
        if (!c.cut) {
            EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(), c.text);
        }
        EXPECT_EQ(notice->toolTip().toStdString(), c.cut ? c.text : "");
        const QRectF r = rect_of(notice);
        EXPECT_EQ(r.height(), c.lines == 1 ? 20 : 36);
        // Upwards from the line, over no more than the field's bottom, not over the DÉPART row.
        if (c.lines == 1) {
            EXPECT_EQ(r.top(), 900 - 228);
        }
        EXPECT_GE(r.top(), 900 - 240);
        EXPECT_GE(r.bottom(), 900 - 228 + 20);
        EXPECT_LE(r.bottom(), 900 - 204);
        EXPECT_EQ(game->feed.front(), c.text);
    }
}

TEST_F(MatchScreenLayout, TheCountdownShowsOnlyTheFieldTheStartControlAndTheDeck) {
    open_match();
    // In preparation a notice sits 10 px below the hint line's place, over the status line.
    game->toast("Un mot");
    frame(0.02);
    EXPECT_EQ(Logical::rect(game->notice_label).y(), 900 - 228);
    EXPECT_FALSE(shown(screen().status_label()));
    to_countdown();
    game->notice_label->hide();
    frame(0.02);
    QWidget* page = screen().page();
    const QStringList allowed = {"HeaderBand",  "Header",    "FieldViewport", "FieldOverlay",
                                 "StartTiming", "StartHint", "Card0",         "Card1",
                                 "Card2",       "Card3",     "Card4"};
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(page)) continue;
        const bool deck_backdrop = Logical::rect(w) == QRectF(0, 900 - 124, 450, 124);
        EXPECT_TRUE(allowed.contains(w->objectName()) || deck_backdrop) << w->objectName().toStdString();
    }
    EXPECT_TRUE(shown(screen().button("start")));
    EXPECT_TRUE(shown(screen().start_hint()));
    EXPECT_EQ(screen().start_hint()->text(),
              QStringLiteral("Facultatif · +10 % / −10 % · trop tôt : 1 joueur OUT"));
    EXPECT_TRUE(screen().button("start")->text().startsWith(QStringLiteral("BOOST AU BUZZER · ")));
    // A notice takes the hint line's place.
    game->toast("Un mot");
    frame(0.02);
    EXPECT_FALSE(shown(screen().start_hint()));
    EXPECT_TRUE(shown(game->notice_label));
    EXPECT_EQ(Logical::rect(game->notice_label).y(), 900 - 238);
}

TEST_F(MatchScreenLayout, PrepRowAndSelectedControls) {
    open_match();
    // OBSTACLE and PRÉ-BUNK 138 px wide, then CLIN D’ŒIL; DÉPART, the plan and ready buttons on one line.
    for (const char* kind : {"route", "lane"}) {
        // Narrowed beside its mark, the pair keeps the 138 px of the button.
        const QRectF b = rect_of(screen().button(kind));
        MenuButton* mark = screen().button(std::string("mark:") + kind);
        const double right = mark ? rect_of(mark).right() : b.right();
        EXPECT_EQ(right - b.x(), 138) << kind;
        if (mark) {
            EXPECT_EQ(rect_of(mark).width(), 32) << kind;
        }
    }
    EXPECT_TRUE(shown(screen().button("emote")));
    EXPECT_TRUE(screen().button("emote")->isEnabled());
    EXPECT_EQ(rect_of(screen().button("base")).y(), 900 - 204);
    EXPECT_EQ(rect_of(screen().button("plan")).y(), 900 - 204);
    EXPECT_EQ(rect_of(screen().button("ready")).y(), 900 - 204);
    EXPECT_EQ(screen().button("plan")->text(), QStringLiteral("PLAN 1"));
    EXPECT_EQ(rect_of(screen().controls()).y(), 900 - 164);
    // The selected controls: shoot hidden, power hidden in preparation, no dump.
    ASSERT_TRUE(game->selected_controls.count("shoot"));
    EXPECT_FALSE(shown(game->selected_controls["shoot"]));
    ASSERT_TRUE(game->selected_controls.count("power"));
    EXPECT_FALSE(shown(game->selected_controls["power"]));
    EXPECT_FALSE(game->selected_controls.count("dump"));
    EXPECT_FALSE(game->selected_controls["power"]->toolTip().isEmpty());
    // Countdown: the row is rebuilt and its mode buttons disabled; the emote button too.
    to_countdown();
    ASSERT_NE(screen().button("route"), nullptr);
    EXPECT_FALSE(screen().button("route")->isEnabled());
    EXPECT_FALSE(screen().button("emote")->isEnabled());
    for (int i = 0; i < 80 && sim().phase != "live"; ++i)
        frame(0.1);
    ASSERT_EQ(sim().phase, "live");
    for (const char* k : {"move", "fire", "dump", "power", "shoot"})
        EXPECT_NE(screen().button(k), nullptr) << k;
    EXPECT_EQ(screen().button("route"), nullptr);
    EXPECT_EQ(rect_of(screen().controls()).y(), 900 - 176);
    EXPECT_TRUE(shown(screen().button("power")));
    EXPECT_EQ(screen().button("dump")->isEnabled(), Dump::available(sim(), sim().players[game->selected]));
}

TEST_F(MatchScreenLayout, AnEliminatedSelectionCannotActAndSaysSo) {
    open_match(true);
    to_open_play();
    MenuButton* ammo = screen().button("ammo");
    ASSERT_TRUE(shown(ammo));
    EXPECT_TRUE(ammo->text().startsWith(QStringLiteral("BILLES")) || ammo->text().contains("BILLES"));
    // With the ammo button up the status line gives way.
    EXPECT_FALSE(shown(screen().status_label()));
    int slot = 0;
    while (slot < 4 && !sim().players[slot].alive)
        ++slot;
    game->select_player(slot);
    EXPECT_TRUE(screen().button("move")->isEnabled());
    sim().players[slot].alive = false;
    game->refresh_ui();
    EXPECT_FALSE(screen().button("move")->isEnabled());
    EXPECT_FALSE(screen().button("fire")->isEnabled());
    EXPECT_FALSE(ammo->isEnabled());
    EXPECT_FALSE(screen().button("dump")->isEnabled());
    EXPECT_TRUE(screen().status_text().endsWith(QStringLiteral(" · ÉLIMINÉ")));
    EXPECT_TRUE(screen().button("power")->toolTip().startsWith(QStringLiteral("Ce joueur")));
}

TEST_F(MatchScreenLayout, WithoutCountedPaintTheStatusLineTakesTheAmmoButtonsPlace) {
    open_match(false);
    to_open_play();
    game->notice_label->hide();
    frame(0.02);
    EXPECT_FALSE(shown(screen().button("ammo")));
    EXPECT_TRUE(shown(screen().status_label()));
    EXPECT_EQ(rect_of(screen().status_label()), QRectF(12, 900 - 205, 274, 30));
    EXPECT_EQ(screen().button("ready")->text(), QStringLiteral("ABANDONNER"));
    // A notice hides the status line.
    game->toast("Un mot");
    frame(0.02);
    EXPECT_FALSE(shown(screen().status_label()));
}

TEST_F(MatchScreenLayout, StartTimingOneAttemptPerPoint) {
    open_match();
    to_countdown();
    MenuButton* start = screen().button("start");
    ASSERT_TRUE(shown(start));
    ASSERT_TRUE(start->isEnabled());
    Finger(start).tap(centre(start));
    const std::string first = sim().start_results[0];
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(start->isEnabled());
    Finger(start).tap(centre(start));
    screen().submit_start();
    EXPECT_EQ(sim().start_results[0], first);
    const QString caption = start->text();
    EXPECT_TRUE(caption == QStringLiteral("FAUX DÉPART · 1 JOUEUR OUT") ||
                caption == QStringLiteral("TIMING RATÉ · VITESSE −10 %") ||
                caption == QStringLiteral("PARFAIT ! · VITESSE +10 %"))
        << caption.toStdString();
    // A new point: the control is offered again.
    for (int i = 0; i < 80 && sim().phase != "live"; ++i)
        frame(0.1);
    ASSERT_TRUE(game->issue("forfeit"));
    for (int i = 0; i < 80 && !game->modal && sim().phase != "prep"; ++i)
        frame(0.1);
    if (game->modal) game->close_modal();
    if (sim().phase == "point_end") sim().next_point();
    frame(0.02);
    ASSERT_EQ(sim().phase, "prep");
    to_countdown();
    EXPECT_TRUE(shown(start));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(start->text().startsWith(QStringLiteral("BOOST AU BUZZER · ")));
}

// An online match as the screen reads it: the own ready and next-point flags.
class OnlineFlags : public FakeNet {
public:
    bool is_match() const override { return true; }
    bool is_host() const override { return true; }
    bool own_ready() const override { return ready; }
    bool own_next() const override { return next; }
    bool ready = false, next = false;
};

TEST_F(MatchScreenLayout, OnlineReadyAndNextCaptions) {
    open_match();
    auto net = std::make_unique<OnlineFlags>();
    OnlineFlags* flags = net.get();
    game->net = std::move(net);
    game->refresh_ui();
    EXPECT_EQ(screen().button("ready")->text(), QStringLiteral("JE SUIS PRÊT"));
    flags->ready = true;
    game->refresh_ui();
    EXPECT_EQ(screen().button("ready")->text(), QStringLiteral("PRÊT ✓ · ANNULER"));
    // After a point the result screen's next button waits once the own confirmation is sent.
    MenuButton* next =
        game->button(screen().page(), QStringLiteral("POINT SUIVANT"), QRectF(0, 0, 100, 40), {});
    game->network_next_button = next;
    sim().phase = "point_end";
    game->refresh_ui();
    EXPECT_TRUE(next->isEnabled());
    flags->next = true;
    game->refresh_ui();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->text(), QStringLiteral("EN ATTENTE…"));
    sim().phase = "prep";
    game->net.reset();
}

TEST_F(MatchScreenLayout, ATapButtonFiresOnceOnTouchDown) {
    open_match();
    int fired = 0;
    MenuButton* b = screen().tap_button(screen().page(), QStringLiteral("ESSAI"), QRectF(150, 300, 150, 40),
                                        [&] { ++fired; });
    b->show();
    b->raise();
    Finger finger(b);
    finger.down(centre(b));
    EXPECT_EQ(fired, 1); // at touch-down, not one step later
    EXPECT_TRUE(b->property("native_touch_ms").isValid());
    // The mouse press the platform makes from that touch is swallowed.
    QMouseEvent emulated(QEvent::MouseButtonPress, QPointF(centre(b)), QPointF(b->mapToGlobal(centre(b))),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, touch_screen());
    QCoreApplication::sendEvent(b, &emulated);
    finger.up(centre(b));
    pump();
    EXPECT_EQ(fired, 1);
    // A real mouse press fires it; a disabled button ignores touches.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, centre(b));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, centre(b));
    EXPECT_EQ(fired, 2);
    b->setEnabled(false);
    Finger(b).tap(centre(b));
    pump();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace velkora::test
