#pragma once
// The arena of a match played without its 3D view: the frame loop steps the simulation and
// syncs this, which draws nothing.
#include "shell/arena_port.h"

namespace velkora {

class ArenaStandIn : public ArenaPort {
public:
    void sync(int, double) override { ++syncs; }
    void impact(const nlohmann::json&, int, int, const nlohmann::json&) override {}
    void power_trace(const nlohmann::json&, const nlohmann::json&) override {}
    void reset_effects() override {}
    long syncs = 0;
};

} // namespace velkora
