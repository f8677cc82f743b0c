/*
 * Rations fire when a match counts its balls. A player with no pod left and at most 30 balls may
 * shoot only while he holds a burst, which tick grants to computer players and manual on request;
 * before that, his mode decides. allowed and cadence gate a shot, and spent, which expects p.ammo
 * already reduced by that shot, takes it off the burst.
 */
#include "engine/ammunition.h"

#include <algorithm>

#include "engine/simulation.h"

namespace velkora {

namespace {
void alert(Simulation& sim, const SimPlayer& p, const char* level) {
    SimEvent& e = sim.push_event(EventType::AmmoAlert);
    e.id = p.id;
    e.level = level;
}
void grant_burst(const Simulation& sim, SimPlayer& p, double spacing) {
    // A single remaining ball gives a burst of 1, not 2.
    p.ammo_burst = std::min(2, p.ammo);
    p.ammo_next_burst = sim.point_time + spacing;
}
} // namespace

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

bool Ammo::mode(Simulation& sim, SimPlayer& p, const std::string& value) {
    if (!counted(sim) || (value != "max" && value != "eco" && value != "pause")) return false;
    p.ammo_mode = value;
    // Drops the burst in hand but keeps ammo_next_burst, so switching modes does not bring the
    // next one forward.
    p.ammo_burst = 0;
    return true;
}

void Ammo::manual(Simulation& sim, SimPlayer& p) {
    if (!low(sim, p) || p.ammo <= 0 || p.ammo_mode == "pause" || sim.point_time < p.ammo_next_burst) return;
    grant_burst(sim, p, 1.0);
}

bool Ammo::allowed(const Simulation& sim, const SimPlayer& p) {
    if (p.ammo <= 0 || p.reloading()) return false;
    if (!counted(sim)) return true;
    if (p.ammo_mode == "pause") return false;
    return !(low(sim, p) && p.ammo_burst <= 0);
}

double Ammo::cadence(const Simulation& sim, const SimPlayer& p, double normal) {
    if (!counted(sim)) return normal;
    // Tested before last_pod, which also holds here. min can only slow the fire: a normal rate of
    // 8 becomes 2, while 1.5 stays 1.5.
    if (low(sim, p)) return std::min(normal, 2.0);
    if (last_pod(sim, p) || p.ammo_mode == "eco") return std::min(normal, 5.0);
    return normal;
}

void Ammo::spent(Simulation& sim, SimPlayer& p) {
    if (low(sim, p)) p.ammo_burst = std::max(0, p.ammo_burst - 1);
    // The shot that makes a player low ends any burst.
    if (counted(sim) && p.pods <= 0 && p.ammo == 30) p.ammo_burst = 0;
}

void Ammo::tick(Simulation& sim, SimPlayer& p) {
    if (!counted(sim) || !p.alive) return;
    // The flag keeps the alert from repeating on later ticks until initialize clears it.
    if (last_pod(sim, p) && !p.ammo_last_alert) {
        p.ammo_last_alert = true;
        alert(sim, p, "last");
    }
    if (!low(sim, p) || p.ammo <= 0) return;
    // Computer players fire two-ball bursts every 1.8 s on their last 30 balls.
    if (!p.human_controlled && sim.point_time >= p.ammo_next_burst) grant_burst(sim, p, 1.8);
    if (!p.ammo_low_alert) {
        p.ammo_low_alert = true;
        alert(sim, p, "low");
    }
}

} // namespace velkora
