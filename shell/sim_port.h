#pragma once
// What the shell's frame loop needs of a running match simulation. The engine's `Simulation`
// is wrapped by an adapter; tests use a fake stepper.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Simulation;

class SimPort {
public:
    virtual ~SimPort() = default;
    virtual void step(double dt) = 0;
    virtual std::string phase() const = 0;
    virtual int point_number() const = 0;
    virtual double point_time() const = 0;
    virtual double phase_time() const { return 0.0; }
    virtual std::string match_id() const { return {}; }
    // The events produced since the owner last emptied the list, as records {"type", ...}.
    virtual nlohmann::json events() const = 0;
    virtual void clear_events() = 0;
    // The stats record (`nom`...) of player `id`, or an empty map.
    virtual nlohmann::json player_stats(int /*id*/) const { return nlohmann::json::object(); }
    // The engine's simulation behind this port, when there is one.
    virtual Simulation* simulation() { return nullptr; }
};

} // namespace velkora
