/*
 * Finds where a player can lean out from his cover to see a target, and moves him there and back.
 * solve tries the anchor first, then widening rings of spots around it, and stores the result in
 * p.peek and a per-player cache. step_toward walks that solution one time step at a time, and
 * return_to_cover heads for the anchor; both turn to local_route when the straight way is blocked.
 * What is remembered about spots assumes fixed obstacles, so reset must run when they change.
 */
#include "engine/cover_aim.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/memo_hash.h"
#include "engine/simulation.h"
#include "engine/snake_cover.h"
#include "engine/vault_navigation.h"

namespace velkora {

// ways_ needs no clearing: its entries are checked against the cover's index and angle at each
// use.
void CoverAim::reset() {
    for (Cached& c : cache_)
        c.valid = false;
    for (Spots& k : spots_)
        k.used = false;
}

CoverAim::Spots& CoverAim::spots(Vec2 anchor, int cover, double radius) {
    const std::uint64_t h = point_hash(anchor, static_cast<std::uint64_t>(cover));
    // The hash picks one slot and a colliding anchor overwrites it. The exact comparison below
    // keeps one anchor from reading another's bits.
    Spots& k = spots_[static_cast<std::size_t>(h) % spots_.size()];
    if (!k.used || k.anchor.x != anchor.x || k.anchor.y != anchor.y || k.cover != cover || k.radius != radius) {
        k = Spots{};
        k.used = true;
        k.anchor = anchor;
        k.cover = cover;
        k.radius = radius;
    }
    return k;
}

const std::array<Vec2, 24>& CoverAim::ways(int cover, const Obstacle& m) {
    // cover must not be negative here; solve has checked it before calling.
    Ways& w = ways_[static_cast<std::size_t>(cover) % ways_.size()];
    if (w.cover != cover || w.angle != m.angle) {
        const double base_angle = m.angle * std::numbers::pi / 180.0;
        for (int k = 0; k < 24; ++k) {
            const double a = k * 15.0 * std::numbers::pi / 180.0 + base_angle;
            w.dirs[k] = {std::cos(a), std::sin(a)};
        }
        w.cover = cover;
        w.angle = m.angle;
    }
    return w.dirs;
}

double CoverAim::gap(Vec2 point, const Obstacle& m) {
    return Geo::rect_gap(point, m);
}

bool CoverAim::occupied(const Simulation& sim, const SimPlayer& p, Vec2 point) {
    const double limit = 2 * sim.rules.rayon_m + 0.06;
    for (const SimPlayer& q : sim.players)
        if (q.alive && q.id != p.id && q.team == p.team && q.pos.distance_to(point) < limit) return true;
    return false;
}

PeekSolution CoverAim::solve(Simulation& sim, SimPlayer& p, Vec2 target, double target_h) {
    PeekSolution s;
    s.goal = p.anchor;
    s.height = p.crawl_cover >= 0 ? p.standing * sim.rules.hauteur_accroupi : p.standing;
    if (p.cover < 0 || p.cover >= static_cast<int>(sim.modules.size())) return s;
    // Ids outside 0 to 9 have no cache slot and are solved afresh at each call.
    Cached* cached = (p.id >= 0 && p.id < 10) ? &cache_[p.id] : nullptr;
    // An earlier answer holds while peek_age is above zero, the cover is the same and neither
    // anchor nor target has moved beyond these tolerances.
    if (p.peek_age > 0 && cached && cached->valid && cached->anchor.distance_to(p.anchor) < 0.03 &&
        cached->cover == p.cover && cached->target.distance_to(target) < 0.45 &&
        std::fabs(cached->target_h - target_h) < 0.12)
        return cached->solution;
    const Obstacle& m = sim.modules[p.cover];
    const double eye = 0.88 * s.height;
    if (sim.near_line_clear(p.anchor, eye, target, target_h)) {
        s.clear = true;
    } else {
        const Vec2 toward = (target - p.anchor).normalized();
        const bool outer = SnakeCover::is_outer(m);
        const int sign = outer ? SnakeCover::outside_sign(m) : 0;
        VaultNavigation::Frame f;
        if (outer) f = VaultNavigation::frame(m);
        // An anchor already beyond the outer face restricts the search to that side. With a width
        // of 1 and a radius of 0.2, spots need x * sign of at least 0.5 + 0.2 + 0.04 = 0.74.
        const bool outside = outer && sign != 0 && f.to_frame(p.anchor).x * sign > f.width / 2;
        const double anchor_gap = gap(p.anchor, m);
        const std::array<Vec2, 24>& dirs = ways(p.cover, m);
        // What only depends on the anchor and its cover is remembered per anchor: which spots
        // around it are on the right side, close enough to the cover and free.
        Spots& known = spots(p.anchor, p.cover, sim.rules.rayon_m);
        // Rings run from 0.25 out to 2.5 and stop after the first one with a usable spot, so costs
        // are compared within one ring only.
        for (int ring = 1; ring <= 10 && !s.clear; ++ring) {
            const double radius = 0.25 * ring;
            double best_cost = 0;
            for (int k = 0; k < 24; ++k) {
                const Vec2 offset{dirs[k].x * radius, dirs[k].y * radius};
                const Vec2 spot = p.anchor + offset;
                // Limits how far a spot may advance on the target: 1.0 straight ahead is refused,
                // while 1.0 at 60 degrees advances 0.5 and passes.
                if (offset.dot(toward) > 0.7) continue;
                // One bit per spot: ring 3 with k = 20 is bit 2 * 24 + 20 = 68, so word 1, bit 4.
                // The 240 spots fit in the four words.
                const int bit = (ring - 1) * 24 + k;
                const std::uint64_t flag = 1ull << (bit & 63);
                std::uint64_t& seen = known.seen[static_cast<std::size_t>(bit >> 6)];
                std::uint64_t& open = known.open[static_cast<std::size_t>(bit >> 6)];
                if (!(seen & flag)) {
                    seen |= flag;
                    const bool side_ok =
                        !(outside && f.to_frame(spot).x * sign < f.width / 2 + sim.rules.rayon_m + 0.04);
                    if (side_ok && !(gap(spot, m) > std::max(0.95, anchor_gap + 0.25)) && sim.is_free(spot))
                        open |= flag;
                }
                if (!(open & flag)) continue;
                // A route is never shorter than the straight way out: a spot that cannot beat
                // the ring's best even so needs none of the tests below.
                const double least = p.anchor.distance_to(spot) + 0.12 * spot.distance_to(p.pos);
                if (s.clear && least > best_cost + 1e-9) continue;
                // Teammates move, so this test cannot go into the remembered bits.
                if (occupied(sim, p, spot)) continue;
                if (!sim.near_line_clear(spot, eye, target, target_h)) continue;
                const FixedVec<Vec2, 2> route = local_route(sim, p.anchor, spot, m, toward);
                if (route.empty()) continue;
                double length = 0;
                Vec2 from = p.anchor;
                for (const Vec2& q : route) {
                    length += from.distance_to(q);
                    from = q;
                }
                // The small weight on the distance from the player favours a spot near him when
                // routes are about as long.
                const double cost = length + 0.12 * spot.distance_to(p.pos);
                if (!s.clear || cost < best_cost) {
                    s.clear = true;
                    best_cost = cost;
                    s.goal = spot;
                    s.route = route;
                }
            }
        }
    }
    p.peek = s.goal;
    // A failed search is retried sooner than a found spot is given up.
    p.peek_age = s.clear ? 0.55 : 0.35;
    p.peek_target = target;
    if (cached) *cached = {true, p.anchor, p.cover, target, target_h, s};
    return s;
}

FixedVec<Vec2, 2> CoverAim::local_route(const Simulation& sim, Vec2 origin, Vec2 goal, const Obstacle& m,
                                        Vec2 toward, const Vec2* boundary) {
    FixedVec<Vec2, 2> out;
    if (sim.walkable_segment(origin, goal)) {
        out.push_back(goal);
        return out;
    }
    const Vec2 delta = goal - origin;
    const Vec2 ax{m.cos_a, m.sin_a}, ay{-m.sin_a, m.cos_a};
    const double grow = sim.rules.rayon_m + 0.15;
    const double hu = m.w / 2 + grow, hv = m.d / 2 + grow;
    // Candidate bends: the offset projected on each of the cover's axes, the two corners of a
    // world-aligned L, and the cover's corners pushed out by the player's radius plus 0.15.
    const Vec2 bends[8] = {
        origin + ax * delta.dot(ax), origin + ay * delta.dot(ay), {origin.x, goal.y}, {goal.x, origin.y},
        m.world({-hu, -hv}),         m.world({-hu, hv}),          m.world({hu, -hv}), m.world({hu, hv})};
    // When the route starts from a displaced player, boundary keeps the bend within RADIUS of his
    // anchor rather than of where he stands.
    const Vec2 from = boundary ? *boundary : origin;
    double best = TRAVEL_LIMIT;
    bool found = false;
    Vec2 chosen;
    const bool directed = toward.length_squared() > 0;
    for (const Vec2& b : bends) {
        if (b.distance_to(from) > RADIUS) continue;
        if (directed && (b - origin).dot(toward) > 0.7) continue;
        const double length = origin.distance_to(b) + b.distance_to(goal);
        // best starts at TRAVEL_LIMIT, so a bent route of 3.8 or more is refused. The length is
        // compared first to spare the walk tests.
        if (length >= best || !sim.is_free(b)) continue;
        if (sim.walkable_segment(origin, b) && sim.walkable_segment(b, goal)) {
            best = length;
            chosen = b;
            found = true;
        }
    }
    if (found) {
        out.push_back(chosen);
        out.push_back(goal);
    }
    return out;
}

void CoverAim::step_toward(Simulation& sim, SimPlayer& p, const PeekSolution& solution, double dt,
                           double speed) {
    if (!solution.clear) return;
    Vec2 way = p.anchor;
    if (sim.walkable_segment(p.pos, solution.goal)) {
        way = solution.goal;
    } else {
        bool picked = false;
        // Searched from the end so that he heads for the furthest route point he can reach
        // directly; the test before the decrement stops the unsigned index at zero.
        for (std::size_t k = solution.route.size(); k-- > 0;)
            if (sim.walkable_segment(p.pos, solution.route[k])) {
                way = solution.route[k];
                picked = true;
                break;
            }
        if (!picked && !sim.walkable_segment(p.pos, p.anchor) && p.cover >= 0) {
            const auto r = local_route(sim, p.pos, p.anchor, sim.modules[p.cover], {0, 0}, &p.anchor);
            if (!r.empty()) way = r.front();
        }
    }
    const Vec2 to = way - p.pos;
    const double d = to.length();
    if (d > 1e-9) {
        // Lands exactly on the point when it is within one step: dt 0.05 at speed 4 covers 0.2, so
        // a point 0.15 away is reached without overshoot.
        const Vec2 next = d <= dt * speed ? way : p.pos + to * (dt * speed / d);
        // A step that fails any of these tests is dropped and he stays where he is for this call.
        if (next.distance_to(p.anchor) <= RADIUS + 0.01 && sim.walkable_segment(p.pos, next) &&
            !occupied(sim, p, next))
            p.pos = next;
    }
    p.height = solution.height;
    // He stays low on the way and takes the firing height only within 0.06 of the goal.
    if (sim.crawling(p) && p.pos.distance_to(solution.goal) > 0.06)
        p.height = std::min(p.standing * sim.rules.hauteur_rampant, 0.85 * sim.modules[p.crawl_cover].h);
    if (p.pos.distance_to(p.anchor) > 0.08)
        p.stance = "Sortie d’obstacle";
    else if (p.height < p.standing)
        p.stance = "Tir accroupi";
    else
        p.stance = "Tir par-dessus";
}

// Unlike step_toward, this sets no distance limit on the step, so a player outside RADIUS can
// still come back. If no bend is found, way stays the anchor and the walk test below holds him in
// place.
void CoverAim::return_to_cover(Simulation& sim, SimPlayer& p, double dt, double speed) {
    Vec2 way = p.anchor;
    if (!sim.walkable_segment(p.pos, p.anchor) && p.cover >= 0 &&
        p.cover < static_cast<int>(sim.modules.size())) {
        const auto r = local_route(sim, p.pos, p.anchor, sim.modules[p.cover], {0, 0}, &p.anchor);
        if (!r.empty()) way = r.front();
    }
    const Vec2 to = way - p.pos;
    const double d = to.length();
    if (d < 1e-9) return;
    const Vec2 next = d <= dt * speed ? way : p.pos + to * (dt * speed / d);
    if (sim.walkable_segment(p.pos, next) && !occupied(sim, p, next)) p.pos = next;
}

} // namespace velkora
