/*
 * Decides which low beams near the sides of the field count as outer rails, on which side a player
 * should lie, and when he may slide into cover. The rail tests build on each other: the outer test
 * picks the beams, the distance test measures to their rounded outline, and the spot search
 * combines the outer side with the clicked place. Nothing is stored; results depend on the
 * obstacles, player and simulation passed in.
 */
#include "engine/snake_cover.h"

#include <algorithm>
#include <cmath>

#include "engine/cover_aim.h"
#include "engine/simulation.h"
#include "engine/vault_navigation.h"

namespace velkora {

bool SnakeCover::is_outer(const Obstacle& m) {
    return m.type == "snake" && m.h <= 0.85 && (m.x < 12.0 || m.x > 24.0);
}

// Measures to a bar with round ends: the point is compared with the nearest place on the centre
// line. For length 4 and width 1, the line runs from -1.5 to 1.5, and a point 1.5 m to the side is
// 1.0 m away. Inside gives 0.
double SnakeCover::gap(Vec2 point, const Obstacle& m) {
    const VaultNavigation::Frame f = VaultNavigation::frame(m);
    const Vec2 q = f.to_frame(point);
    const double shaft = std::max(0.0, (f.length - f.width) / 2);
    const double cy = std::clamp(q.y, -shaft, shaft);
    const double d = std::hypot(q.x, q.y - cy);
    return std::max(0.0, d - f.width / 2);
}

bool SnakeCover::near(Vec2 point, const std::vector<Obstacle>& modules, double limit) {
    for (const Obstacle& m : modules)
        if (is_outer(m) && gap(point, m) <= limit) return true;
    return false;
}

bool SnakeCover::station(const Obstacle& m, const std::vector<Obstacle>& modules) {
    if (is_outer(m)) return true;
    if (m.x >= 12.0 && m.x <= 24.0) return false;
    if (m.type == "start" || m.id.rfind("base", 0) == 0) return false;
    // Samples the corners, edge middles and centre, so a wide obstacle counts even if just one end
    // is close to a rail.
    for (double a : {-0.5, 0.0, 0.5})
        for (double b : {-0.5, 0.0, 0.5})
            if (near(m.world({m.w * a, m.d * b}), modules, 0.45)) return true;
    return false;
}

int SnakeCover::outside_sign(const Obstacle& m) {
    const VaultNavigation::Frame f = VaultNavigation::frame(m);
    const Vec2 n{std::cos(f.angle), std::sin(f.angle)};
    // A beam lying mostly across the field has no clear outer side, so 0 is returned and
    // destination() gives no point.
    if (std::fabs(n.x) <= 0.45) return 0;
    const double v = n.x * (m.x - 18.0);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

Vec2 SnakeCover::destination(const Simulation& sim, const Obstacle& m, Vec2 click) {
    if (!is_outer(m)) return NO_POINT;
    const int sign = outside_sign(m);
    if (sign == 0) return NO_POINT;
    const VaultNavigation::Frame f = VaultNavigation::frame(m);
    const double along = f.to_frame(click).y;
    const double limit = std::max(0.0, (f.length - f.width) / 2 - 0.15);
    const double across = sign * (f.width / 2 + sim.rules.rayon_m + 0.24);
    // Tries the clicked place first, then steps of 0.6 m to either side, so the result stays as
    // near the click as free space allows. The clamp keeps spots off the beam ends.
    for (double o : {0.0, 0.6, -0.6, 1.2, -1.2, 1.8, -1.8}) {
        const Vec2 spot = f.to_world({across, std::clamp(along + o, -limit, limit)});
        if (sim.is_free(spot)) return spot;
    }
    return NO_POINT;
}

// Allows a slide only near the end of a trip of at least 2 m, with 0.35 to 2 m left, a straight
// walkable way and cover close to the destination. Pending vaults rule it out, since a slide would
// clash with the jump.
bool ArrivalSlide::ready(const Simulation& sim, const SimPlayer& p) {
    if (p.dump_active || p.power_active == "double" || p.power_active == "ghost" || sim.crawling(p) ||
        p.slide_used || p.jumping() || p.reloading() || p.trip_distance < 2.0 || !p.vaults.empty())
        return false;
    const double remaining = p.pos.distance_to(p.dest);
    if (remaining < 0.35 || remaining > 2.0 || !sim.walkable_segment(p.pos, p.dest)) return false;
    const int c = sim.nearest_cover(p.dest);
    return c >= 0 && CoverAim::gap(p.dest, sim.modules[c]) <= 0.95;
}

} // namespace velkora
