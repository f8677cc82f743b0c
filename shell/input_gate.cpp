/*
 * Decides whether input may reach a widget, by finding its canvas's top exclusive layer and
 * testing whether that layer is or holds the widget.
 */
#include "shell/input_gate.h"

#include <QWidget>

#include "platform/qt/canvas.h"

namespace velkora {

QWidget* InputGate::top(const QWidget* node) {
    const Canvas* canvas = Canvas::of(node);
    if (!canvas) return nullptr;
    return canvas->top_layer(QString::fromLatin1(GROUP));
}

bool InputGate::blocked(const QWidget* node) {
    const QWidget* layer = top(node);
    return layer && layer != node && !layer->isAncestorOf(node);
}

} // namespace velkora
