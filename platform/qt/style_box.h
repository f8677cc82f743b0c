#pragma once
// A flat style box drawn in logical units: fill, per-side border widths, corner radius, inner
// margins and an optional drop shadow. Widgets paint it scaled by their logical factor.
#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace velkora {

struct StyleBox {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    QMarginsF border_width{1, 1, 1, 1}; // left, top, right, bottom
    double radius = 12;
    QMarginsF margins{16, 0, 16, 0}; // inner content margins
    QColor shadow = Qt::transparent;
    double shadow_size = 0;
    QPointF shadow_offset{0, 0};

    // Paints the box over `rect` (pixels) with `factor` pixels per logical unit.
    void paint(QPainter& p, const QRectF& rect, double factor) const;
};

} // namespace velkora
