/*
 * Passes the frame loop's calls on to the 3D view and does nothing once that view is gone. sync()
 * and the two warm-up display steps also ask for a repaint; the other calls change the arena
 * without requesting one themselves.
 */
#include "shell/arena_bridge.h"

#include "engine/simulation.h"
#include "shell/main.h"
#include "view3d/close_look.h"

namespace velkora {

using json = nlohmann::json;

void ArenaBridge::sync(int selected, double dt) {
    Simulation* s = game_.engine_sim();
    if (!s || !view_) return;
    view_->arena().sync(*s, selected, dt);
    // Comes after the sync, so the close look works on the arena as it stands in this frame.
    if (game_.qa_mode == "closeup-live") close_look(view_->arena(), *s);
    view_->update();
}

// Points from events: a malformed one draws nothing.
void ArenaBridge::impact(const json& pos, int team, int bunker, const json& incoming) {
    Vec3 at, dir{0, 0, -1};
    if (!view_ || !read_point(pos, at)) return;
    // A bad direction falls back to -Z and the impact is still drawn; only a bad position cancels
    // it.
    if (!read_point(incoming, dir)) dir = {0, 0, -1};
    view_->arena().impact(at, team, bunker, dir);
}

void ArenaBridge::power_trace(const json& from, const json& to) {
    Vec3 a, b;
    if (!view_ || !read_point(from, a) || !read_point(to, b)) return;
    view_->arena().power_trace(a, b);
}

void ArenaBridge::reset_effects() {
    if (view_) view_->arena().reset_effects();
}

void ArenaBridge::prepare_animation_bindings() {
    if (view_) view_->arena().prepare_animation_bindings();
}

void ArenaBridge::show_warmup_effects() {
    if (!view_) return;
    view_->arena().show_warmup_effects();
    view_->update();
}

void ArenaBridge::finish_warmup() {
    if (!view_) return;
    view_->arena().finish_warmup();
    view_->update();
}

} // namespace velkora
