#pragma once
// Synthetic fingers for widget tests: touches sent through Qt's test functions with a touch
// screen device, at points given in a widget's own pixels.
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "shell/match/touch_match_screen.h"
#include "shell_fixture.h"

namespace velkora::test {

inline QPointingDevice* touch_screen() {
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// One finger (touch id 0) on the window that holds `w`; positions are in `w`'s pixels.
class Finger {
public:
    explicit Finger(QWidget* w, int id = 0) : widget_(w), window_(w->window()), id_(id) {}
    void down(QPoint at, bool process = true) { send(at, Down, process); }
    void move(QPoint at, bool process = true) { send(at, Move, process); }
    void up(QPoint at, bool process = true) { send(at, Up, process); }
    void tap(QPoint at, bool process = true) {
        down(at, process);
        up(at, process);
    }

private:
    enum Kind { Down, Move, Up };
    void send(QPoint at, Kind kind, bool process) {
        const QPoint p = widget_->mapTo(window_, at);
        auto seq = QTest::touchEvent(window_, touch_screen(), false);
        if (kind == Down) seq.press(id_, p, window_);
        if (kind == Move) seq.move(id_, p, window_);
        if (kind == Up) seq.release(id_, p, window_);
        seq.commit(process);
    }
    QWidget* widget_;
    QWidget* window_;
    int id_;
};

inline QPoint centre(const QWidget* w) {
    return w->rect().center();
}

// A shown main object for input tests.
class InputTest : public ShellTest {
protected:
    Main& shown() {
        Main& g = make();
        g.window()->resize(450, 900);
        g.window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g.window()));
        g.canvas()->relayout();
        return g;
    }
};

// A quick match (race to 2) on the touch match screen in a 450 × 900 window.
class TouchMatchTest : public ShellTest {
protected:
    void open_match(bool counted) {
        make({"--qa=match"}, false);
        TouchMatchScreen::install(*game);
        game->start();
        game->window()->resize(450, 900);
        game->window()->show();
        game->match_format = 2;
        game->match_counted = counted;
        game->start_match(false);
        pump();
        frame(0.02);
    }
    Simulation& sim() { return *game->sim->simulation(); }
    TouchMatchScreen& screen() { return static_cast<TouchMatchScreen&>(*game->touch_ui); }
};

} // namespace velkora::test
