#include "shell/arena_bridge.h"

#include "engine/simulation.h"
#include "shell/main.h"

namespace velkora {

using json = nlohmann::json;

void ArenaBridge::sync(int selected, double dt) {
    Simulation* s = game_.engine_sim();
    if (!s || !view_) return;
    view_->arena().sync(*s, selected, dt);
    view_->update();
}

void ArenaBridge::impact(const json&, int, int, const json&) {}

void ArenaBridge::power_trace(const json&, const json&) {}

void ArenaBridge::reset_effects() {}

void ArenaBridge::prepare_animation_bindings() {}

void ArenaBridge::show_warmup_effects() {}

void ArenaBridge::finish_warmup() {}

} // namespace velkora
