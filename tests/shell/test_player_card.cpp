// The deck's player cards and their reorderer, driven by synthetic fingers on the match screen.
#include <QImage>
#include <QPainter>

#include "engine/simulation.h"
#include "platform/qt/capture.h"
#include "platform/qt/logical.h"
#include "shell/match/card_reorder.h"
#include "shell/match/player_card.h"
#include "shell/match/touch_match_screen.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

class DeckTest : public TouchMatchTest {
protected:
    void SetUp() override {
        TouchMatchTest::SetUp();
        open_match(false);
    }
    PlayerCard* card(int slot) { return dynamic_cast<PlayerCard*>(screen().card(slot)); }
    CardReorder& reorder() { return *game->card_reorder; }
    QWidget* win() { return game->window(); }
    // A point given in the cards' parent (logical pixels) as window pixels.
    QPoint at(QPointF logical) {
        QWidget* parent = card(0)->parentWidget();
        return parent->mapTo(win(), (logical * Logical::factor_inside(parent)).toPoint());
    }
    QPointF middle(int slot) { return Logical::rect(card(slot)).center(); }
    void go_live() {
        ASSERT_TRUE(game->issue("ready"));
        for (int i = 0; i < 80 && sim().phase != "live"; ++i)
            frame(0.1);
        ASSERT_EQ(sim().phase, "live");
    }
    // Puts `slot` in a fresh reload, a quarter of the way through.
    void start_reload(int slot) {
        SimPlayer& p = sim().players[slot];
        p.reload_total = 2.0;
        p.reload = 1.5;
        p.reload_serial += 1;
        p.reload_attempted = false;
        p.reload_result = "";
    }
    // With VELKORA_MATCH_CAPTURES set (a folder), a picture of the window for a look by eye.
    void snap(const char* name) {
        const char* dir = std::getenv("VELKORA_MATCH_CAPTURES");
        if (!dir) return;
        pump();
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // Drags the card of `slot` from its centre by `by` (logical) and lifts there.
    void drag(int slot, QPointF by) {
        Finger f(win());
        const QPointF from = middle(slot);
        f.down(at(from));
        f.move(at(from + by));
        f.up(at(from + by));
        pump();
    }
};

TEST_F(DeckTest, ReloadHoldSendsOneAttemptOnceHeldLongEnough) {
    go_live();
    Simulation& s = sim();
    int me = 0;
    while (me < 4 && !s.players[me].alive)
        ++me;
    SimPlayer& p = s.players[me];
    PlayerCard* c = card(me);
    ASSERT_NE(c, nullptr);
    start_reload(me);
    Finger f(c);
    if (std::getenv("VELKORA_MATCH_CAPTURES")) {
        // The window, the ammo plate on every card and the last pod on another.
        s.rules.billes_comptees = true;
        const int other = (me + 1) % 5;
        s.players[other].pods = 0;
        s.players[other].ammo = 24;
        snap("deck-reload");
        s.rules.billes_comptees = false;
    }
    // Too short: nothing goes out.
    f.down(centre(c));
    EXPECT_EQ(game->selected, me);
    EXPECT_EQ(c->reload_hold(), 0.0);
    EXPECT_EQ(c->reload_pointer(), 0);
    c->frame(0.05);
    c->frame(0.05);
    f.up(centre(c));
    EXPECT_EQ(c->reload_hold(), -1.0);
    EXPECT_FALSE(p.reload_attempted);
    // Held for the whole time: one attempt, judged by the simulation, and the hold is over.
    f.down(centre(c));
    c->frame(0.06);
    EXPECT_FALSE(p.reload_attempted);
    c->frame(0.06);
    EXPECT_TRUE(p.reload_attempted);
    EXPECT_FALSE(std::string(p.reload_result.c_str()).empty());
    EXPECT_EQ(c->reload_hold(), -1.0);
    f.up(centre(c));
    // A second hold within the same reload does not start.
    f.down(centre(c));
    EXPECT_EQ(c->reload_hold(), -1.0);
    f.up(centre(c));
    // A new reload during a hold ends it without an attempt.
    start_reload(me);
    f.down(centre(c));
    ASSERT_EQ(c->reload_hold(), 0.0);
    p.reload_serial += 1;
    c->frame(0.2);
    EXPECT_EQ(c->reload_hold(), -1.0);
    EXPECT_FALSE(p.reload_attempted);
    f.up(centre(c));
    // Sliding off the card ends the hold; a real mouse holds like a finger, its emulation does not.
    f.down(centre(c));
    f.move(QPoint(c->width() + 20, c->height() / 2));
    EXPECT_EQ(c->reload_hold(), -1.0);
    f.up(QPoint(c->width() + 20, c->height() / 2));
    QTest::mousePress(c, Qt::LeftButton, {}, centre(c));
    EXPECT_EQ(c->reload_pointer(), PlayerCard::MOUSE);
    QTest::mouseRelease(c, Qt::LeftButton, {}, centre(c));
    EXPECT_EQ(c->reload_hold(), -1.0);
    // Outside a reload nothing holds.
    p.reload = 0;
    f.down(centre(c));
    EXPECT_EQ(c->reload_hold(), -1.0);
    f.up(centre(c));
}

TEST_F(DeckTest, SlopAndDragPastTheEnd) {
    Simulation& s = sim();
    ASSERT_EQ(s.phase, "prep");
    const std::vector<int> before = s.start_order;
    const int first = before[0];
    // 5 px only selects.
    Finger f(win());
    const QPointF from = middle(first);
    f.down(at(from));
    EXPECT_TRUE(reorder().tracking());
    f.move(at(from + QPointF(5, 0)));
    EXPECT_FALSE(reorder().dragging());
    f.up(at(from + QPointF(5, 0)));
    EXPECT_EQ(game->selected, first);
    EXPECT_EQ(s.start_order, before);
    EXPECT_FALSE(reorder().tracking());
    // 6 px drags; far past the last card it stops on the last home, and lands on the last seat.
    const QPointF last_home = Logical::rect(card(before[4])).topLeft();
    f.down(at(from));
    f.move(at(from + QPointF(6, 0)));
    EXPECT_TRUE(reorder().dragging());
    f.move(at(from + QPointF(600, 0)));
    snap("deck-drag");
    EXPECT_NEAR(Logical::rect(card(first)).x(), last_home.x(), 0.01);
    EXPECT_EQ(reorder().target(), 4);
    frame(0.02); // the deck's layout leaves the dragged card alone; the others glide
    EXPECT_NEAR(Logical::rect(card(first)).x(), last_home.x(), 0.01);
    f.move(at(from + QPointF(4 * 86 + 30, 0)));
    f.up(at(from + QPointF(4 * 86 + 30, 0)));
    pump();
    std::vector<int> expected(before.begin() + 1, before.end());
    expected.push_back(first);
    EXPECT_EQ(s.start_order, expected);
    EXPECT_EQ(game->strategy_current["seats"], nlohmann::json(expected));
    EXPECT_EQ(game->selected, first);
    frame(0.02);
    EXPECT_NEAR(Logical::rect(card(first)).x(), last_home.x(), 0.01);
    EXPECT_FALSE(reorder().dragging());
    // A real mouse drags the same way: the new last card back to the first seat.
    PlayerCard* moved = card(first);
    const QPoint press = centre(moved);
    const QPoint start = moved->mapToGlobal(press);
    QTest::mousePress(moved, Qt::LeftButton, {}, press);
    QTest::mouseMove(moved, press - QPoint(3, 0));
    EXPECT_FALSE(reorder().dragging());
    QTest::mouseMove(moved, press - QPoint(4 * 86 + 20, 0));
    EXPECT_TRUE(reorder().dragging());
    // The card has followed the pointer: the release point in its own pixels moved with it.
    const QPoint target = moved->mapFromGlobal(start - QPoint(4 * 86 + 20, 0));
    QTest::mouseRelease(moved, Qt::LeftButton, {}, target);
    pump();
    EXPECT_EQ(s.start_order, before);
}

TEST_F(DeckTest, ReleaseOutsideTheStripRestoresTheOrder) {
    Simulation& s = sim();
    const std::vector<int> before = s.start_order;
    const int mid = before[2];
    const QRectF first = Logical::rect(card(before[0])), last = Logical::rect(card(before[4]));
    const QPointF from = middle(mid);
    struct Case {
        const char* name;
        QPointF release;
        bool taken;
    };
    const Case cases[] = {
        {"left", QPointF(first.left() - 48 - 4, from.y()), false},
        {"right", QPointF(last.right() + 48 + 4, from.y()), false},
        {"above", QPointF(from.x() + 86, first.top() - 72 - 4), false},
        {"below", QPointF(from.x() + 86, first.bottom() + 72 + 4), false},
        {"inside the right margin", QPointF(last.right() + 40, from.y()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> order = s.start_order;
        const QPointF start = middle(order[2]);
        drag(order[2], c.release - start);
        EXPECT_FALSE(reorder().tracking());
        if (c.taken) {
            EXPECT_NE(s.start_order, order);
            EXPECT_EQ(s.start_order[4], order[2]);
        } else {
            EXPECT_EQ(s.start_order, order);
            frame(0.02);
            for (int r = 0; r < 5; ++r)
                EXPECT_NEAR(Logical::rect(card(order[r])).x(), 12 + 86 * r, 0.01) << r;
        }
    }
}

TEST_F(DeckTest, DeadCardStaysAndSecondFingerIsIgnored) {
    Simulation& s = sim();
    const std::vector<int> before = s.start_order;
    const int dead = before[1];
    s.players[dead].alive = false;
    // The eliminated player's card does not move.
    Finger f(win());
    f.down(at(middle(dead)));
    EXPECT_FALSE(reorder().tracking());
    f.move(at(middle(dead) + QPointF(100, 0)));
    EXPECT_FALSE(reorder().dragging());
    f.up(at(middle(dead) + QPointF(100, 0)));
    EXPECT_EQ(s.start_order, before);
    // Another card goes past it.
    drag(before[0], QPointF(2 * 86, 0));
    EXPECT_EQ(s.start_order, (std::vector<int>{before[1], before[2], before[0], before[3], before[4]}));
    // A second finger on another card while one is pressed does nothing.
    const std::vector<int> order = s.start_order;
    Finger one(win(), 0), two(win(), 1);
    one.down(at(middle(order[3])));
    two.down(at(middle(order[4])));
    EXPECT_EQ(game->selected, order[3]);
    EXPECT_EQ(reorder().source(), order[3]);
    two.move(at(middle(order[4]) - QPointF(200, 0)));
    EXPECT_FALSE(reorder().dragging());
    two.up(at(middle(order[4]) - QPointF(200, 0)));
    one.up(at(middle(order[3])));
    EXPECT_EQ(s.start_order, order);
    // A press whose context changes (another plan) is dropped at the next frame.
    one.down(at(middle(order[3])));
    one.move(at(middle(order[3]) + QPointF(40, 0)));
    ASSERT_TRUE(reorder().dragging());
    game->strategy_index = (game->strategy_index + 1) % 3;
    frame(0.02);
    EXPECT_FALSE(reorder().tracking());
    one.up(at(middle(order[3]) + QPointF(40, 0)));
    EXPECT_EQ(s.start_order, order);
}

TEST_F(DeckTest, EliminatedCardDrawsTheSameSplashEveryTime) {
    Simulation& s = sim();
    PlayerCard* c = card(3);
    const QImage alive = c->grab().toImage();
    s.players[3].alive = false;
    const QImage once = c->grab().toImage();
    const QImage again = c->grab().toImage();
    EXPECT_NE(once, alive);
    EXPECT_EQ(once, again);
    // With counted paint on, living players get the ammunition plate, eliminated ones do not.
    s.rules.billes_comptees = true;
    EXPECT_EQ(c->grab().toImage(), once);
    s.players[3].alive = true;
    EXPECT_NE(c->grab().toImage(), alive);
    s.rules.billes_comptees = false;
    EXPECT_EQ(c->grab().toImage(), alive);
    // Another slot throws its paint differently.
    QImage a(80, 80, QImage::Format_ARGB32_Premultiplied), b = a;
    a.fill(Qt::black);
    b.fill(Qt::black);
    {
        QPainter pa(&a), pb(&b);
        PlayerCard::paint_splash(pa, QRectF(0, 0, 80, 80), 3);
        PlayerCard::paint_splash(pb, QRectF(0, 0, 80, 80), 4);
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(PlayerCard::first_word({{"nom", "Ana Lima"}}), QStringLiteral("Ana"));
}

} // namespace
} // namespace velkora::test
