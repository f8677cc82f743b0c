/*
 * Paints the splashes in logical units, with one scale factor read at each paint so that the
 * drawing follows the widget's current size.
 */
#include "shell/paint_backdrop.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <numbers>

#include "platform/qt/logical.h"

namespace velkora {

PaintBackdrop::PaintBackdrop(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    Logical::place(this, QRectF(0, 0, 450, 900));
}

void PaintBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double f = Logical::factor_inside(this);
    p.scale(f, f);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.12));
    p.drawEllipse(QPointF(430, 100), 225, 225);
    p.drawEllipse(QPointF(-80, 760), 240, 240);
    for (int i = 0; i < 8; ++i) {
        // The modulo wraps x into 31 to 445 while y steps down by 89: i = 3 gives (442, 447), i =
        // 4 wraps to (164, 536).
        const QPointF c(31 + (137 * i) % 415, 180 + 89 * i);
        QPolygonF star;
        for (int k = 0; k < 20; ++k) {
            // Alternating radii over 20 vertices give ten points.
            const double r = k % 2 == 0 ? 19.0 : 9.0;
            const double a = k * 2 * std::numbers::pi / 20;
            star << c + QPointF(std::cos(a), std::sin(a)) * r;
        }
        p.drawPolygon(star);
    }
}

} // namespace velkora
