#pragma once
// The engine's Simulation seen through the shell's SimPort.
#include <memory>

#include "engine/simulation.h"
#include "shell/sim_port.h"

namespace velkora {

class SimulationPort : public SimPort {
public:
    // The connection of an online match shares its simulation with the shell.
    explicit SimulationPort(std::shared_ptr<Simulation> sim) : sim_(std::move(sim)) {}

    void step(double dt) override { sim_->step(dt); }
    std::string phase() const override { return sim_->phase; }
    int point_number() const override { return sim_->point_number; }
    double point_time() const override { return sim_->point_time; }
    double phase_time() const override { return sim_->phase_time; }
    std::string match_id() const override { return sim_->match_id; }
    nlohmann::json events() const override;
    void clear_events() override { sim_->events.clear(); }
    nlohmann::json player_stats(int id) const override;
    Simulation* simulation() override { return sim_.get(); }

private:
    std::shared_ptr<Simulation> sim_;
};

} // namespace velkora
