#include "engine/powers.h"

#include <algorithm>

#include "engine/simulation.h"

namespace velkora {

// Activation, the runs and the absorption are filled in with the powers component; until then
// no power is available and none absorbs a ball.

std::string Powers::description(const nlohmann::json& stats, bool) {
    const nlohmann::json special =
        stats.is_object() ? stats.value("special", nlohmann::json::object()) : nlohmann::json::object();
    if (special.is_object() && special.contains("description") && special["description"].is_string())
        return special["description"].get<std::string>();
    return "Pas de super-pouvoir. Entraîne ses compétences pour progresser.";
}

nlohmann::json Powers::double_definition() {
    return {{"type", "double"},
            {"nom", "Double impact"},
            {"description",
             "Charge vers les deux adversaires les plus proches, les touche à bout portant, puis sort "
             "du jeu. Une utilisation par match."},
            {"duration", 8},
            {"targets", 2}};
}

void Powers::init_player(SimPlayer& p) {
    p.power_active = "";
    p.power_time = p.power_elapsed = p.power_burst = p.power_next = p.power_repath = 0.0;
    p.power_hits = p.power_goal = p.shield = 0;
    p.power_armed = false;
    p.power_target = -1;
}

nlohmann::json Powers::definition(const SimPlayer& p) {
    if ((p.team == 0 || p.human_controlled) && p.stats.is_object() && p.stats.contains("special") &&
        p.stats["special"].is_object())
        return p.stats["special"];
    return nlohmann::json::object();
}

bool Powers::available(const Simulation&, const SimPlayer&) {
    return false;
}

bool Powers::activate(Simulation&, int) {
    return false;
}

void Powers::tick(Simulation&, SimPlayer& p, double dt) {
    p.power_burst = std::max(0.0, p.power_burst - dt);
}

bool Powers::absorbs(Simulation&, SimPlayer&) {
    return false;
}

std::vector<int> Powers::nearest_enemies(const Simulation& sim, const SimPlayer& p) {
    std::vector<int> out;
    for (const SimPlayer& q : sim.players)
        if (q.alive && q.team != p.team) out.push_back(q.id);
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
        return sim.players[a].pos.distance_squared_to(p.pos) < sim.players[b].pos.distance_squared_to(p.pos);
    });
    return out;
}

double Powers::speed_multiplier(const SimPlayer& p) {
    if (p.power_active == "double") return 1.65 * 0.95;
    if (p.power_active == "ghost") return 1.65;
    if (p.power_active == "focus") return 1.15;
    return 1.0;
}

void Powers::end(SimPlayer& p) {
    const bool keep_pause = p.power_active == "sprint" || p.power_active == "cover";
    p.power_active = "";
    p.power_time = 0.0;
    if (p.mode == "power") p.mode = "auto";
    if (!keep_pause) p.shooting_paused = false;
}

} // namespace velkora
