/*
 * Paints a small top view of a layout in widget pixels: turf first, then obstacles, then player
 * dots. The setters store their data and ask for a repaint; paintEvent() reads it all again each
 * time. field_rect() fixes the one scale, in pixels per metre, from which every position is
 * derived.
 */
#include "shell/layout_thumbnail.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "engine/layout_store.h"
#include "platform/qt/logical.h"

namespace velkora {

namespace {
double number(const nlohmann::json& m, const char* key, double fallback) {
    if (!m.is_object() || !m.contains(key) || !m[key].is_number()) return fallback;
    const double v = m[key].get<double>();
    // A value that is not finite is treated like a missing one.
    return std::isfinite(v) ? v : fallback;
}

QColor type_colour(const std::string& type) {
    if (type == "snake") return QColor(0x2f, 0x8f, 0xd8);
    if (type == "dorito") return QColor(0xf2, 0x6b, 0x3a);
    if (type == "cake" || type == "cylindre") return QColor(0xf5, 0xc2, 0x3c);
    if (type == "temple") return QColor(0x9b, 0x5d, 0xe5);
    if (type == "cross" || type == "wing") return QColor(0xe8, 0x4a, 0x7a);
    // An unknown or missing type also ends here, matching the plain rectangle that shape() gives
    // it.
    return QColor(0xec, 0xf3, 0xf6); // box and bases
}

// The outline of one obstacle in its own frame (metres, centred), by type.
QPainterPath shape(const std::string& type, double w, double d) {
    QPainterPath p;
    const QRectF box(-w / 2, -d / 2, w, d);
    if (type == "dorito") {
        // A diamond whose corners touch the middle of each side of the box.
        p.moveTo(0, -d / 2);
        p.lineTo(w / 2, 0);
        p.lineTo(0, d / 2);
        p.lineTo(-w / 2, 0);
        p.closeSubpath();
    } else if (type == "cake" || type == "cylindre") {
        p.addEllipse(box);
    } else if (type == "snake") {
        // Half the shorter side rounds the ends completely.
        const double r = std::min(w, d) / 2;
        p.addRoundedRect(box, r, r);
    } else if (type == "temple") {
        p.moveTo(-w / 2, d / 2);
        // The edge at -d / 2 is half as wide as the opposite one.
        p.lineTo(-w / 4, -d / 2);
        p.lineTo(w / 4, -d / 2);
        p.lineTo(w / 2, d / 2);
        p.closeSubpath();
    } else if (type == "cross") {
        // Both bars are a third of the shorter side thick: 1.5 x 1.5 gives 0.5.
        const double t = std::min(w, d) / 3;
        p.addRect(QRectF(-w / 2, -t / 2, w, t));
        p.addRect(QRectF(-t / 2, -d / 2, t, d));
        // The default odd-even rule would leave a hole where the two bars cross.
        p.setFillRule(Qt::WindingFill);
    } else if (type == "wing") {
        p.moveTo(-w / 2, d / 2);
        p.lineTo(0, -d / 2);
        p.lineTo(w / 2, d / 2);
        // This point lies inside the far edge and cuts a notch, turning the triangle into an
        // arrowhead.
        p.lineTo(0, d / 6);
        p.closeSubpath();
    } else {
        p.addRect(box);
    }
    return p;
}
} // namespace

LayoutThumbnail::LayoutThumbnail(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void LayoutThumbnail::set_modules(const nlohmann::json& modules) {
    // Anything but an array becomes an empty list, so painting can loop without checking.
    modules_ = modules.is_array() ? modules : nlohmann::json::array();
    update();
}

void LayoutThumbnail::set_players(std::vector<Dot> players) {
    players_ = std::move(players);
    update();
}

QRectF LayoutThumbnail::field_rect() const {
    const double margin = 3 * Logical::factor_inside(this);
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // The tighter direction decides. At factor 1, a 183 x 180 widget leaves 177 x 174, and
    // min(4.92, 3.87) picks the height.
    const double k = std::min(area.width() / field::WIDTH, area.height() / field::LENGTH);
    const QSizeF size(field::WIDTH * k, field::LENGTH * k);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void LayoutThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF f = field_rect();
    // The margins can use up a very small widget, leaving no field to draw.
    if (f.width() <= 0) return;
    const double k = f.width() / field::WIDTH;
    const double lf = Logical::factor_inside(this);
    // Turf with mown stripes, the halfway line and the touch lines.
    QPainterPath turf;
    turf.addRoundedRect(f, 6 * lf, 6 * lf);
    p.fillPath(turf, QColor(0x3c, 0x9a, 0x52));
    p.save();
    // Clipping keeps the square stripes from showing outside the rounded corners.
    p.setClipPath(turf);
    // Nine stripes of 5 m, the even ones lighter.
    for (int i = 0; i < 9; i += 2)
        p.fillRect(QRectF(f.left(), f.top() + i * f.height() / 9, f.width(), f.height() / 9),
                   QColor(0x45, 0xa8, 0x5b));
    p.restore();
    QPen line(QColor(255, 255, 255, 150));
    // The line never gets thinner than one pixel, however small the factor.
    line.setWidthF(std::max(1.0, 1.2 * lf));
    p.setPen(line);
    p.drawLine(QPointF(f.left(), f.center().y()), QPointF(f.right(), f.center().y()));
    p.setBrush(Qt::NoBrush);
    p.drawPath(turf);
    // Obstacles, bases first so that bunkers draw over them.
    QPen edge(QColor(0x15, 0x2f, 0x43, 0x90));
    edge.setWidthF(std::max(0.8, 0.8 * lf));
    for (const nlohmann::json& m : modules_) {
        if (!m.is_object()) continue;
        const std::string type =
            m.contains("type") && m["type"].is_string() ? m["type"].get<std::string>() : "";
        // Bounds the drawn size between 0.2 m and the field's own width; the depth below is held
        // to its length.
        const double w = std::clamp(number(m, "w", 1.0), 0.2, 36.0);
        const double d = std::clamp(number(m, "d", 1.0), 0.2, 45.0);
        // A missing coordinate becomes -100, which the range test then rejects, so an obstacle
        // without a position is not drawn at the corner.
        const double x = number(m, "x", -100), y = number(m, "y", -100);
        // Centres up to 5 m outside the field are still accepted: 36 + 5 = 41 and 45 + 5 = 50.
        if (x < -5 || x > 41 || y < -5 || y > 50) continue;
        p.save();
        p.translate(f.left() + x * k, f.top() + y * k);
        p.rotate(number(m, "angle", 0.0));
        p.scale(k, k);
        QPen scaled = edge;
        // The painter is scaled by k, so the width is divided by it first: 0.8 pixels at k = 4 is
        // set as 0.2 and comes out as 0.8 again.
        scaled.setWidthF(edge.widthF() / k);
        p.setPen(scaled);
        // A base gets its own colour whatever its type says.
        p.setBrush(LayoutStore::is_base(m) ? QColor(0xff, 0xf4, 0xd1) : type_colour(type));
        p.drawPath(shape(type, w, d));
        p.restore();
    }
    // Players of a running point.
    for (const Dot& dot : players_) {
        // The painter is back in pixels here, so metres are converted by hand.
        const QPointF c(f.left() + dot.x * k, f.top() + dot.y * k);
        // Dots stay visible on small miniatures: k = 3.87 would give 2.1 pixels and is raised to
        // 2.5, while k = 10 gives 5.5.
        const double r = std::max(2.5, 0.55 * k);
        QColor fill = dot.team == 0 ? QColor(0x21, 0xb9, 0xab) : QColor(0xe3, 0x54, 0x69);
        // Grey replaces the team colour, but a selected player keeps the highlighted ring.
        if (!dot.alive) fill = QColor(0x6b, 0x7b, 0x84, 160);
        p.setPen(
            QPen(dot.selected ? QColor(0xff, 0xd0, 0x47) : QColor(0x10, 0x22, 0x30), dot.selected ? 2 : 1));
        p.setBrush(fill);
        p.drawEllipse(c, r, r);
    }
}

} // namespace velkora
