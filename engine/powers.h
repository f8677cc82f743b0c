#pragma once
// Once-per-match powers of coached players.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

class Simulation;
struct SimPlayer;

class Powers {
public:
    static std::string description(const nlohmann::json& stats, bool brief = false);
    static nlohmann::json double_definition();
    static void init_player(SimPlayer& p);
    static nlohmann::json definition(const SimPlayer& p);
    static bool available(const Simulation& sim, const SimPlayer& p);
    static bool activate(Simulation& sim, int id);
    static void tick(Simulation& sim, SimPlayer& p, double dt);
    static bool absorbs(Simulation& sim, SimPlayer& p);
    static std::vector<int> nearest_enemies(const Simulation& sim, const SimPlayer& p);
    static double speed_multiplier(const SimPlayer& p);
    static void end(SimPlayer& p);
};

} // namespace velkora
