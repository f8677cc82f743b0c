#include "engine/tactics.h"

#include "engine/simulation.h"

namespace velkora {

// The jobs and first covers are filled in with the computer tactics; until then the computer
// players hold their seats at the start and advance by bounds.

void Tactics::reset() {
    assignments.clear();
    attacker = -1;
}

int Tactics::lane(const Simulation& sim, Vec2 point) const {
    const double w = sim.rules.largeur_m;
    if (point.x < 0.34 * w) return 0;
    if (point.x > 0.66 * w) return 2;
    return 1;
}

void Tactics::prepare(Simulation&) { reset(); }

bool Tactics::may_advance(Simulation&, const SimPlayer&) { return true; }

bool Tactics::position_allowed(const Simulation&, const SimPlayer&, Vec2, int) const { return true; }

Vec2 Tactics::opening_lane(Simulation& sim, const SimPlayer& p) {
    static constexpr double CENTRES[3] = {0.18, 0.5, 0.82};
    const TacticsAssignment* a = assignment(p.id);
    const int lane_index = a ? a->lane : 1;
    const double w = sim.rules.largeur_m;
    return {CENTRES[lane_index] * w + sim.rng.uniform(-1.0, 1.0), sim.rules.longueur_m - 13.0};
}

} // namespace velkora
