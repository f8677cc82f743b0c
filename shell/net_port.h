#pragma once
// The match connection of an online match, as far as the shell's frame loop and preferences see
// it; the online protocol provides the real one.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/sim_port.h"

namespace velkora {

class NetPort {
public:
    virtual ~NetPort() = default;
    // Ticks the connection once per frame, before the main object's own frame work.
    virtual void tick(double dt) = 0;
    virtual void close() = 0;
    // The match's simulation as the shell steps and reads it (the connection keeps owning it);
    // null until the match is set up.
    virtual std::unique_ptr<SimPort> simulation_view() { return nullptr; }
    // True once the connection carries a match; the host applies commands itself.
    virtual bool is_match() const { return false; }
    virtual bool is_host() const { return false; }
    // The own side's ready flag in preparation and its next-point confirmation after a point.
    virtual bool own_ready() const { return false; }
    virtual bool own_next() const { return false; }
    // Sends a user command (false when the connection is not active or not connected).
    virtual bool command(const std::string& /*kind*/, int /*slot*/, const nlohmann::json& /*value*/) {
        return false;
    }
};

} // namespace velkora
