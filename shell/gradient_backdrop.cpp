/*
 * Paints the gradient from top to bottom over the widget's current height, so it follows a resize.
 */
#include "shell/gradient_backdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/qt/logical.h"

namespace velkora {

GradientBackdrop::GradientBackdrop(QWidget* parent, const QGradientStops& stops, double logical_radius)
    : QWidget(parent), stops_(stops), radius_(logical_radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void GradientBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, height());
    g.setStops(stops_);
    QPainterPath path;
    // The radius is kept in logical units and scaled at each paint, so the corners keep their
    // proportion when the interface scale changes.
    const double r = radius_ * Logical::factor_inside(this);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, g);
}

} // namespace velkora
