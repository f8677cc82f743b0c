#pragma once
// Kinds of pointer events: touches, mouse buttons and motion, and all of them with the wheel
// (what a cover or a shade that stops every pointer event takes).
#include <QEvent>

namespace velkora {

inline bool is_touch_event(QEvent::Type t) {
    return t == QEvent::TouchBegin || t == QEvent::TouchUpdate || t == QEvent::TouchEnd ||
           t == QEvent::TouchCancel;
}

inline bool is_mouse_event(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
}

inline bool is_pointer_event(QEvent::Type t) {
    return is_touch_event(t) || is_mouse_event(t) || t == QEvent::Wheel;
}

} // namespace velkora
