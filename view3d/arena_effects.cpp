// The arena's paint effects and its warm-up: the hooks the match screen calls, over PaintEffects.
#include "view3d/arena.h"

namespace velkora {

namespace {
void show_cues(AthleteActor& a, bool on) {
    for (render::Node* n : {a.reload_pod, a.aura, a.power_ring, a.selection_veil})
        if (n) n->visible = on;
}

// Starts each clip at time 0 and advances by nothing, so its tracks are bound without time
// passing. The figure is left in the last clip's pose, so the caller has to restore the right one.
void bind_every_clip(render::ClipPlayer* player) {
    if (!player || !player->library()) return;
    for (const auto& clip : player->library()->clips()) {
        if (!clip) continue;
        player->play(clip->name, 0.0);
        player->advance(0.0);
    }
    player->stop(); // the last pose stays written
}
} // namespace

void Arena::prepare_effects() {
    effects.prepare();
}

void Arena::impact(Vec3 pos, int team, int bunker, Vec3 incoming) {
    effects.impact(pos, team, bunker, incoming);
}

void Arena::power_trace(Vec3 from, Vec3 to) {
    effects.power_trace(from, to);
}

void Arena::reset_effects() {
    // Nodes leave the stage before the list is cleared, since the list holds the pointers needed
    // to find them.
    for (const GroundPod& g : ground_pods)
        if (stage) stage->remove(g.node);
    ground_pods.clear();
    effects.reset();
}

void Arena::prepare_animation_bindings() {
    for (AthleteActor& a : actors) {
        bind_every_clip(a.animation);
        bind_every_clip(a.reload_animation);
        // Binding overwrote the pose, so the figure's current clip is played again if its library
        // has it.
        if (a.animation && a.animation->has_clip(a.pose)) {
            a.animation->play(a.pose, 0.0);
            a.animation->advance(0.0);
        }
    }
}

void Arena::show_warmup_effects() {
    effects.show_warmup();
    // Puts a single ball at the centre, half a unit up, so the instanced mesh is really drawn
    // during warm-up; finish_warmup sets the count back to 0.
    if (rounds && rounds->multimesh && !rounds->multimesh->transforms.empty()) {
        QMatrix4x4 m;
        m.translate(0, 0.5f, 0);
        rounds->multimesh->transforms[0] = m;
        rounds->multimesh->visible_count = 1;
    }
    for (AthleteActor& a : actors)
        show_cues(a, true);
}

void Arena::finish_warmup() {
    effects.finish_warmup();
    if (rounds && rounds->multimesh) rounds->multimesh->visible_count = 0;
    for (AthleteActor& a : actors)
        show_cues(a, false);
}

} // namespace velkora
