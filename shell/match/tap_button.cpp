/*
 * Makes buttons act on touch-down through an event filter. make() builds and styles a button and
 * adopt() attaches the filter, which emits pressed at the start of a touch and swallows the rest
 * of it together with the mouse events emulated from it. Real mouse input passes through to the
 * button.
 */
#include "shell/match/tap_button.h"

#include <QDateTime>
#include <QMouseEvent>

#include "platform/qt/logical.h"
#include "shell/input_gate.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

MenuButton* TapButton::make(Main& game, QWidget* parent, const QString& text, const QRectF& rect,
                            std::function<void()> fn, bool primary) {
    MenuButton* b = game.button(parent, text, rect, std::move(fn), primary);
    Logical::set_font_size(b, 12);
    // Disabled: the same box, dimmed, with muted ink.
    StyleBox off = b->box(MenuButton::Normal);
    off.fill = off.fill.darker(170);
    off.border = off.border.darker(170);
    b->set_box(MenuButton::Disabled, off);
    b->set_font_color(MenuButton::Disabled, Main::MUTED);
    adopt(b);
    return b;
}

void TapButton::adopt(MenuButton* button) {
    // The property marks a button that already has its filter; a second one would emit pressed
    // twice for one touch. The filter is the button's child and is deleted with it.
    if (!button || button->property("native_touch_owned").toBool()) return;
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("native_touch_owned", true);
    button->installEventFilter(new TapButton(button));
}

bool TapButton::eventFilter(QObject* watched, QEvent* event) {
    auto* b = qobject_cast<MenuButton*>(watched);
    if (!b) return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
        event->accept();
        if (b->isEnabled() && b->isVisible() && !InputGate::blocked(b)) {
            // Stored before the signal, so code connected to pressed already finds the time of
            // this touch.
            b->setProperty("native_touch_ms", QDateTime::currentMSecsSinceEpoch());
            emit b->pressed();
        }
        return true;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        event->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (MenuButton::emulated(static_cast<QMouseEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace velkora
