#pragma once
// Once-per-match powers of coached players.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/fixed.h"

namespace velkora {

class Simulation;
struct SimPlayer;

class Powers {
public:
    // A ghost or double run that has not moved for this long ends (its route cannot progress).
    static constexpr double STALL_SECONDS = 3.0;

    static std::string description(const nlohmann::json& stats, bool brief = false);
    static nlohmann::json double_definition();
    static void init_player(SimPlayer& p);
    static nlohmann::json definition(const SimPlayer& p);
    static bool has_definition(const SimPlayer& p); // definition(p) is not empty
    static bool available(const Simulation& sim, const SimPlayer& p);
    // The power command of the side `team` (0 or 1): refused for a player of the other side.
    static bool activate(Simulation& sim, int id, int team);
    // The point start's use of an armed ghost (any side).
    static bool activate(Simulation& sim, int id);
    static void tick(Simulation& sim, SimPlayer& p, double dt);
    static bool absorbs(Simulation& sim, SimPlayer& p);
    static FixedVec<int, 10> nearest_enemies(const Simulation& sim, const SimPlayer& p);
    static double speed_multiplier(const SimPlayer& p);
    static void end(SimPlayer& p);
};

} // namespace velkora
