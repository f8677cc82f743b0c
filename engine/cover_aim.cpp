#include "engine/cover_aim.h"

#include <cmath>

#include "engine/simulation.h"

namespace velkora {

// The ring search for a peek spot is filled in with the peeking component; until then a player
// shoots only from an anchor that already sees his target.

void CoverAim::reset() {}

PeekSolution CoverAim::solve(Simulation& sim, SimPlayer& p, Vec2 target, double target_h) {
    PeekSolution s;
    s.goal = p.anchor;
    s.height = p.crawl_cover >= 0 ? p.standing * sim.rules.hauteur_accroupi : p.standing;
    if (p.cover < 0 || p.cover >= static_cast<int>(sim.modules.size())) return s;
    if (sim.near_line_clear(p.anchor, 0.88 * s.height, target, target_h)) s.clear = true;
    return s;
}

double CoverAim::gap(Vec2 point, const Obstacle& m) { return Geo::rect_gap(point, m); }

bool CoverAim::occupied(const Simulation& sim, const SimPlayer& p, Vec2 point) {
    const double limit = 2 * sim.rules.rayon_m + 0.06;
    for (const SimPlayer& q : sim.players)
        if (q.alive && q.id != p.id && q.team == p.team && q.pos.distance_to(point) < limit) return true;
    return false;
}

FixedVec<Vec2, 2> CoverAim::local_route(const Simulation& sim, Vec2 origin, Vec2 goal, const Obstacle&, Vec2,
                                        const Vec2*) {
    FixedVec<Vec2, 2> out;
    if (sim.walkable_segment(origin, goal)) out.push_back(goal);
    return out;
}

void CoverAim::step_toward(Simulation&, SimPlayer&, const PeekSolution&, double, double) {}

void CoverAim::return_to_cover(Simulation& sim, SimPlayer& p, double dt, double speed) {
    const Vec2 to = p.anchor - p.pos;
    const double dist = to.length();
    if (dist < 1e-9) return;
    const Vec2 next = dist <= dt * speed ? p.anchor : p.pos + to * (dt * speed / dist);
    if (sim.walkable_segment(p.pos, next) && !occupied(sim, p, next)) p.pos = next;
}

} // namespace velkora
