/*
 * Scrolls a content widget vertically by finger drag, glide or wheel, and turns a touch that stays
 * in place into a button press. An event filter on the application passes touches inside this
 * widget to touch_event, which follows one finger from press to release; release then decides
 * whether it was a tap, and on_frame carries on the remaining velocity. Positions and offsets are
 * in logical pixels, and finger_ is -1 while no gesture runs. last_touch_ is negative when the
 * latest touch was not taken here, which decides whether emulated mouse events are swallowed.
 * cancel_gesture resets this state when the input gate closes, focus is lost or the widget is
 * shown or hidden.
 */
#include "shell/touch_scroller.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "platform/qt/pointer_events.h"
#include "shell/input_gate.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
bool takes_pointer(const QWidget* w) {
    return w->isVisible() && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
}
bool contains_global(const QWidget* w, const QPointF& global) {
    return QRectF(w->rect()).contains(w->mapFromGlobal(global));
}
// Text fields, sliders and spin boxes need the touch for themselves. Another widget can ask for
// the same treatment by setting touch_scroll_passthrough.
bool native_control(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || w->property("touch_scroll_passthrough").toBool();
}
} // namespace

TouchScroller::TouchScroller(QWidget* parent, FrameDriver* frames, std::function<QWidget*()> modal)
    : QWidget(parent), frames_(frames), modal_(std::move(modal)) {
    setObjectName(QStringLiteral("TouchScroller"));
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("TouchScrollContent"));
    content_->setAttribute(Qt::WA_AcceptTouchEvents, true);
    if (frames_) connect(frames_, &FrameDriver::frame, this, &TouchScroller::on_frame);
    if (QCoreApplication::instance()) {
        // A filter on the application sees events before the child widget they are meant for, so a
        // button inside the content cannot swallow the start of a drag.
        QCoreApplication::instance()->installEventFilter(this);
        // A lost focus of the application or of the window ends the gesture.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s != Qt::ApplicationActive) cancel_gesture();
        });
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            const QWidget* top = window();
            // A null focus window is ignored here; losing the application's active state is
            // handled by the connection above. Focus moving to a different window ends the
            // gesture.
            if (focus && top && top->windowHandle() && focus != top->windowHandle()) cancel_gesture();
        });
    }
    place_content();
}

TouchScroller::~TouchScroller() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void TouchScroller::set_content_size(const QSizeF& size) {
    // The new size has to be stored first, because set_scroll clamps against it. Shrinking the
    // content can thus pull the offset back.
    content_size_ = size;
    set_scroll(scroll_);
    place_content();
}

double TouchScroller::max_scroll() const {
    const double visible = Logical::rect(this).height();
    // Content of 1000 in a view of 600 can scroll by 400; content shorter than the view gives 0,
    // so it stays at the top.
    return std::max(0.0, content_size_.height() - visible);
}

void TouchScroller::set_scroll(double offset) {
    scroll_ = std::clamp(offset, 0.0, max_scroll());
    place_content();
}

void TouchScroller::place_content() {
    // A content width of zero or less means the width of the view.
    const double w = content_size_.width() > 0 ? content_size_.width() : Logical::rect(this).width();
    Logical::place(content_, QRectF(0, -scroll_, w, content_size_.height()));
}

void TouchScroller::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A taller view lowers the limit: with content of 1000, growing from 600 to 800 moves an
    // offset of 400 back to 200.
    scroll_ = std::clamp(scroll_, 0.0, max_scroll());
    place_content();
}

double TouchScroller::now_ms() const {
    // Without a frame driver the time stays at 0. Dragging still works thanks to the minimum step
    // in touch_event, but there is no glide, since on_frame is not connected.
    return frames_ ? frames_->now() * 1000.0 : 0.0;
}

QPointF TouchScroller::to_local(const QPointF& global) const {
    const double f = Logical::factor_inside(this);
    // Divides widget pixels by the scale, so at a factor of 2 a point 90 pixels down is 45 in
    // logical units. A factor that is not positive counts as 1 to avoid dividing by zero.
    return mapFromGlobal(global) / (f > 0 ? f : 1.0);
}

QPointF TouchScroller::to_global(const QPointF& local) const {
    return mapToGlobal(local * Logical::factor_inside(this));
}

// Searches depth first and from the last child to the first, because later siblings are drawn on
// top. An inner button is found before the button that contains it, and an invisible widget rules
// out its whole subtree.
QAbstractButton* TouchScroller::hit_button(QWidget* node, const QPointF& global) {
    if (!node || !node->isVisible()) return nullptr;
    const auto children = node->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (QAbstractButton* b = hit_button(*it, global)) return b;
    }
    auto* b = qobject_cast<QAbstractButton*>(node);
    if (b && b->isEnabled() && takes_pointer(b) && contains_global(b, global)) return b;
    return nullptr;
}

bool TouchScroller::hit_native_control(QWidget* node, const QPointF& global) {
    if (!node || !takes_pointer(node)) return false;
    if (contains_global(node, global) && native_control(node)) return true;
    // A scroll area's bars are range controls too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(node)) {
        for (QWidget* bar : {static_cast<QWidget*>(area->verticalScrollBar()),
                             static_cast<QWidget*>(area->horizontalScrollBar())}) {
            if (bar && takes_pointer(bar) && contains_global(bar, global)) return true;
        }
    }
    const auto children = node->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : children) {
        if (hit_native_control(c, global)) return true;
    }
    return false;
}

void TouchScroller::cancel_gesture() {
    // Emitted for a drag cut short too, so that a scroll_started is matched by a scroll_ended.
    if (dragging_) emit scroll_ended();
    finger_ = -1;
    dragging_ = false;
    velocity_ = 0;
    tap_target_ = nullptr;
    last_touch_ = -1000;
}

// Runs from a timer after the touch, so the conditions are tested again: by then the button may be
// deleted, disabled or hidden, or input may be blocked. Focus is given to buttons that accept it
// by click, as a mouse press would do.
void TouchScroller::activate_button(QPointer<QAbstractButton> button) {
    if (InputGate::blocked(this)) {
        cancel_gesture();
        return;
    }
    if (!button || !button->isEnabled() || !button->isVisible()) return;
    if (button->focusPolicy() & Qt::ClickFocus) button->setFocus(Qt::OtherFocusReason);
    button->click();
}

// Replays the tap as a left press and release on the widget under the point, or on the window if
// no child is there. The handler of the press may delete widgets, so the scroller, window and
// target are held weakly and checked before the release.
void TouchScroller::native_tap(const QPointF& point) {
    if (!isVisible() || InputGate::blocked(this)) return;
    QPointer<QWidget> top = window();
    if (!top) return;
    const QPointF global = to_global(point);
    QPointer<QWidget> target = top->childAt(top->mapFromGlobal(global).toPoint());
    if (!target) target = top;
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QPointer<TouchScroller> self(this);
    QApplication::sendEvent(target, &press);
    // The press may have changed the page: check again before the release.
    if (!self || !top || !target) return;
    QMouseEvent up(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(target, &up);
}

bool TouchScroller::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    const bool touch = is_touch_event(t), mouse = is_mouse_event(t);
    if (!touch && !mouse) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w))) return false;
    // Input blocked in the middle of a drag ends it here. Returning false leaves the event to its
    // normal receiver.
    if (InputGate::blocked(this) || !isVisible()) {
        cancel_gesture();
        return false;
    }
    if (mouse) {
        // Mouse events that the platform derives from a touch already handled here are swallowed,
        // since they could press the button a second time. After a touch left to a native control
        // last_touch_ is -1000, and they pass through.
        if (MenuButton::emulated(static_cast<QMouseEvent*>(event)) && last_touch_ >= 0) {
            event->accept();
            return true;
        }
        return false;
    }
    return touch_event(static_cast<QTouchEvent*>(event));
}

bool TouchScroller::touch_event(QTouchEvent* e) {
    const double now = now_ms();
    if (finger_ < 0) {
        if (e->type() == QEvent::TouchCancel) return false;
        const QEventPoint* down = nullptr;
        for (const QEventPoint& p : e->points()) {
            if (p.state() == QEventPoint::State::Pressed) {
                down = &p;
                break;
            }
        }
        if (!down) return false;
        const QPointF global = down->globalPosition();
        const QPointF local = to_local(global);
        // Content scrolled out of view still has a position outside this rectangle, so such a
        // touch is refused even though its widget is a descendant.
        if (!QRectF(QPointF(0, 0), Logical::rect(this).size()).contains(local)) {
            last_touch_ = -1000;
            return false;
        }
        if (hit_native_control(this, global)) {
            last_touch_ = -1000;
            return false;
        }
        QWidget* open = modal_ ? modal_() : nullptr;
        // While a modal is open, the scroller works if it is the modal itself or lies within it;
        // otherwise the touch is left alone.
        if (open && open != this && !open->isAncestorOf(this)) {
            last_touch_ = -1000;
            return false;
        }
        // Must be read before velocity_ is cleared below. The press stops the glide, and with
        // consume_inertia_tap set it does nothing more: no tap target is recorded.
        const bool gliding = std::fabs(velocity_) > GLIDE_MIN;
        finger_ = down->id();
        origin_ = local;
        start_scroll_ = scroll_;
        last_y_ = local.y();
        last_time_ = now;
        tap_target_ =
            (property("consume_inertia_tap").toBool() && gliding) ? nullptr : hit_button(this, global);
        velocity_ = 0;
        dragging_ = false;
        last_touch_ = now;
        e->accept();
        return true;
    }
    const QEventPoint* mine = nullptr;
    for (const QEventPoint& p : e->points()) {
        if (p.id() == finger_) mine = &p;
    }
    if (e->type() == QEvent::TouchCancel) {
        // A cancel event may not carry the tracked finger; the starting point then stands in for
        // its position.
        release(mine ? mine->globalPosition() : to_global(origin_), true);
        e->accept();
        return true;
    }
    if (!mine) return false;
    if (mine->state() == QEventPoint::State::Released || e->type() == QEvent::TouchEnd) {
        release(mine->globalPosition(), false);
        e->accept();
        return true;
    }
    if (mine->state() != QEventPoint::State::Updated) {
        e->accept();
        return true;
    }
    last_touch_ = now;
    const QPointF pos = to_local(mine->globalPosition());
    // Once the finger has moved beyond TAP_SLOP the gesture remains a drag. The target is dropped,
    // so moving back to the start does not make it a tap again.
    if (!dragging_ && QLineF(pos, origin_).length() > TAP_SLOP) {
        dragging_ = true;
        tap_target_ = nullptr;
        emit scroll_started();
    }
    if (dragging_) {
        // Measured from the start of the gesture and not from the previous event, so rounding
        // errors do not add up. With a start offset of 100, a press at y 300 and the finger now at
        // 260, the offset is 140.
        set_scroll(std::round(start_scroll_ + origin_.y() - pos.y()));
        // The floor of 16 ms keeps events that arrive close together from giving huge speeds: 8
        // pixels in 4 ms count as 8 / 0.016 = 500 per second, not 2000.
        const double dt = std::max(0.016, (now - last_time_) / 1000.0);
        velocity_ = std::clamp((last_y_ - pos.y()) / dt, -SPEED_MAX, SPEED_MAX);
        last_y_ = pos.y();
        last_time_ = now;
    }
    e->accept();
    return true;
}

void TouchScroller::release(const QPointF& global, bool cancelled) {
    last_touch_ = now_ms();
    finger_ = -1;
    const QPointF pos = to_local(global);
    // The offset must also be unchanged, so content that was scrolled from elsewhere during the
    // touch does not receive a tap meant for its old position.
    const bool tap = !dragging_ && !cancelled && QLineF(pos, origin_).length() <= TAP_SLOP &&
                     scroll_ == start_scroll_ && tap_target_;
    if (dragging_) emit scroll_ended();
    dragging_ = false;
    if (tap) {
        QAbstractButton* target = tap_target_;
        const bool direct = target->property("direct_touch_tap").toBool();
        bool over = hit_button(this, global) == target;
        // A direct_touch_tap button also accepts a release slightly outside its edges. The margin
        // is scaled to widget pixels because the comparison uses the button's own rectangle.
        if (!over && direct) {
            const double m = DIRECT_TAP_MARGIN * Logical::factor_inside(this);
            over = QRectF(target->rect()).adjusted(-m, -m, m, m).contains(target->mapFromGlobal(global));
        }
        if (over) {
            if (auto* kit = qobject_cast<MenuButton*>(target)) {
                kit->activate_touch();
            } else if (direct) {
                QPointer<QAbstractButton> weak(target);
                // The zero timer lets the current touch event finish before the click runs, and
                // the weak pointer covers a button deleted in between.
                QTimer::singleShot(0, this, [this, weak] { activate_button(weak); });
            } else {
                QTimer::singleShot(0, this, [this, pos] { native_tap(pos); });
            }
        }
    }
    tap_target_ = nullptr;
    // A normal release keeps the velocity, which on_frame then uses for the glide.
    if (cancelled) velocity_ = 0;
}

void TouchScroller::on_frame(double dt) {
    // Written as !(dt > 0) so that a NaN step is rejected as well as zero and negative ones.
    if (finger_ >= 0 || std::fabs(velocity_) <= GLIDE_MIN || !(dt > 0)) return;
    set_scroll(scroll_ + std::trunc(velocity_ * dt));
    // The exponent makes the slowdown independent of the frame rate: two steps of 1/120 s reduce
    // the speed as much as one of 1/60 s.
    velocity_ *= std::pow(GLIDE_DECAY, dt * 60.0);
}

void TouchScroller::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    cancel_gesture();
}

void TouchScroller::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    cancel_gesture();
}

void TouchScroller::wheelEvent(QWheelEvent* e) {
    if (InputGate::blocked(this)) {
        e->accept();
        return;
    }
    // Qt reports 120 units per wheel notch, positive when turned away from the user, hence the
    // subtraction below. A purely horizontal movement gives 0 and is ignored, so a parent widget
    // can handle it.
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) {
        e->ignore();
        return;
    }
    set_scroll(scroll_ - notches * WHEEL_STEP);
    e->accept();
}

} // namespace velkora
