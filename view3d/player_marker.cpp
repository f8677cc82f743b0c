/*
 * Draws a slot's glyph in its colour over a dark disc: a circle, triangle, square, diamond or
 * cross for slots 0 to 4. The painter's state is saved first and restored at the end, so the
 * caller's pen and brush survive.
 */
#include "view3d/player_marker.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace velkora {

const std::array<std::string, 5> PlayerMarker::COLORS = {"54e6cf", "f1d585", "91c4ff", "c4b2ef", "ecb4cb"};

namespace {
// The colour constants carry no "#", which QColor needs to read hexadecimal digits.
QColor color_of(const std::string& hex) {
    return QColor(QString::fromStdString("#" + hex));
}
} // namespace

void PlayerMarker::draw(QPainter& painter, const QPointF& c, int slot, double r) {
    const int s = slot_of(slot);
    const QColor colour = color_of(COLORS[std::size_t(s)]);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_of(BACKING));
    painter.drawEllipse(c, r + 2, r + 2);
    QPen edge(colour, 1.1);
    edge.setJoinStyle(Qt::MiterJoin);
    if (s == 0) {
        painter.setBrush(colour);
        painter.drawEllipse(c, r, r);
        QPolygonF circle;
        // Point 40 repeats the angle of point 0, which closes the outline.
        for (int i = 0; i <= 40; ++i) {
            const double a = 2 * M_PI * i / 40.0;
            circle << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(edge);
        painter.drawPolyline(circle);
    } else if (s <= 3) {
        // The outlines are built around the origin and then moved to the centre. The diamond
        // reaches one pixel further up and down than r.
        QPolygonF poly;
        if (s == 1)
            poly << QPointF(0, -r) << QPointF(r, r) << QPointF(-r, r);
        else if (s == 2)
            poly << QPointF(-r, -r) << QPointF(r, -r) << QPointF(r, r) << QPointF(-r, r);
        else
            poly << QPointF(0, -r - 1) << QPointF(r, 0) << QPointF(0, r + 1) << QPointF(-r, 0);
        poly.translate(c);
        painter.setBrush(colour);
        painter.drawPolygon(poly);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(edge);
        painter.drawPolygon(poly);
    } else {
        // Flat caps end each arm exactly at r; the cross has no fill or edge.
        QPen stroke(colour, 3.3);
        stroke.setCapStyle(Qt::FlatCap);
        painter.setPen(stroke);
        painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    }
    painter.restore();
}

} // namespace velkora
