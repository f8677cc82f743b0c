/*
 * Turns a horizontal drag over the preview into rotation steps, sent as signals for others to
 * apply. Touch and mouse events enter through event, which first checks that input is allowed, and
 * both end in the same turn calculation. One gesture is followed at a time, by finger id or by the
 * mouse flag, and losing visibility, focus or the active state drops it.
 */
#include "screens/wardrobe_preview.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

#include "shell/input_gate.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
// Milliseconds on a monotonic timer that starts at the first call, so only differences between two
// readings have a meaning.
double process_ms() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return double(clock.nsecsElapsed()) / 1e6;
}
} // namespace

WardrobePreview::WardrobePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WardrobePreview"));
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    setMouseTracking(false);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) forget();
    });
}

WardrobePreview::~WardrobePreview() = default;

// The view becomes a child that fills this widget and lets mouse events through, so drags reach
// the preview. It is lowered to stay behind the other children.
void WardrobePreview::set_view(QWidget* v) {
    view_ = v;
    if (!v) return;
    v->setParent(this);
    v->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    v->setGeometry(rect());
    v->lower();
    v->show();
}

void WardrobePreview::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (view_) view_->setGeometry(rect());
}

void WardrobePreview::showEvent(QShowEvent* e) {
    forget();
    QWidget::showEvent(e);
}

void WardrobePreview::hideEvent(QHideEvent* e) {
    forget();
    QWidget::hideEvent(e);
}

// Ends the gesture without a signal. It is needed wherever the matching release may never arrive,
// for instance when the widget is hidden during a drag.
void WardrobePreview::forget() {
    finger = -1;
    mouse_down = false;
}

double WardrobePreview::now() const {
    return clock ? clock() : process_ms();
}

// An unset input_allowed means no extra restriction; when set, it must also agree.
bool WardrobePreview::may_take() const {
    if (!isVisible() || InputGate::blocked(this)) return false;
    return !input_allowed || input_allowed();
}

// Sends the step since the last position, not the total. A drag across the full width is one turn:
// 100 pixels on a width of 400 give a quarter turn, about 1.57 radians. The minimum of 1 avoids
// dividing by zero.
void WardrobePreview::turn(double x) {
    const double angle = (x - previous_x) / std::max(1, width()) * 2.0 * M_PI;
    previous_x = x;
    emit turned(angle);
}

bool WardrobePreview::touch(QEvent* e) {
    auto* t = static_cast<QTouchEvent*>(e);
    for (const QEventPoint& p : t->points()) {
        const QPointF at = p.position();
        switch (p.state()) {
        case QEventPoint::Pressed:
            // Only the first finger that lands inside takes hold; others are ignored until it
            // lifts. It may then slide outside and still turn the view.
            if (finger < 0 && rect().contains(at.toPoint())) {
                finger = p.id();
                previous_x = at.x();
                last_touch = now();
                emit grabbed();
            }
            break;
        case QEventPoint::Released:
            if (p.id() == finger) {
                finger = -1;
                last_touch = now();
            }
            break;
        case QEventPoint::Updated:
            if (p.id() == finger) {
                last_touch = now();
                turn(at.x());
            }
            break;
        default:
            break;
        }
    }
    if (e->type() == QEvent::TouchCancel) finger = -1;
    // Qt sends the later updates of a touch only to a widget that accepted its beginning.
    e->accept();
    return true;
}

bool WardrobePreview::event(QEvent* e) {
    const auto type = e->type();
    const bool is_touch = type == QEvent::TouchBegin || type == QEvent::TouchUpdate ||
                          type == QEvent::TouchEnd || type == QEvent::TouchCancel;
    const bool is_mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                          type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (type == QEvent::WindowDeactivate || type == QEvent::FocusOut) forget();
    if (!is_touch && !is_mouse) return QWidget::event(e);
    // Checked on each event, so a drag stops as soon as input is blocked and does not resume by
    // itself afterwards. Ignoring the event lets the parent handle it.
    if (!may_take()) {
        forget();
        e->ignore();
        return false;
    }
    if (is_touch) return touch(e);

    auto* m = static_cast<QMouseEvent*>(e);
    const QPointF at = m->position();
    const bool inside = rect().contains(at.toPoint());
    // One gesture is not counted twice: the mouse events the system makes up from a touch.
    if (MenuButton::emulated(m) && now() - last_touch < TOUCH_GUARD_MS && (finger >= 0 || inside)) {
        e->accept();
        return true;
    }
    // Qt sends a double click in place of the second press, so without that case a quick second
    // grab would not start a drag.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        m->button() == Qt::LeftButton && inside && finger < 0) {
        mouse_down = true;
        previous_x = at.x();
        emit grabbed();
        e->accept();
        return true;
    }
    // The position is not tested, so a button released outside the preview still ends the drag.
    if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton && mouse_down) {
        mouse_down = false;
        e->accept();
        return true;
    }
    if (type == QEvent::MouseMove && mouse_down && finger < 0) {
        turn(at.x());
        e->accept();
        return true;
    }
    e->ignore();
    return false;
}

} // namespace velkora
