/*
 * Turns the Network object's simulation, transport name and notices into the forms NetPort asks
 * for.
 */
#include "shell/network_port.h"

#include "engine/simulation.h"
#include "shell/simulation_port.h"

namespace velkora {

std::unique_ptr<SimPort> NetworkPort::simulation_view() {
    if (!net_->sim) return nullptr;
    return std::make_unique<SimulationPort>(net_->sim);
}

std::vector<std::string> NetworkPort::take_notices() {
    std::vector<std::string> out;
    // Swapping with an empty vector also clears the queue, so a notice is handed over once.
    out.swap(net_->notices);
    return out;
}

std::string NetworkPort::transport() const {
    return net_->transport_kind == "websocket" ? "wss" : "enet";
}

std::string NetworkPort::phase() const {
    return net_->sim ? net_->sim->phase : std::string();
}

} // namespace velkora
