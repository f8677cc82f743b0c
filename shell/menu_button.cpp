/*
 * Draws a scaled, styled push button that acts on press and fades out a short flash as feedback.
 * Mouse and key presses go through QPushButton, while a direct touch is deferred by
 * activate_touch() and finished by commit_touch(); both routes meet at the pressed signal, which
 * flashes and emits activated. event() decides the route, so its order of checks keeps one touch
 * from also acting as a mouse click. Boxes and text colours are stored per state, and missing
 * boxes fall back to the Normal one.
 */
#include "shell/menu_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTouchEvent>
#include <algorithm>

#include "platform/qt/logical.h"
#include "platform/qt/pointer_events.h"
#include "shell/input_gate.h"
#include "shell/touch_scroller.h"

namespace velkora {

namespace {
bool is_key(QEvent::Type t) {
    return t == QEvent::KeyPress || t == QEvent::KeyRelease;
}
} // namespace

MenuButton::MenuButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, true);
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    for (QColor& c : colors_)
        c = QColor(0x21, 0x33, 0x3b);
    // Repaints about 60 times a second during a flash. The tick that finds the time used up stops
    // the timer and still repaints, which clears the last trace.
    flash_timer_.setInterval(16);
    connect(&flash_timer_, &QTimer::timeout, this, [this] {
        if (feedback() <= 0) {
            flashing_ = false;
            flash_timer_.stop();
        }
        update();
    });
    // Acts on press, not on release.
    connect(this, &QPushButton::pressed, this, [this] {
        flash();
        emit activated();
    });
}

void MenuButton::set_box(State s, const StyleBox& box) {
    boxes_[s] = box;
    has_[s] = true;
    update();
}

void MenuButton::set_font_color(State s, const QColor& c) {
    colors_[s] = c;
    update();
}

void MenuButton::set_shine(bool on) {
    shine_ = on;
    update();
}

double MenuButton::feedback() const {
    if (!flashing_) return 0.0;
    return std::max(0.0, FLASH_S - flash_clock_.elapsed() / 1000.0);
}

void MenuButton::flash() {
    flashing_ = true;
    flash_clock_.restart();
    flash_timer_.start();
    update();
}

// True for mouse events synthesized from another input, or reported by a touch screen device.
bool MenuButton::emulated(const QMouseEvent* e) {
    if (!e) return false;
    if (e->source() != Qt::MouseEventNotSynthesized) return true;
    const QInputDevice* d = e->device();
    return d && d->type() == QInputDevice::DeviceType::TouchScreen;
}

bool MenuButton::inside_scroller() const {
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const TouchScroller*>(p)) return true;
    }
    return false;
}

bool MenuButton::event(QEvent* e) {
    const QEvent::Type t = e->type();
    const bool touch = is_touch_event(t), mouse = is_mouse_event(t);
    if (!touch && !mouse && !is_key(t)) return QPushButton::event(e);
    // Blocked input is accepted rather than ignored, so it does not travel on to the parent
    // widget.
    if (InputGate::blocked(this)) {
        e->accept();
        return true;
    }
    if (property("native_touch_owned").toBool()) return QPushButton::event(e);
    if (mouse) {
        // The touch itself already activates the button; letting its emulated mouse press through
        // would activate it a second time.
        if (emulated(static_cast<QMouseEvent*>(e))) {
            e->accept();
            return true;
        }
        return QPushButton::event(e);
    }
    if (!touch) return QPushButton::event(e);
    e->accept();
    // Inside a touch scroller the scroller turns taps into activations.
    if (inside_scroller()) return true;
    // Only the start of a touch activates; its updates and end are consumed without effect.
    if (t == QEvent::TouchBegin && isEnabled()) activate_touch();
    return true;
}

// Flashes at once but leaves the action to the next turn of the event loop, outside the touch
// handler. touch_pending_ drops further touches until then, and passing this as context cancels
// the call if the button is destroyed first.
void MenuButton::activate_touch() {
    if (touch_pending_ || !isEnabled() || !isVisible() || InputGate::blocked(this)) return;
    touch_pending_ = true;
    flash();
    QTimer::singleShot(0, this, [this] { commit_touch(); });
}

void MenuButton::commit_touch() {
    // Cleared before the checks, so a refused commit does not block later touches.
    touch_pending_ = false;
    // The button may have been freed, disabled, hidden or covered since the touch.
    if (!isEnabled() || !isVisible() || InputGate::blocked(this)) return;
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::OtherFocusReason);
    // Emitted by hand because no real press took place; isDown() stays unchanged.
    emit pressed();
}

QSize MenuButton::sizeHint() const {
    return size();
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double f = Logical::factor_inside(this);
    State s = Normal;
    if (!isEnabled())
        s = has_[Disabled] ? Disabled : Normal;
    else if (isDown())
        s = Pressed;
    else if (underMouse())
        s = Hover;
    // A state without a box of its own is drawn with the Normal one.
    const StyleBox& b = has_[s] ? boxes_[s] : boxes_[Normal];
    const QRectF r(rect());
    b.paint(p, r, f);
    if (hasFocus() && has_[Focus]) boxes_[Focus].paint(p, r, f);
    if (shine_) {
        QPen pen(QColor(255, 255, 255, 64));
        pen.setWidthF(2 * f);
        p.setPen(pen);
        // In logical units the line keeps 18 from each side: a width of 414 gives 18 to 396. Below
        // a width of 36 the maximum stops the end from passing the start.
        const double x0 = 18 * f, x1 = std::max(18.0, r.width() / f - 18) * f;
        p.drawLine(QPointF(x0, 5 * f), QPointF(x1, 5 * f));
    }
    const QRectF text_rect = r.marginsRemoved(
        QMarginsF(b.margins.left() * f, b.margins.top() * f, b.margins.right() * f, b.margins.bottom() * f));
    p.setFont(font());
    p.setPen(colors_[isEnabled() ? (isDown() ? Pressed : (underMouse() ? Hover : Normal)) : Disabled]);
    p.drawText(text_rect, Qt::AlignCenter | Qt::TextWordWrap, text());
    const double fb = feedback();
    if (fb > 0) {
        StyleBox flash_box;
        // Opacity follows the time left: the fill starts at 255 * 0.08, cut to 20, and is 10 at
        // the halfway point, while the border fades from fully opaque.
        flash_box.fill = QColor(255, 255, 255, static_cast<int>(255 * 0.08 * fb / FLASH_S));
        QColor edge(0xff, 0xf1, 0xb9);
        edge.setAlphaF(fb / FLASH_S);
        flash_box.border = edge;
        flash_box.border_width = QMarginsF(2, 2, 2, 2);
        flash_box.radius = 12;
        flash_box.paint(p, r.adjusted(2 * f, 2 * f, -2 * f, -2 * f), f);
    }
}

} // namespace velkora
