#pragma once
// Obstacle shapes: the eight inflatable types as convex half-spaces in 3D, their ground
// footprints, and players as vertical cylinders. 3D points are (x, height, y).
#include <array>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/vec.h"

namespace velkora {

enum class ShapeKind { Box, Dorito, Temple, Cylindre, Cake, Snake, Cross, Wing, Start, Unknown };

// A field obstacle (FieldObstacle of a layout) with its frame precomputed.
struct Obstacle {
    std::string id;
    std::string type;
    double x = 0, y = 0, w = 1, d = 1, h = 1, angle = 0; // angle in degrees
    bool calls_map = false;                              // `calls` was a map
    std::array<std::string, 2> calls;                    // codes for side "0" and "1"

    ShapeKind kind = ShapeKind::Box;
    double cos_a = 1.0, sin_a = 0.0;
    double half_x = 0.5, half_y = 0.5; // half extents of the turned bounding box
    bool low = false;                  // a low rail players vault over
    bool crawl = false;                // a low rail long enough to crawl along

    void refresh(); // recomputes kind, cos/sin and the bounding box
    // A start base: its id is "base-…", "depart-qrov" or "depart-razuvizi".
    static bool base_id(const std::string& id);
    bool is_base() const { return base_id(id); }
    Vec2 center() const { return {x, y}; }
    // Field point to local (u, v).
    Vec2 local(Vec2 p) const {
        const double dx = p.x - x, dy = p.y - y;
        return {dx * cos_a + dy * sin_a, -dx * sin_a + dy * cos_a};
    }
    // Local (u, v) to field point.
    Vec2 world(Vec2 uv) const { return {x + uv.x * cos_a - uv.y * sin_a, y + uv.x * sin_a + uv.y * cos_a}; }

    static Obstacle from_json(const nlohmann::json& m);
    nlohmann::json to_json() const;
};

std::vector<Obstacle> obstacles_from_json(const nlohmann::json& modules);

struct HalfSpace {
    double a, b, c, e; // a*u + b*height + c*v + e >= 0
};

class Geo {
public:
    static constexpr int MAX_PLANES = 20;
    using Planes = std::array<HalfSpace, MAX_PLANES>;
    // The half-spaces bunker_hit clips against for one obstacle, built once; they serve while
    // the obstacle keeps the kind and size they were built for.
    struct Shape {
        ShapeKind kind = ShapeKind::Unknown;
        double w = 0, d = 0, h = 0;
        int count = 0;
        Planes planes{};
        bool fits(const Obstacle& m) const { return kind == m.kind && w == m.w && d == m.d && h == m.h; }
    };
    static Shape shape(const Obstacle& m);

    static Vec3 local_point(Vec3 p, const Obstacle& m);
    // Fraction at which a->b enters the convex set; 0 when a is inside; -1 on a miss.
    static double clip(Vec3 a, Vec3 b, const HalfSpace* planes, int count);
    static int box_planes(double w, double d, double h, HalfSpace* out);
    static double sphere_hit(Vec3 a, Vec3 b, Vec3 centre, double r);
    // The line-of-sight and ball test: fraction at which the 3D segment first enters m.
    static double bunker_hit(Vec3 a, Vec3 b, const Obstacle& m);
    // The same answer, with m's half-spaces built beforehand (`s` from shape(m)).
    static double bunker_hit(Vec3 a, Vec3 b, const Obstacle& m, const Shape& s);
    static bool ground_inside(Vec2 p, const Obstacle& m, double margin = 0.0);
    static double person_hit(Vec3 a, Vec3 b, Vec2 p, double radius, double height);
    // Ground distance from p to m's w x d rectangle in its frame, 0 inside.
    static double rect_gap(Vec2 p, const Obstacle& m);
    // Whether the 3D segment can touch m's turned bounding box at all (a cheap pre-test).
    static inline bool may_touch(Vec3 a, Vec3 b, const Obstacle& m);
    // Liang-Barsky: narrows [t0, t1] to the t with p[i] * t <= q[i] for every i; false when no t
    // is left.
    static inline bool clip_range(const double (&p)[4], const double (&q)[4], double& t0, double& t1);
};

inline bool Geo::clip_range(const double (&p)[4], const double (&q)[4], double& t0, double& t1) {
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    return true;
}

inline bool Geo::may_touch(Vec3 a, Vec3 b, const Obstacle& m) {
    if ((a.y > m.h && b.y > m.h) || (a.y < 0.0 && b.y < 0.0)) return false;
    const double lo_x = m.x - m.half_x, hi_x = m.x + m.half_x, lo_z = m.y - m.half_y, hi_z = m.y + m.half_y;
    // Both ends past one side: bunker_hit turns the segment away on the same comparisons.
    if ((a.x > hi_x && b.x > hi_x) || (a.x < lo_x && b.x < lo_x) || (a.z > hi_z && b.z > hi_z) ||
        (a.z < lo_z && b.z < lo_z))
        return false;
    const double dx = b.x - a.x, dz = b.z - a.z;
    // The box against the line's normal, without divisions. Only answers when the line is more
    // than SURE metres away from the box, or goes that deep into it on every axis: rounding
    // cannot turn the clip below around there. Otherwise the clip decides.
    constexpr double SURE = 1e-6;
    const double ax = std::fabs(dx), az = std::fabs(dz);
    const double off = std::fabs((m.x - a.x) * dz - (m.y - a.z) * dx);
    const double extent = az * m.half_x + ax * m.half_y, slack = SURE * (ax + az);
    if (off > extent + slack) return false;
    if (off < extent - slack && m.half_x > SURE && m.half_y > SURE &&
        std::min(a.x, b.x) < hi_x - SURE && std::max(a.x, b.x) > lo_x + SURE &&
        std::min(a.z, b.z) < hi_z - SURE && std::max(a.z, b.z) > lo_z + SURE)
        return true;
    // Liang-Barsky clip of the ground trace against the bounding box.
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dz, dz};
    const double q[4] = {a.x - (m.x - m.half_x), (m.x + m.half_x) - a.x, a.z - (m.y - m.half_y),
                         (m.y + m.half_y) - a.z};
    return clip_range(p, q, t0, t1);
}

} // namespace velkora
