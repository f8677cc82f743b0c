/*
 * Computes obstacle footprints from layout JSON, in a local frame centred on the obstacle. The
 * point test turns a field point into that frame and checks it against the outline, so the outline
 * itself never needs rotating. Unusable numbers fall back to defaults, 1 m for width and depth and
 * 0 for position and angle, which lets incomplete entries still give a shape. New obstacles take
 * their size from the table of defaults and are snapped before being clamped to the field.
 */
#include "engine/layout_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/layout_store.h"

namespace velkora {

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr int ROUND_POINTS = 48;

// The fallback covers a missing key, a value that is not a number and a non-finite one, so NaN
// cannot reach the geometry.
double number(const nlohmann::json& m, const char* key, double fallback) {
    if (!m.is_object()) return fallback;
    const auto it = m.find(key);
    if (it == m.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
}

std::string type_of(const nlohmann::json& m) {
    if (!m.is_object()) return "";
    const auto it = m.find("type");
    return it != m.end() && it->is_string() ? it->get<std::string>() : "";
}

double sign(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double len2 = ab.length_squared();
    // The projection is clamped to the segment's ends; a zero-length segment uses t = 0 and gives
    // the distance to a.
    const double t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, 0.0, 1.0) : 0.0;
    return p.distance_to(a + ab * t);
}

// Even-odd crossing test, exact on the concave corners of the cross.
bool within(Vec2 p, const std::vector<Vec2>& poly) {
    bool in = false;
    const std::size_t n = poly.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        // The first comparison picks edges that straddle p's height. It also rules out horizontal
        // edges, so the division by b.y - a.y never meets zero.
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}
} // namespace

// The order matters: dims() falls back to entry 2, the box.
const std::vector<LayoutShapes::Dims> LayoutShapes::DIMS = {
    {"dorito", 2.1, 1.7, 2.1}, {"snake", 0.65, 6.0, 0.65}, {"box", 2.6, 1.4, 1.4},   {"cylindre", 1.2, 1.2, 1.7},
    {"cake", 1.5, 1.5, 0.65},  {"temple", 1.7, 1.5, 1.9},  {"cross", 3.1, 3.1, 1.1}, {"wing", 1.8, 1.2, 1.5},
};

const LayoutShapes::Dims& LayoutShapes::dims(const std::string& type) {
    for (const Dims& d : DIMS)
        if (type == d.type) return d;
    return DIMS[2];
}

std::vector<Vec2> LayoutShapes::polygon(const nlohmann::json& m) {
    const std::string type = type_of(m);
    const double w = number(m, "w", 1.0), d = number(m, "d", 1.0);
    std::vector<Vec2> out;
    if (type == "dorito") {
        // The tip points to negative local y: at 2.1 x 1.7 the base lies at y = 0.85 and the tip
        // at (0, -0.85).
        out = {{-w / 2, d / 2}, {w / 2, d / 2}, {0, -d / 2}};
    } else if (type == "cross") {
        static const Vec2 unit[12] = {{-0.5, -0.19}, {-0.19, -0.19}, {-0.19, -0.5}, {0.19, -0.5},
                                      {0.19, -0.19}, {0.5, -0.19},   {0.5, 0.19},   {0.19, 0.19},
                                      {0.19, 0.5},   {-0.19, 0.5},   {-0.19, 0.19}, {-0.5, 0.19}};
        out.reserve(12);
        for (const Vec2& u : unit)
            out.push_back({u.x * w, u.y * d});
    } else if (type == "snake") {
        // A circle is cut in two and its halves pushed apart along the longer side. For 0.65 x
        // 6.0, r is 0.325 and shift 2.675, so the ends reach 3.0 from the centre.
        const double r = std::min(w, d) / 2, shift = std::abs(d - w) / 2;
        const bool along_y = d >= w;
        out.reserve(ROUND_POINTS);
        for (int i = 0; i < ROUND_POINTS; ++i) {
            const double t = 2 * PI * i / ROUND_POINTS;
            Vec2 q(r * std::cos(t), r * std::sin(t));
            // The points on the other axis (sin or cos exactly zero in theory) stay in place.
            if (along_y && i % (ROUND_POINTS / 2) != 0) q.y += shift * sign(q.y);
            if (!along_y && (i - ROUND_POINTS / 4) % (ROUND_POINTS / 2) != 0) q.x += shift * sign(q.x);
            out.push_back(q);
        }
    } else if (type == "cake" || type == "cylindre") {
        out.reserve(ROUND_POINTS);
        // The corners lie on the ellipse and the edges cut just inside it, by about 1.3 mm for a
        // 1.2 m circle.
        for (int i = 0; i < ROUND_POINTS; ++i) {
            const double t = 2 * PI * i / ROUND_POINTS;
            out.push_back({w / 2 * std::cos(t), d / 2 * std::sin(t)});
        }
    } else {
        // Box, temple, wing and unknown types all use the plain rectangle.
        out = {{-w / 2, -d / 2}, {w / 2, -d / 2}, {w / 2, d / 2}, {-w / 2, d / 2}};
    }
    return out;
}

bool LayoutShapes::inside(Vec2 p, const nlohmann::json& m, double margin) {
    const double a = number(m, "angle", 0.0) * PI / 180.0;
    const Vec2 rel = p - Vec2(number(m, "x", 0.0), number(m, "y", 0.0));
    const double c = std::cos(a), s = std::sin(a);
    // Rotation by minus the angle: at 90 degrees, an offset of (0, 1) becomes local (1, 0).
    const Vec2 local(rel.x * c + rel.y * s, -rel.x * s + rel.y * c);
    const std::vector<Vec2> poly = polygon(m);
    if (within(local, poly)) return true;
    if (margin <= 0) return false;
    // Starting j at the last corner includes the closing edge. The distance to the outline rounds
    // off the margin at corners.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if (segment_distance(local, poly[j], poly[i]) <= margin) return true;
    return false;
}

Vec2 LayoutShapes::bounded(Vec2 p, const nlohmann::json& m) {
    const double a = number(m, "angle", 0.0) * PI / 180.0;
    const double w = number(m, "w", 1.0), d = number(m, "d", 1.0);
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    // Half extents of the turned box: 0.65 x 6.0 at 90 degrees gives hx = 3.0 and hy = 0.325.
    const double hx = (c * w + s * d) / 2, hy = (s * w + c * d) / 2;
    // max before min: an obstacle wider than the field stays centred on its low bound.
    return {std::min(std::max(p.x, hx + EDGE), field::WIDTH - hx - EDGE),
            std::min(std::max(p.y, hy + EDGE), field::LENGTH - hy - EDGE)};
}

Vec2 LayoutShapes::snap(Vec2 p) {
    return {std::round(p.x * 100.0) / 100.0, std::round(p.y * 100.0) / 100.0};
}

nlohmann::json LayoutShapes::obstacle(const std::string& kind, Vec2 p) {
    const Dims& size = dims(kind);
    const Vec2 q = snap(p);
    // Clamping follows snapping, so a centre at the border can leave the 0.01 m grid: a 2.1 m wide
    // dorito stops at x = 1.05001. The unturned size is enough because the angle is 0. std::clamp
    // needs its low bound not to exceed the high one, so the field must have room for every
    // default size.
    const double x = std::clamp(q.x, size.w / 2 + EDGE, field::WIDTH - size.w / 2 - EDGE);
    const double y = std::clamp(q.y, size.d / 2 + EDGE, field::LENGTH - size.d / 2 - EDGE);
    return {{"id", "preview"}, {"type", kind}, {"x", x},           {"y", y},
            {"w", size.w},     {"d", size.d},  {"h", size.h},      {"angle", 0.0}};
}

} // namespace velkora
