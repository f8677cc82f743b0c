#pragma once
// What the shell calls on the 3D arena of a running match (the view3d arena implements it).
#include <nlohmann/json.hpp>

namespace velkora {

class ArenaPort {
public:
    virtual ~ArenaPort() = default;
    virtual void sync(int selected, double dt) = 0;
    virtual void impact(const nlohmann::json& pos, int team, int bunker, const nlohmann::json& incoming) = 0;
    virtual void power_trace(const nlohmann::json& from, const nlohmann::json& to) = 0;
    virtual void reset_effects() = 0;
    // The match warm-up: bind every animation once, show every effect once, then clear them.
    virtual void prepare_animation_bindings() {}
    virtual void show_warmup_effects() {}
    virtual void finish_warmup() {}
    // False once the arena's view is gone.
    virtual bool alive() const { return true; }
};

} // namespace velkora
