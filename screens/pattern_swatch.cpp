/*
 * Draws a colour chip, or a garment with a pattern, in a 56-unit square scaled to the target
 * rectangle. silhouette() and marks() return paths in those units; paint() fills the first with
 * the tint, draws the second clipped to it and strokes the edge last. set() stores the values and
 * asks for a repaint, in which paintEvent() hands them to the static paint().
 */
#include "screens/pattern_swatch.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velkora {

const QColor PatternSwatch::MARK(0xe2, 0xed, 0xf4);
const QColor PatternSwatch::OUTLINE(0x52, 0x72, 0x8b);
const QColor PatternSwatch::CHIP_BORDER(0xe5, 0xef, 0xf3);

namespace {

constexpr double BOX = 56;

template <std::size_t N> QPolygonF polygon(const QPointF (&pts)[N]) {
    QPolygonF poly;
    for (const QPointF& p : pts)
        poly << p;
    return poly;
}
const double CENTRES[] = {17, 30, 43};
const QPointF SPOTS[] = {{15, 15}, {36, 16}, {26, 29}, {18, 43}, {39, 43}};

// Any garment other than "jersey" gives trousers; the empty one does not get here, as paint()
// handles it before. Closing the path makes the outline stroke draw the side from the last point
// back to the first.
QPainterPath silhouette(const QString& garment) {
    QPainterPath path;
    if (garment == QLatin1String("jersey")) {
        const QPointF pts[] = {{15, 4},  {22, 8},  {34, 8},  {41, 4},  {53, 15}, {44, 25},
                               {40, 21}, {40, 53}, {16, 53}, {16, 21}, {12, 25}, {3, 15}};
        path.addPolygon(polygon(pts));
    } else {
        const QPointF pts[] = {{14, 4}, {42, 4}, {46, 53}, {32, 53}, {28, 27}, {24, 53}, {10, 53}};
        path.addPolygon(polygon(pts));
    }
    path.closeSubpath();
    return path;
}

// For a centre of 17 the upper edge goes from 14 at the sides to 25 in the middle, the lower edge
// from 20 to 31.
QPainterPath vee(double centre) {
    // A band 6 high at the sides whose middle (x 28) is lowered by 11.
    QPainterPath band;
    band.moveTo(0, centre - 3);
    band.lineTo(28, centre - 3 + 11);
    band.lineTo(BOX, centre - 3);
    band.lineTo(BOX, centre + 3);
    band.lineTo(28, centre + 3 + 11);
    band.lineTo(0, centre + 3);
    band.closeSubpath();
    return band;
}

// Some names share a shape, such as "dots" and "hex". "plain" or an unknown name gives an empty
// path, and paint() then leaves the garment in its tint alone.
QPainterPath marks(const QString& pattern) {
    QPainterPath m;
    if (pattern == QLatin1String("stripe")) {
        for (double c : CENTRES)
            m.addRect(QRectF(0, c - 3, BOX, 6));
    } else if (pattern == QLatin1String("chevron") || pattern == QLatin1String("tiger")) {
        for (double c : CENTRES)
            m.addPath(vee(c));
    } else if (pattern == QLatin1String("racing") || pattern == QLatin1String("grid")) {
        // Vertical bars 5 wide, centred on 18 and 34: 15.5 to 20.5 and 31.5 to 36.5.
        m.addRect(QRectF(18 - 2.5, 0, 5, BOX));
        m.addRect(QRectF(34 - 2.5, 0, 5, BOX));
        if (pattern == QLatin1String("grid"))
            for (double y : {18.0, 32.0, 46.0})
                m.addRect(QRectF(0, y - 1, BOX, 2));
    } else if (pattern == QLatin1String("camo")) {
        for (const QPointF& c : SPOTS)
            m.addEllipse(c, 7, 7);
    } else if (pattern == QLatin1String("dots") || pattern == QLatin1String("hex")) {
        for (const QPointF& c : SPOTS)
            m.addEllipse(c, 3, 3);
    } else if (pattern == QLatin1String("split")) {
        m.addRect(QRectF(28, 0, 28, BOX));
    } else if (pattern == QLatin1String("diagonal")) {
        const QPointF pts[] = {{3, 0}, {13, 0}, {53, BOX}, {43, BOX}};
        m.addPolygon(polygon(pts));
        m.closeSubpath();
    } else if (pattern == QLatin1String("lightning")) {
        const QPointF pts[] = {{39, 4}, {20, 28}, {31, 28}, {14, 53}, {44, 20}, {31, 20}};
        m.addPolygon(polygon(pts));
        m.closeSubpath();
    }
    // With the default odd-even rule, the places where the bars of "grid" cross would be left as
    // holes.
    m.setFillRule(Qt::WindingFill);
    return m;
}

} // namespace

PatternSwatch::PatternSwatch(QWidget* parent) : QWidget(parent) {
    // Clicks pass through to the widget beneath, so a swatch can lie on a button.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void PatternSwatch::set(const QColor& t, const QString& p, const QString& g) {
    tint = t;
    pattern = p;
    garment = g;
    update();
}

void PatternSwatch::paint(QPainter& p, const QRectF& rect, const QColor& tint, const QString& pattern,
                          const QString& garment) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (garment.isEmpty()) {
        p.setPen(QPen(CHIP_BORDER, 1));
        p.setBrush(tint);
        // A pen 1 wide is centred on its line; moving the edge in by 0.5 keeps the whole border
        // inside the rectangle.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.restore();
        return;
    }
    // The smaller side sets the scale, so the garment keeps its proportions. In 112 by 84, k is
    // 1.5 and the drawing, 84 wide, starts at x 14.
    const double k = std::min(rect.width(), rect.height()) / BOX;
    p.translate(rect.center() - QPointF(BOX / 2 * k, BOX / 2 * k));
    p.scale(k, k);
    const QPainterPath body = silhouette(garment);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawPath(body);
    const QPainterPath m = marks(pattern);
    if (!m.isEmpty()) {
        p.setClipPath(body);
        // "camo" uses a darker shade of the tint, 200 becoming 110 in a channel; the other
        // patterns use the fixed light colour.
        p.setBrush(pattern == QLatin1String("camo")
                       ? QColor::fromRgbF(tint.redF() * 0.55f, tint.greenF() * 0.55f, tint.blueF() * 0.55f)
                       : MARK);
        p.drawPath(m);
        // Lifted before the outline, or the outer half of its stroke would be cut off.
        p.setClipping(false);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(OUTLINE, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(body);
    p.restore();
}

void PatternSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), tint, pattern, garment);
}

} // namespace velkora
