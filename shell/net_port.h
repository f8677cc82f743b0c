#pragma once
// The match connection of an online match, as far as the shell's frame loop and preferences see
// it; the online protocol provides the real one.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data.h"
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

    // The player and cosmetic catalogue in force for the next join's fingerprint (null: the packed one).
    virtual void set_catalogue_in_force(const nlohmann::json& /*catalogue*/) {}
    // Joins a room as its guest; false with `failure()` set when the join failed at once.
    virtual bool join(const MatchData& /*data*/, const std::string& /*address*/, const std::string& /*ticket*/,
                      int /*port*/) {
        return false;
    }
    // French failure text, empty until the connection failed (it has closed itself by then).
    virtual std::string failure() const { return {}; }
    virtual std::string status() const { return {}; }
    // Set once the room's match is set up; the shell clears it when it opens the match page.
    virtual bool started() const { return false; }
    virtual void clear_started() {}
    // The host's notices since the last call, in order.
    virtual std::vector<std::string> take_notices() { return {}; }
    // For the diagnostic, as they stood before a failure: "wss" or "enet", and the handshake.
    virtual std::string transport() const { return {}; }
    virtual bool handshake_done() const { return false; }
    // The match phase, "" before the room set the match up.
    virtual std::string phase() const { return {}; }
};

} // namespace velkora
