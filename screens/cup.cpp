/*
 * Paints the cup as vector shapes on a square grid, so it can be redrawn sharply at another size.
 * The widget stores just a rank; paintEvent() centres the square and hands that rank to the static
 * draw(), which needs no widget and can serve another painter. draw() derives its face, edge and
 * highlight tones from metal() and works from back to front, later shapes covering parts of
 * earlier ones.
 */
#include "screens/cup.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace velkora {

Cup::Cup(QWidget* parent, int rank) : QWidget(parent), rank_(rank) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void Cup::set_rank(int rank) {
    rank_ = rank;
    update();
}

QColor Cup::metal(int rank) {
    if (rank <= 1) return QColor(0xf3, 0xc6, 0x4f);
    if (rank == 2) return QColor(0xc0, 0xd5, 0xe4);
    return QColor(0xce, 0x89, 0x56);
}

void Cup::draw(QPainter& p, int rank, double scale) {
    const QColor face = metal(rank);
    const QColor edge = face.darker(150);
    const QColor light = face.lighter(125);
    // Saved here and restored at the end, so the caller gets its pen, brush and scale back.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    QPen outline(edge);
    outline.setWidthF(3);
    outline.setJoinStyle(Qt::RoundJoin);

    // The handles behind the bowl.
    QPen handle(edge);
    handle.setWidthF(8);
    handle.setCapStyle(Qt::RoundCap);
    p.setPen(handle);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 90 to
    // 270 is the left half, -90 to 90 the right.
    p.drawArc(QRectF(10, 22, 34, 38), 90 * 16, 180 * 16);
    p.drawArc(QRectF(76, 22, 34, 38), -90 * 16, 180 * 16);
    handle.setColor(face);
    handle.setWidthF(4);
    p.setPen(handle);
    p.drawArc(QRectF(10, 22, 34, 38), 90 * 16, 180 * 16);
    p.drawArc(QRectF(76, 22, 34, 38), -90 * 16, 180 * 16);

    // The bowl.
    QPainterPath bowl;
    bowl.moveTo(26, 14);
    bowl.lineTo(94, 14);
    bowl.cubicTo(94, 52, 80, 72, 60, 76);
    bowl.cubicTo(40, 72, 26, 52, 26, 14);
    bowl.closeSubpath();
    p.setPen(outline);
    p.setBrush(face);
    p.drawPath(bowl);
    // A highlight along its left side.
    QPainterPath shine;
    shine.moveTo(34, 20);
    shine.cubicTo(35, 44, 42, 60, 52, 68);
    QPen glow(light);
    glow.setWidthF(5);
    glow.setCapStyle(Qt::RoundCap);
    p.setPen(glow);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shine);

    // Stem and foot.
    p.setPen(outline);
    p.setBrush(face);
    p.drawRect(QRectF(53, 75, 14, 16));
    p.drawRoundedRect(QRectF(38, 90, 44, 10), 3, 3);
    p.drawRoundedRect(QRectF(30, 99, 60, 13), 4, 4);

    // The star on the bowl.
    QPolygonF star;
    const QPointF c(60, 40);
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 13.0 : 5.5;
        // Ten points 36° apart, starting straight up because y grows downwards: i = 0 gives (60,
        // 27).
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    QPen star_pen(edge);
    star_pen.setWidthF(1.5);
    star_pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(star_pen);
    p.setBrush(QColor(0xff, 0xfb, 0xe8));
    p.drawPolygon(star);
    p.restore();
}

void Cup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A 240 x 180 widget gives a scale of 1.5 and margins of 30 on the left and right.
    const double scale = std::min(width(), height()) / SIZE;
    p.translate((width() - SIZE * scale) / 2, (height() - SIZE * scale) / 2);
    draw(p, rank_, scale);
}

} // namespace velkora
