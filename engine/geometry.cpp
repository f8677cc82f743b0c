/*
 * Turns obstacle records into shapes and answers where a segment first meets them.
 * Obstacle::refresh derives the turned bounds and flags the tests rely on; hit_in_frame rejects by
 * those bounds, moves the segment into the obstacle's frame and clips it against half-spaces, with
 * spheres added for the snake. Hits are fractions of the segment from 0 to 1, and -1 is a miss.
 * The ground tests work on the plan, whose y axis is z in space.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velkora {

namespace {
ShapeKind kind_of(const std::string& t) {
    if (t == "box") return ShapeKind::Box;
    if (t == "dorito") return ShapeKind::Dorito;
    if (t == "temple") return ShapeKind::Temple;
    if (t == "cylindre") return ShapeKind::Cylindre;
    if (t == "cake") return ShapeKind::Cake;
    if (t == "snake") return ShapeKind::Snake;
    if (t == "cross") return ShapeKind::Cross;
    if (t == "wing") return ShapeKind::Wing;
    if (t == "start") return ShapeKind::Start;
    // Any other name becomes Unknown, which the hit and ground tests treat as a plain box.
    return ShapeKind::Unknown;
}

// A missing, non-numeric or non-finite value gives the fallback, so no NaN or infinity enters the
// geometry from a file.
double num(const nlohmann::json& m, const char* key, double fallback) {
    auto it = m.find(key);
    if (it == m.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return std::isfinite(v) ? v : fallback;
}
} // namespace

bool Obstacle::base_id(const std::string& id) {
    return id.rfind("base-", 0) == 0 || id == "depart-qrov" || id == "depart-razuvizi";
}

// Must run after any change to id, type, angle or size, since the fields set here are not
// recomputed when they are read.
void Obstacle::refresh() {
    kind = kind_of(type);
    const double a = angle * std::numbers::pi / 180.0;
    cos_a = std::cos(a);
    sin_a = std::sin(a);
    const double c = std::fabs(cos_a), s = std::fabs(sin_a);
    // Half extents of the axis-aligned box around the turned rectangle: w = 4 and d = 2 at 90
    // degrees give half_x = 1 and half_y = 2.
    half_x = (c * w + s * d) / 2.0;
    half_y = (s * w + c * d) / 2.0;
    const bool base = is_base();
    low = h <= 0.85 && std::min(w, d) <= 1.6 && type != "start" && !base;
    const double longer = std::max(w, d), shorter = std::min(w, d);
    // Crawling cover is low and clearly elongated: 0.9 by 3.0 at height 0.8 qualifies, as 3.0 is
    // over both 1.8 and 1.62, but 1.5 by 2.0 does not, as 2.0 is under 2.7.
    crawl = low && longer >= 1.8 && longer >= 1.8 * shorter;
}

// Tolerates bad input: wrong or missing fields keep their defaults, and a value that is no object
// still gives a refreshed default obstacle.
Obstacle Obstacle::from_json(const nlohmann::json& m) {
    Obstacle o;
    if (!m.is_object()) {
        o.refresh();
        return o;
    }
    if (auto it = m.find("id"); it != m.end() && it->is_string()) o.id = it->get<std::string>();
    if (auto it = m.find("type"); it != m.end() && it->is_string()) o.type = it->get<std::string>();
    o.x = num(m, "x", 0);
    o.y = num(m, "y", 0);
    o.w = num(m, "w", 1);
    o.d = num(m, "d", 1);
    o.h = num(m, "h", 1);
    o.angle = num(m, "angle", 0);
    if (auto it = m.find("calls"); it != m.end() && it->is_object()) {
        // Set for any object under "calls", even one without usable texts, so readers must still
        // check the text itself.
        o.calls_map = true;
        for (int t = 0; t < 2; ++t) {
            auto c = it->find(t == 0 ? "0" : "1");
            if (c != it->end() && c->is_string()) o.calls[t] = c->get<std::string>();
        }
    }
    o.refresh();
    return o;
}

// Derived fields are left out, as from_json computes them again.
nlohmann::json Obstacle::to_json() const {
    nlohmann::json m = {{"id", id}, {"type", type}, {"x", x}, {"y", y},
                        {"w", w},   {"d", d},       {"h", h}, {"angle", angle}};
    if (calls_map) m["calls"] = {{"0", calls[0]}, {"1", calls[1]}};
    return m;
}

// Gives one obstacle per entry, bad ones included, so indexes match the input array.
std::vector<Obstacle> obstacles_from_json(const nlohmann::json& modules) {
    std::vector<Obstacle> out;
    if (!modules.is_array()) return out;
    out.reserve(modules.size());
    for (const auto& m : modules)
        out.push_back(Obstacle::from_json(m));
    return out;
}

// Height is untouched by the change of frame: obstacles turn only about the vertical, and their
// base is at 0.
Vec3 Geo::local_point(Vec3 p, const Obstacle& m) {
    const Vec2 uv = m.local({p.x, p.z});
    return {uv.x, p.y, uv.y};
}

namespace {
// One half-space, by its values at both ends, into the running entry and exit: false once the
// segment is out of it.
inline bool clip_step(double da, double db, double& enter, double& leave) {
    if (da < 0.0 && db < 0.0) return false;
    if (da >= 0.0 && db >= 0.0) return true;
    // The signs differ here, so the divisor is not zero. Values of -1 and 3 cross at 0.25, and as
    // the first is negative this is an entry.
    const double t = da / (da - db);
    if (da < 0.0)
        enter = std::max(enter, t);
    else
        leave = std::min(leave, t);
    return !(enter > leave);
}

inline bool clip_planes(Vec3 a, Vec3 b, const HalfSpace* planes, int count, double& enter, double& leave) {
    for (int i = 0; i < count; ++i) {
        const HalfSpace& q = planes[i];
        // Positive or zero means inside this half-space, so a point is in the shape when it passes
        // them all.
        const double da = q.a * a.x + q.b * a.y + q.c * a.z + q.e;
        const double db = q.a * b.x + q.b * b.y + q.c * b.z + q.e;
        if (!clip_step(da, db, enter, leave)) return false;
    }
    return true;
}

// The half-spaces of box(w, d, h) without their products by 1 and 0 (exact anyway, so the same
// values), top first.
inline bool clip_box_faces(Vec3 a, Vec3 b, double w, double d, double h, double& enter, double& leave) {
    const double hw = w / 2, hd = d / 2;
    const double va[6] = {-a.y + h, a.x + hw, -a.x + hw, a.z + hd, -a.z + hd, a.y};
    const double vb[6] = {-b.y + h, b.x + hw, -b.x + hw, b.z + hd, -b.z + hd, b.y};
    for (int i = 0; i < 6; ++i)
        if (!clip_step(va[i], vb[i], enter, leave)) return false;
    return true;
}
} // namespace

// A segment that starts inside gives 0, since the entry begins at 0 and only grows.
double Geo::clip(Vec3 a, Vec3 b, const HalfSpace* planes, int count) {
    double enter = 0.0, leave = 1.0;
    return clip_planes(a, b, planes, count, enter, leave) ? enter : -1.0;
}

// The box is centred on the origin in plan and stands on height 0. The array must have room for
// six planes.
int Geo::box_planes(double w, double d, double h, HalfSpace* out) {
    out[0] = {1, 0, 0, w / 2};
    out[1] = {-1, 0, 0, w / 2};
    out[2] = {0, 0, 1, d / 2};
    out[3] = {0, 0, -1, d / 2};
    out[4] = {0, 1, 0, 0};
    out[5] = {0, -1, 0, h};
    return 6;
}

double Geo::sphere_hit(Vec3 a, Vec3 b, Vec3 centre, double r) {
    const Vec3 ac = a - centre;
    const double c = ac.dot(ac) - r * r;
    // Starting inside or on the sphere is a hit at 0. Past this test the start is outside, so the
    // smaller root below is the entry and the other is not needed.
    if (c <= 0.0) return 0.0;
    const Vec3 delta = b - a;
    const double aa = delta.dot(delta);
    // A segment of almost no length would divide by nearly zero; its start is already known to be
    // outside.
    if (aa < 0.000001) return -1.0;
    const double bb = ac.dot(delta);
    const double disc = bb * bb - aa * c;
    if (disc < 0.0) return -1.0;
    const double t = (-bb - std::sqrt(disc)) / aa;
    return (t >= 0.0 && t <= 1.0) ? t : -1.0;
}

namespace {
// Unit circle directions for the prisms, computed once.
struct Dirs {
    double c12[12], s12[12], c16[16], s16[16];
    Dirs() {
        for (int k = 0; k < 12; ++k) {
            const double t = k * 30.0 * std::numbers::pi / 180.0;
            c12[k] = std::cos(t);
            s12[k] = std::sin(t);
        }
        for (int k = 0; k < 16; ++k) {
            const double t = k * 22.5 * std::numbers::pi / 180.0;
            c16[k] = std::cos(t);
            s16[k] = std::sin(t);
        }
    }
};
// Built on the first call; the language makes the initialisation of a local static happen once
// even with several threads.
const Dirs& dirs() {
    static const Dirs d;
    return d;
}

// clip against box(w, d, h) without building its half-spaces: the same values as the planes give
// (the products by 1 and 0 are exact), so the same answers.
double clip_box(Vec3 a, Vec3 b, double w, double d, double h) {
    double enter = 0.0, leave = 1.0;
    return clip_box_faces(a, b, w, d, h, enter, leave) ? enter : -1.0;
}

// clip against the first `count` planes of a shape whose planes end with box(w, d, h) (top first).
double clip_then_box(Vec3 a, Vec3 b, const HalfSpace* planes, int count, double w, double d, double h) {
    double enter = 0.0, leave = 1.0;
    return clip_planes(a, b, planes, count, enter, leave) && clip_box_faces(a, b, w, d, h, enter, leave) ? enter
                                                                                                        : -1.0;
}

// A plain minimum would let the -1 of a miss win over a real hit. With two misses the result stays
// negative.
double min_hit(double a, double b) {
    if (a < 0.0) return b;
    if (b < 0.0) return a;
    return std::min(a, b);
}
} // namespace

namespace {
// The half-spaces of m's shape in its frame: none for boxes and crosses, and for dorito, temple
// and wing only those beyond their box, whose faces are clipped directly. The
// answer of clip does not depend on their order (the largest entry against the smallest exit):
// the upper faces come first, as they turn away most of the lines that pass over the shape.
int build_planes(const Obstacle& m, HalfSpace* planes) {
    const double w = m.w, d = m.d, h = m.h;
    switch (m.kind) {
    case ShapeKind::Snake: {
        // A tube with its axis along z at height r, wrapped in 16 flat faces that touch the
        // circle. The straight part ends at the shaft length on both sides, and hit_in_frame adds
        // the round ends.
        const double r = w / 2;
        const double shaft = std::max(0.0, d / 2 - r);
        const Dirs& ds = dirs();
        static constexpr int ORDER[16] = {4, 3, 5, 2, 6, 1, 7, 0, 8, 9, 10, 11, 12, 13, 14, 15};
        for (int i = 0; i < 16; ++i) {
            const int k = ORDER[i];
            planes[i] = {ds.c16[k], ds.s16[k], 0, r - r * ds.s16[k]};
        }
        planes[16] = {0, 0, 1, shaft};
        planes[17] = {0, 0, -1, shaft};
        return 18;
    }
    case ShapeKind::Cylindre:
    case ShapeKind::Cake: {
        planes[0] = {0, -1, 0, h};
        planes[1] = {0, 1, 0, 0};
        const Dirs& ds = dirs();
        // Twelve faces around the ellipse of half axes w/2 and d/2; dividing by those axes lets
        // one set of directions serve both round and stretched forms.
        for (int k = 0; k < 12; ++k)
            planes[2 + k] = {ds.c12[k] / (w / 2), 0, ds.s12[k] / (d / 2), 1};
        return 14;
    }
    case ShapeKind::Dorito: {
        // A pyramid on a triangular base: the wide edge lies at z = d/2, the point at z = -d/2,
        // and the three faces meet at height h above the centre.
        planes[0] = {0, -d / 2, -h, d * h / 2};
        planes[1] = {-d, -w * d / (4 * h), w / 2, w * d / 4};
        planes[2] = {d, -w * d / (4 * h), w / 2, w * d / 4};
        return 3;
    }
    case ShapeKind::Temple: {
        // Four walls leaning inward, so the top is 65% of the base in each direction: a half width
        // of 1 on the ground becomes 0.65 at height h.
        planes[0] = {h, -0.175 * w, 0, h * w / 2};
        planes[1] = {-h, -0.175 * w, 0, h * w / 2};
        planes[2] = {0, -0.175 * d, h, h * d / 2};
        planes[3] = {0, -0.175 * d, -h, h * d / 2};
        return 4;
    }
    case ShapeKind::Wing: {
        // A single slope: at the ground it reaches x = w/2, at the full height only x = -w/2.
        planes[0] = {-h, -w, 0, h * w / 2};
        return 1;
    }
    default:
        return 0;
    }
}

double hit_in_frame(Vec3 a, Vec3 b, const Obstacle& m, const HalfSpace* built) {
    // Cheap reject on the turned bounding box before any local work.
    if ((a.x > m.x + m.half_x && b.x > m.x + m.half_x) || (a.x < m.x - m.half_x && b.x < m.x - m.half_x) ||
        (a.z > m.y + m.half_y && b.z > m.y + m.half_y) || (a.z < m.y - m.half_y && b.z < m.y - m.half_y) ||
        (a.y > m.h && b.y > m.h) || (a.y < 0.0 && b.y < 0.0))
        return -1.0;
    // The turned bounding box can be larger than the obstacle, so the test is repeated against the
    // exact rectangle in its own frame.
    Vec3 la = Geo::local_point(a, m), lb = Geo::local_point(b, m);
    const double hw = m.w / 2, hd = m.d / 2;
    if ((la.x > hw && lb.x > hw) || (la.x < -hw && lb.x < -hw) || (la.z > hd && lb.z > hd) ||
        (la.z < -hd && lb.z < -hd))
        return -1.0;
    const double w = m.w, d = m.d, h = m.h;
    // Two crossed bars, each 38% of the other dimension wide; the nearer hit counts.
    if (m.kind == ShapeKind::Cross)
        return min_hit(clip_box(la, lb, w, 0.38 * d, h), clip_box(la, lb, 0.38 * w, d, h));
    HalfSpace own[Geo::MAX_PLANES];
    const HalfSpace* planes = built;
    // Planes supplied by the caller spare this step. Without them they are built on the stack for
    // this call only.
    if (!planes) {
        build_planes(m, own);
        planes = own;
    }
    switch (m.kind) {
    case ShapeKind::Snake: {
        // The tube above is built as high as it is wide, so heights are stretched to fit: with w =
        // 1 and h = 0.8, a height of 0.8 becomes 1.0. Stretching both ends alike leaves the
        // fraction along the segment unchanged.
        const double scale = h > 0.0 ? w / h : 1.0;
        la.y *= scale;
        lb.y *= scale;
        const double r = w / 2;
        const double shaft = std::max(0.0, d / 2 - r);
        double best = Geo::clip(la, lb, planes, 18);
        best = min_hit(best, Geo::sphere_hit(la, lb, {0, r, -shaft}, r));
        best = min_hit(best, Geo::sphere_hit(la, lb, {0, r, shaft}, r));
        return best;
    }
    case ShapeKind::Cylindre:
    case ShapeKind::Cake:
        return Geo::clip(la, lb, planes, 14);
    case ShapeKind::Dorito:
        return clip_then_box(la, lb, planes, 3, w, d, h);
    case ShapeKind::Temple:
        return clip_then_box(la, lb, planes, 4, w, d, h);
    case ShapeKind::Wing:
        return clip_then_box(la, lb, planes, 1, w, d, h);
    default:
        return clip_box(la, lb, w, d, h);
    }
}
} // namespace

// Prepares the planes for repeated tests. Kind and sizes are stored with them to detect a
// mismatch; position and angle are not, because the planes are in the obstacle's own frame.
Geo::Shape Geo::shape(const Obstacle& m) {
    Shape s;
    s.kind = m.kind;
    s.w = m.w;
    s.d = m.d;
    s.h = m.h;
    s.count = build_planes(m, s.planes.data());
    return s;
}

double Geo::bunker_hit(Vec3 a, Vec3 b, const Obstacle& m) {
    return hit_in_frame(a, b, m, nullptr);
}

double Geo::bunker_hit(Vec3 a, Vec3 b, const Obstacle& m, const Shape& s) {
    // A shape that does not fit this obstacle is ignored and the planes are built anew, which
    // costs time but keeps the answer right.
    return hit_in_frame(a, b, m, s.fits(m) ? s.planes.data() : nullptr);
}

// Tests the ground outline grown by g and ignores height. The two rectangle checks settle most
// points and are the whole test for shapes without a case below.
bool Geo::ground_inside(Vec2 p, const Obstacle& m, double g) {
    if (std::fabs(p.x - m.x) > m.half_x + g || std::fabs(p.y - m.y) > m.half_y + g) return false;
    const Vec2 uv = m.local(p);
    const double u = uv.x, v = uv.y, w = m.w, d = m.d;
    if (std::fabs(u) > w / 2 + g || std::fabs(v) > d / 2 + g) return false;
    switch (m.kind) {
    case ShapeKind::Cylindre:
    case ShapeKind::Cake: {
        const double ax = w / 2 + g, ay = d / 2 + g;
        return (u * u) / (ax * ax) + (v * v) / (ay * ay) <= 1.0;
    }
    case ShapeKind::Dorito:
        // The same triangle as the ground edge of the planes. The square root is the length of the
        // slanted edge's normal, which turns g into a true distance from that edge.
        return v <= d / 2 + g &&
               d * std::fabs(u) - w * v / 2 <= w * d / 4 + g * std::sqrt(d * d + (w / 2) * (w / 2));
    case ShapeKind::Cross:
        // Half of the 38% bar width used in hit_in_frame; the two must stay equal for hits and
        // footing to agree.
        return std::fabs(u) <= 0.19 * w + g || std::fabs(v) <= 0.19 * d + g;
    case ShapeKind::Snake: {
        const double shaft = std::max(0.0, (d - w) / 2);
        // Nearest point of the centre line, so the outline is a strip with rounded ends.
        const double c = std::clamp(v, -shaft, shaft);
        const double r = w / 2 + g;
        return u * u + (v - c) * (v - c) <= r * r;
    }
    default:
        return true;
    }
}

// Clips the segment against an upright cylinder around p, from 0.05 up to `height`: first the
// circle in plan, then the height range. A start inside gives 0.
double Geo::person_hit(Vec3 a, Vec3 b, Vec2 p, double radius, double height) {
    const double sx = a.x - p.x, sy = a.z - p.y;
    const double dx = b.x - a.x, dy = b.z - a.z;
    const double aa = dx * dx + dy * dy;
    const double cc = sx * sx + sy * sy - radius * radius;
    double enter = 0.0, leave = 1.0;
    // With almost no movement in plan the quadratic has no use: the segment is either within the
    // circle all along or misses.
    if (aa < 0.000001) {
        if (cc > 0.0) return -1.0;
    } else {
        const double bb = 2.0 * (sx * dx + sy * dy);
        const double disc = bb * bb - 4.0 * aa * cc;
        if (disc < 0.0) return -1.0;
        const double root = std::sqrt(disc);
        enter = std::max(enter, (-bb - root) / (2.0 * aa));
        leave = std::min(leave, (-bb + root) / (2.0 * aa));
    }
    if (height < 0.05) return -1.0;
    const double dv = b.y - a.y;
    if (std::fabs(dv) < 0.000001) {
        if (!(a.y >= 0.05 && a.y <= height)) return -1.0;
    } else {
        // Which limit comes first depends on the direction, hence min and max. Falling from 1.5 to
        // 0.5 past a height of 1.0, the top is crossed at 0.5 and the bottom at 1.45, so the entry
        // is 0.5.
        const double bottom = (0.05 - a.y) / dv, top = (height - a.y) / dv;
        enter = std::max(enter, std::min(bottom, top));
        leave = std::min(leave, std::max(bottom, top));
    }
    // Also turns down crossings wholly before the start or after the end, because the range was
    // limited to 0 to 1.
    return enter <= leave ? enter : -1.0;
}

// Distance to the turned rectangle, 0 inside it. For round or pointed shapes the real outline can
// be farther away.
double Geo::rect_gap(Vec2 p, const Obstacle& m) {
    const Vec2 uv = m.local(p);
    const double gx = std::max(0.0, std::fabs(uv.x) - m.w / 2);
    const double gy = std::max(0.0, std::fabs(uv.y) - m.d / 2);
    return std::sqrt(gx * gx + gy * gy);
}

} // namespace velkora
