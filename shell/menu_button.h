#pragma once
// The kit's button: it acts on press, takes focus from mouse and keyboard, flashes for 0.14 s at
// every press and paints its style box per state (normal, hover, pressed, focus, disabled).
// A finger touch becomes one deferred activation, checked again before it fires; mouse events
// that the platform emulates from touches are ignored; inside a touch scroller the scroller
// decides what a touch does; the exclusive-layer gate blocks every input while it is closed.
#include <QColor>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/style_box.h"

class QMouseEvent;

namespace velkora {

class MenuButton : public QPushButton {
    Q_OBJECT
public:
    enum State { Normal, Hover, Pressed, Disabled, Focus, STATE_COUNT };
    static constexpr double FLASH_S = 0.14;

    explicit MenuButton(const QString& text, QWidget* parent = nullptr);

    void set_box(State s, const StyleBox& box);
    const StyleBox& box(State s) const { return boxes_[s]; }
    bool has_box(State s) const { return has_[s]; }
    void set_font_color(State s, const QColor& c);
    QColor font_color(State s) const { return colors_[s]; }
    // The thin light line along the top edge of the raised menu look.
    void set_shine(bool on);
    bool shine() const { return shine_; }
    double feedback() const;

    // Starts a touch activation: flashes now and commits one idle step later.
    void activate_touch();
    // The deferred half: presses the button when it may still be pressed.
    void commit_touch();
    bool touch_pending() const { return touch_pending_; }

    // A mouse event made by the platform from a touch.
    static bool emulated(const QMouseEvent* e);

signals:
    void activated();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    QSize sizeHint() const override;

private:
    void flash();
    bool inside_scroller() const;

    StyleBox boxes_[STATE_COUNT];
    bool has_[STATE_COUNT] = {};
    QColor colors_[STATE_COUNT];
    bool shine_ = false;
    QElapsedTimer flash_clock_;
    bool flashing_ = false;
    QTimer flash_timer_;
    bool touch_pending_ = false;
};

} // namespace velkora
