/*
 * Copies the simulation's events and a player's stats out as JSON values that later steps do not
 * change.
 */
#include "shell/simulation_port.h"

namespace velkora {

nlohmann::json SimulationPort::events() const {
    nlohmann::json out = nlohmann::json::array();
    for (const SimEvent& e : sim_->events)
        out.push_back(to_json(e));
    return out;
}

nlohmann::json SimulationPort::player_stats(int id) const {
    // The id is used as an index into players.
    if (id < 0 || id >= static_cast<int>(sim_->players.size())) return nlohmann::json::object();
    return sim_->players[id].stats;
}

} // namespace velkora
