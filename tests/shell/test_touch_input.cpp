#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/input_gate.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"
#include "touch_fixture.h"

namespace velkora::test {
namespace {

void send_emulated(QWidget* w, QEvent::Type type) {
    const QPointF at = centre(w);
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier,
                  touch_screen());
    QApplication::sendEvent(w, &e);
}

class KitButtonTouch : public InputTest {
protected:
    MenuButton* counting_button(Main& g, QWidget* parent, QRectF rect = QRectF(40, 40, 300, 70)) {
        return g.button(parent, "GO", rect, [this] { ++calls; });
    }
    int calls = 0;
};

TEST_F(KitButtonTouch, MouseActsOnPressAndEmulatedMouseIsIgnored) {
    Main& g = shown();
    MenuButton* b = counting_button(g, g.scene_ui);
    QTest::mousePress(b, Qt::LeftButton, {}, centre(b));
    EXPECT_EQ(calls, 1);
    QTest::mouseRelease(b, Qt::LeftButton, {}, centre(b));
    EXPECT_EQ(calls, 1);
    send_emulated(b, QEvent::MouseButtonPress);
    send_emulated(b, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(KitButtonTouch, FingerActivatesOneIdleStepLaterAndOnceForADoubleTouch) {
    Main& g = shown();
    MenuButton* b = counting_button(g, g.scene_ui);
    Finger f(b);
    f.down(centre(b), false);
    EXPECT_TRUE(b->touch_pending());
    EXPECT_GT(b->feedback(), 0.0); // the flash starts with the touch
    EXPECT_EQ(calls, 0);
    f.up(centre(b), false);
    f.down(centre(b), false); // a second touch within the same idle step
    f.up(centre(b), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(b->touch_pending());
    f.tap(centre(b));
    EXPECT_EQ(calls, 2);
}

TEST_F(KitButtonTouch, DisabledOrHiddenBeforeTheCommitDoesNotFire) {
    Main& g = shown();
    MenuButton* b = counting_button(g, g.scene_ui);
    Finger f(b);
    f.down(centre(b), false);
    b->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_GT(b->feedback(), 0.0);
    f.up(centre(b));
    b->setEnabled(true);
    f.down(centre(b), false);
    b->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(KitButtonTouch, ExclusiveLayerBlocksEverythingOutsideIt) {
    Main& g = shown();
    MenuButton* page_button = counting_button(g, g.scene_ui);
    // A blocker that lets events through where it draws nothing: the gate still blocks.
    auto* blocker = new QWidget();
    blocker->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    blocker->setProperty("back_dismissible", false);
    g.canvas()->add_layer(blocker, 120, InputGate::GROUP);
    EXPECT_TRUE(InputGate::blocked(page_button));
    Finger(page_button).tap(centre(page_button));
    QTest::mouseClick(page_button, Qt::LeftButton, {}, centre(page_button));
    QTest::keyClick(page_button, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    // A button of the layer itself still works.
    auto* receipt = new QWidget();
    g.canvas()->add_layer(receipt, 120, InputGate::GROUP); // equal number: the later one is on top
    EXPECT_EQ(InputGate::top(page_button), receipt);
    MenuButton* inside = counting_button(g, receipt);
    EXPECT_FALSE(InputGate::blocked(inside));
    EXPECT_FALSE(InputGate::blocked(receipt));
    Finger(inside).tap(centre(inside));
    EXPECT_EQ(calls, 1);
    g.canvas()->free_layer(receipt);
    g.canvas()->free_layer(blocker);
    EXPECT_EQ(InputGate::top(page_button), nullptr);
    Finger(page_button).tap(centre(page_button));
    EXPECT_EQ(calls, 2);
}

class Scroller : public InputTest {
protected:
    void build() {
        Main& g = shown();
        scroller = g.touch_scroller(g.scene_ui, QRectF(0, 100, 450, 600));
        scroller->set_content_size(QSizeF(450, 2400));
        for (int i = 0; i < 20; ++i) {
            buttons.push_back(g.button(scroller->content(), QString::number(i),
                                       QRectF(20, 20 + 100 * i, 300, 96),
                                       [this, i] { pressed.push_back(i); }));
        }
        frame(0); // the frame driver's first tick measures nothing
    }
    // A point of the scroller (its own pixels, scale 1 here).
    QPoint at(int x, int y) const { return QPoint(x, y); }
    void flick(Finger& f, int from_y, int step, int moves) {
        f.down(at(200, from_y));
        for (int k = 1; k <= moves; ++k) {
            frame(1.0 / 64); // no glide while the finger is down
            f.move(at(200, from_y - step * k));
        }
        f.up(at(200, from_y - step * moves));
    }
    TouchScroller* scroller = nullptr;
    std::vector<MenuButton*> buttons;
    std::vector<int> pressed;
};

TEST_F(Scroller, ShortTapPressesTheButtonUnderTheFinger) {
    build();
    Finger f(scroller);
    f.down(at(100, 60));
    EXPECT_EQ(scroller->finger(), 0);
    f.move(at(100, 70)); // 10 px: still a tap
    f.up(at(100, 70));
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_EQ(scroller->scroll(), 0.0);
    // 11 px starts a drag: the offset follows the finger and the tap is gone.
    f.down(at(100, 300));
    f.move(at(100, 289));
    EXPECT_TRUE(scroller->dragging());
    EXPECT_EQ(scroller->scroll(), 11.0);
    f.up(at(100, 289));
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_FALSE(scroller->dragging());
}

TEST_F(Scroller, ReleaseOverAnotherButtonDoesNothing) {
    build();
    Finger f(scroller);
    // Button 0 ends at y 116 of the content, button 1 starts at 120.
    f.down(at(100, 114));
    f.move(at(100, 122));
    f.up(at(100, 122));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(Scroller, FlickGlidesWithInertiaAndATapDuringTheGlidePresses) {
    build();
    Finger f(scroller);
    flick(f, 500, 40, 5);
    EXPECT_EQ(scroller->scroll(), 200.0);
    EXPECT_DOUBLE_EQ(scroller->velocity(), 1800.0); // 40 px in 16 ms, clamped
    // Frames of 1/64 s keep the fake clock exact: whole pixels of velocity x dt, and 0.88 per
    // sixtieth of a second.
    frame(1.0 / 64);
    EXPECT_EQ(scroller->scroll(), 228.0);
    const double v1 = 1800.0 * std::pow(0.88, 60.0 / 64);
    EXPECT_NEAR(scroller->velocity(), v1, 1e-9);
    frame(1.0 / 64);
    EXPECT_EQ(scroller->scroll(), 228.0 + std::trunc(v1 / 64));
    // A tap while it glides stops the glide and presses the button under the finger.
    const double before = scroller->scroll();
    f.tap(at(100, 300));
    const int expected = static_cast<int>((before + 300 - 20) / 100);
    EXPECT_EQ(pressed, std::vector<int>{expected});
    EXPECT_EQ(scroller->velocity(), 0.0);
    // Left alone, a glide fades below 8 px/s and stops.
    flick(f, 500, 20, 2);
    for (int i = 0; i < 200; ++i)
        frame(1.0 / 60);
    EXPECT_LE(std::fabs(scroller->velocity()), TouchScroller::GLIDE_MIN);
    const double rest = scroller->scroll();
    frame(1.0 / 60);
    EXPECT_EQ(scroller->scroll(), rest);
}

TEST_F(Scroller, ConsumeInertiaTapOnlyStopsTheGlide) {
    build();
    scroller->setProperty("consume_inertia_tap", true);
    Finger f(scroller);
    flick(f, 500, 40, 3);
    frame(1.0 / 60);
    f.tap(at(100, 300));
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(scroller->velocity(), 0.0);
    f.tap(at(100, 300)); // at rest a tap presses again
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(Scroller, TextFieldsKeepTheirTouchesAndModalsStopThePage) {
    build();
    auto* edit = new QLineEdit(scroller->content());
    Logical::place(edit, QRectF(20, 2300, 300, 60));
    edit->show();
    scroller->set_scroll(2000); // clamped to the end: 2400 - 600
    EXPECT_EQ(scroller->scroll(), 1800.0);
    Finger f(scroller);
    f.down(at(100, 530));
    EXPECT_EQ(scroller->finger(), -1);
    f.move(at(100, 300));
    f.up(at(100, 300));
    EXPECT_EQ(scroller->scroll(), 1800.0);
    // With a modal open, the page list neither scrolls nor presses.
    game->modal_base("M");
    const int before = static_cast<int>(pressed.size());
    f.down(at(100, 100));
    f.move(at(100, 20));
    f.up(at(100, 20));
    EXPECT_EQ(scroller->scroll(), 1800.0);
    EXPECT_EQ(static_cast<int>(pressed.size()), before);
}

TEST_F(Scroller, GateAndHidingCancelTheGesture) {
    build();
    Finger f(scroller);
    f.down(at(100, 400));
    f.move(at(100, 300));
    EXPECT_TRUE(scroller->dragging());
    auto* blocker = new QWidget();
    blocker->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    game->canvas()->add_layer(blocker, 120, InputGate::GROUP);
    f.move(at(100, 200));
    EXPECT_FALSE(scroller->dragging());
    EXPECT_EQ(scroller->finger(), -1);
    EXPECT_EQ(scroller->scroll(), 100.0);
    f.up(at(100, 200));
    f.tap(at(100, 60));
    EXPECT_TRUE(pressed.empty());
    game->canvas()->free_layer(blocker);
    f.down(at(100, 400));
    f.move(at(100, 300));
    scroller->hide();
    EXPECT_FALSE(scroller->dragging());
    EXPECT_EQ(scroller->finger(), -1);
}

} // namespace
} // namespace velkora::test
