/*
 * Paints a gear picture from flat polygons and strokes at fixed coordinates. The widget's paint
 * event scales the painter and hands over to the static draw, which picks a routine by category
 * and id and reads no widget state, so it works on other painters too. Masks with a profile are
 * traced from the jaw and lens functions; the other pictures come from constants.
 */
#include "view3d/model_swatch.h"

#include <cmath>
#include <initializer_list>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "view3d/mask_profiles.h"

namespace velkora {

namespace {

const QColor INK(0x24, 0x77, 0xa5);
const QColor ACCENT(0xef, 0x8b, 0x46);
const QColor SCREEN(0x92, 0xd6, 0xef);

void polygon(QPainter& p, const QColor& color, const QPolygonF& points) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(points);
}

void polygon(QPainter& p, const QColor& color, std::initializer_list<QPointF> points) {
    polygon(p, color, QPolygonF(QList<QPointF>(points)));
}

void polyline(QPainter& p, const QColor& color, double width, std::initializer_list<QPointF> points) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

void line(QPainter& p, const QColor& color, double width, QPointF a, QPointF b) {
    polyline(p, color, width, {a, b});
}

void generic_mask(QPainter& p, const std::string& id) {
    polygon(p, INK, {{2, 6}, {34, 6}, {31, 25}, {23, 34}, {12, 34}, {4, 25}});
    polygon(p, SCREEN, QPolygonF(QRectF(6, 10, 24, id == "panorama" ? 9 : 6)));
    line(p, ACCENT, 3, {11, 25}, {25, 25});
}

void reference_mask(QPainter& p, const MaskProfile& m) {
    QPolygonF shell;
    // Out along the jaw at t = 0 and back along the lens at v = 1: the reversed second pass keeps
    // the 50 points in outline order.
    for (int i = 0; i <= 24; ++i) {
        const QVector3D q = MaskProfiles::jaw(m, i / 24.0, 0);
        // Model y 1.74 lands on pixel row 8, and a point 0.1 lower falls 15 pixels further down;
        // the subtraction turns upward y into downward pixels.
        shell << QPointF(18 + 140 * q.x(), 8 + 150 * (1.74 - q.y()));
    }
    for (int i = 24; i >= 0; --i) {
        const QVector3D q = MaskProfiles::lens(m, i / 24.0, 1);
        shell << QPointF(18 + 140 * q.x(), 8 + 150 * (1.74 - q.y()));
    }
    polygon(p, INK, shell);
    QPolygonF screen;
    for (int i = 0; i <= 16; ++i) {
        const QVector3D q = MaskProfiles::lens(m, i / 16.0, 0.12);
        // The smaller scales and the v range 0.12 to 0.88 draw the screen in from the shell's
        // outline.
        screen << QPointF(18 + 125 * q.x(), 8 + 145 * (1.74 - q.y()));
    }
    for (int i = 16; i >= 0; --i) {
        const QVector3D q = MaskProfiles::lens(m, i / 16.0, 0.88);
        screen << QPointF(18 + 125 * q.x(), 8 + 145 * (1.74 - q.y()));
    }
    polygon(p, SCREEN, screen);
    // Three to six strokes: 6 vents give 3 + 2 = 5, starting at x 10, 13, 16, 19 and 22.
    const int strokes = 3 + m.vents % 4;
    for (int i = 0; i < strokes; ++i)
        line(p, ACCENT, 1.1, {10.0 + 3 * i, 27}, {11.0 + 3 * i, 31});
}

void loader(QPainter& p, const std::string& id) {
    const double w = id == "compact" ? 24 : 30;
    QPolygonF oval;
    for (int k = 0; k < 32; ++k) {
        const double b = 2 * M_PI * k / 32;
        // The left end stays at x 2 for both widths; the right end is 26 for "compact" and 32
        // otherwise.
        oval << QPointF(2 + w / 2 + w / 2 * std::cos(b), 15 + 10 * std::sin(b));
    }
    polygon(p, INK, oval);
    polygon(p, INK, QPolygonF(QRectF(13, 22, 7, 11)));
    line(p, ACCENT, 2, {8, 17}, {w - 2, 17});
}

void marker(QPainter& p, const std::string& id) {
    if (id == "arc") {
        polyline(p, INK, 7, {{3, 13}, {10, 5}, {19, 5}, {26, 12}});
    } else if (id == "edge") {
        polygon(p, INK, {{2, 5}, {21, 5}, {25, 10}, {25, 14}, {2, 14}});
    } else if (id == "apex") {
        line(p, INK, 6, {3, 6}, {25, 6});
        line(p, ACCENT, 5, {4, 14}, {24, 14});
    } else if (id == "pulse") {
        polyline(p, INK, 7, {{3, 12}, {8, 6}, {17, 9}, {24, 6}});
    } else if (id == "scout") {
        polygon(p, INK, {{3, 5}, {17, 5}, {24, 13}, {3, 13}});
    } else {
        // An id not named above gets the plain bar; the strokes below are common to all markers.
        line(p, INK, 8, {4, 10}, {24, 10});
    }
    line(p, INK, 3, {22, 10}, {36, 10});
    line(p, INK, 7, {9, 12}, {7, 29});
    line(p, ACCENT, 5, {20, 12}, {20, 25});
}

} // namespace

ModelSwatch::ModelSwatch(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ModelSwatch::draw(QPainter& painter, const std::string& category, const std::string& variant) {
    // Saved and restored so that the caller's pen, brush and render hints survive the drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (category == "mask_model") {
        if (const auto profile = MaskProfiles::profile(variant))
            reference_mask(painter, *profile);
        else
            generic_mask(painter, variant);
    } else if (category == "loader_model") {
        loader(painter, variant);
    } else {
        marker(painter, variant);
    }
    painter.restore();
}

void ModelSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(scale, scale);
    draw(painter, category, variant);
}

} // namespace velkora
