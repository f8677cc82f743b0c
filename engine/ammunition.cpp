#include "engine/ammunition.h"

#include "engine/simulation.h"

namespace velkora {

// The counted-paintball modes, bursts and alerts are filled in with the ammunition component;
// until then every match plays with pods that never run out.

bool Ammo::counted(const Simulation& sim) {
    return sim.rules.billes_comptees;
}

void Ammo::initialize(SimPlayer& p) {
    p.ammo_mode = "max";
    p.ammo_burst = 0;
    p.ammo_next_burst = 0.0;
    p.ammo_last_alert = false;
    p.ammo_low_alert = false;
}

bool Ammo::last_pod(const Simulation& sim, const SimPlayer& p) {
    return counted(sim) && p.pods <= 0;
}

bool Ammo::low(const Simulation& sim, const SimPlayer& p) {
    return last_pod(sim, p) && !p.reloading() && p.ammo <= 30;
}

bool Ammo::mode(Simulation&, SimPlayer&, const std::string&) {
    return false;
}

void Ammo::manual(Simulation&, SimPlayer&) {}

bool Ammo::allowed(const Simulation&, const SimPlayer& p) {
    return p.ammo > 0 && !p.reloading();
}

double Ammo::cadence(const Simulation&, const SimPlayer&, double normal) {
    return normal;
}

void Ammo::spent(Simulation&, SimPlayer&) {}

void Ammo::tick(Simulation&, SimPlayer&) {}

} // namespace velkora
