/*
 * Stores a style box and paints it over the widget's whole rectangle, passing the logical factor
 * on with every paint.
 */
#include "shell/kit_panel.h"

#include <QPainter>

#include "platform/qt/logical.h"

namespace velkora {

KitPanel::KitPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
}

void KitPanel::set_box(const StyleBox& box) {
    box_ = box;
    update();
}

void KitPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    box_.paint(p, QRectF(rect()), Logical::factor_inside(this));
}

} // namespace velkora
