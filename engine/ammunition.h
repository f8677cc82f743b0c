#pragma once
// Counted paintballs: whether a shot may leave, the rate of fire, bursts and alerts.
#include <string>

namespace velkora {

class Simulation;
struct SimPlayer;

class Ammo {
public:
    static bool counted(const Simulation& sim);
    static void initialize(SimPlayer& p);
    static bool last_pod(const Simulation& sim, const SimPlayer& p);
    static bool low(const Simulation& sim, const SimPlayer& p);
    static bool mode(Simulation& sim, SimPlayer& p, const std::string& value);
    static void manual(Simulation& sim, SimPlayer& p);
    static bool allowed(const Simulation& sim, const SimPlayer& p);
    static double cadence(const Simulation& sim, const SimPlayer& p, double normal);
    static void spent(Simulation& sim, SimPlayer& p);
    static void tick(Simulation& sim, SimPlayer& p);
};

} // namespace velkora
