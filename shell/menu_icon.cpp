/*
 * Paints the menu's glyphs with plain QPainter calls, with no image files involved. A paint event
 * turns the widget's shorter side into a scale and hands it to the static draw, which picks a
 * branch by the kind string and works in fixed grid coordinates. The helpers set the painter's pen
 * and brush and leave them set, so a shape comes out stroked or filled according to whichever mode
 * was chosen last.
 */
#include "shell/menu_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace velkora {

const QColor MenuIcon::DEFAULT_INK = QColor(0xff, 0xf4, 0xd1);

namespace {
// Switches the painter to outlines. Clearing the brush matters after fill(), since a closed shape
// such as a disc would otherwise be filled as well. The width is in grid units and grows with the
// painter's scale: 3 at scale 2 paints 6 wide.
void stroke(QPainter& p, const QColor& ink, double width) {
    QPen pen(ink);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}
void fill(QPainter& p, const QColor& ink) {
    // Without a pen the shape keeps its exact geometry; an outline would widen it by half the pen
    // width on every side.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
}
void disc(QPainter& p, QPointF c, double r) {
    p.drawEllipse(c, r, r);
}
// An arc of a circle around `c` between two angles in degrees (0 = +x, counter-clockwise, y up
// as Qt's arcs take them).
void arc(QPainter& p, QPointF c, double r, double start_deg, double span_deg) {
    QPainterPath path;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // The path has to start on the circle: arcTo joins the current point to the arc with a
    // straight line, which would otherwise run in from (0, 0).
    path.arcMoveTo(box, start_deg);
    path.arcTo(box, start_deg, span_deg);
    p.drawPath(path);
}
QPolygonF poly(std::initializer_list<QPointF> pts) {
    return QPolygonF(QList<QPointF>(pts));
}
// Sets its own modes, so calls can follow each other in any order, and leaves the painter
// stroking. For "team" the shoulders around (20, 29) with radius 10 run from x 10 to 30 and peak
// at y 19, just below the head, which ends at y 18.
void figure(QPainter& p, const QColor& ink, QPointF head, double head_r, QPointF shoulders, double r,
            double width) {
    fill(p, ink);
    disc(p, head, head_r);
    stroke(p, ink, width);
    arc(p, shoulders, r, 0, 180); // the upper half
}
} // namespace

MenuIcon::MenuIcon(QWidget* parent, const QString& kind, const QColor& ink)
    : QWidget(parent), kind_(kind), ink_(ink) {
    // Lets a press pass to the widget underneath, so an icon placed on a button does not swallow
    // its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void MenuIcon::set_kind(const QString& kind) {
    kind_ = kind;
    update();
}

void MenuIcon::set_ink(const QColor& ink) {
    ink_ = ink;
    update();
}

void MenuIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A 60 x 80 widget gets scale 1.5, so the drawing covers the upper 60 x 60 and is not centred.
    draw(p, kind_, ink_, std::min(width(), height()) / 40.0);
}

void MenuIcon::draw(QPainter& p, const QString& kind, const QColor& ink, double scale) {
    // A widget without area gives scale 0 and has nothing to paint. Leaving before save() keeps
    // save and restore paired.
    if (scale <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    const QPointF mid(20, 20);
    if (kind == QLatin1String("settings")) {
        stroke(p, ink, 5);
        // Eight teeth, 45 degrees apart. For i = 2 the direction is (0, 1), so the line runs from
        // (20, 31) to (20, 36); the inner end lies on the ring of radius 11 and merges with it.
        for (int i = 0; i < 8; ++i) {
            const double a = i * std::numbers::pi / 4;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(mid + d * 11, mid + d * 16);
        }
        disc(p, mid, 11);
        stroke(p, ink, 3);
        disc(p, mid, 4);
    } else if (kind == QLatin1String("quit")) {
        stroke(p, ink, 3);
        p.drawPolyline(poly({{22, 7}, {8, 7}, {8, 33}, {22, 33}}));
        p.drawLine(QPointF(19, 20), QPointF(35, 20));
        p.drawPolyline(poly({{29, 14}, {35, 20}, {29, 26}}));
    } else if (kind == QLatin1String("team")) {
        figure(p, ink, {20, 12}, 6, {20, 29}, 10, 5);
    } else if (kind == QLatin1String("friends")) {
        figure(p, ink, {20, 12}, 6, {20, 29}, 10, 5);
        figure(p, ink, {6, 14}, 4, {6, 28}, 6, 3);
        figure(p, ink, {34, 14}, 4, {34, 28}, 6, 3);
    } else if (kind == QLatin1String("kit")) {
        fill(p, ink);
        p.drawPolygon(poly({{12, 7},
                            {17, 10},
                            {23, 10},
                            {28, 7},
                            {38, 15},
                            {31, 22},
                            {28, 19},
                            {28, 34},
                            {12, 34},
                            {12, 19},
                            {9, 22},
                            {2, 15}}));
    } else if (kind == QLatin1String("shop")) {
        stroke(p, ink, 3);
        p.drawRect(QRectF(7, 18, 26, 18));
        arc(p, {20, 17}, 7, 0, 180);
        p.drawLine(QPointF(20, 23), QPointF(20, 30));
        p.drawLine(QPointF(16, 27), QPointF(24, 27));
    } else if (kind == QLatin1String("cup")) {
        fill(p, ink);
        p.drawPolygon(poly({{10, 6}, {30, 6}, {27, 22}, {20, 28}, {13, 22}}));
        stroke(p, ink, 3);
        arc(p, {10, 13}, 6, 90, 180);  // the left half
        arc(p, {30, 13}, 6, -90, 180); // the right half
        stroke(p, ink, 4);
        p.drawLine(QPointF(20, 26), QPointF(20, 34));
        p.drawLine(QPointF(11, 35), QPointF(29, 35));
    } else if (kind == QLatin1String("play")) {
        fill(p, ink);
        p.drawPolygon(poly({{12, 6}, {34, 20}, {12, 34}}));
    } else if (kind == QLatin1String("terrain")) {
        stroke(p, ink, 3);
        p.drawRect(QRectF(4, 6, 32, 28));
        stroke(p, ink, 2);
        p.drawLine(QPointF(20, 6), QPointF(20, 34));
        fill(p, ink);
        disc(p, {12, 15}, 3);
        disc(p, {29, 25}, 3);
    } else if (kind == QLatin1String("coin")) {
        fill(p, ink);
        disc(p, mid, 16);
        // The mark has a fixed brown of its own, because strokes in the ink would vanish on a disc
        // filled with that same ink.
        const QColor mark(0x78, 0x57, 0x24);
        stroke(p, mark, 2);
        disc(p, mid, 11);
        stroke(p, mark, 3);
        p.drawLine(QPointF(20, 13), QPointF(20, 27));
    }
    p.restore();
}

} // namespace velkora
