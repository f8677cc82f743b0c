// The art lab's poses: clip preparation, pose changes with the hand switch, pause, and each
// frame's motion layers, recoil pulse and reload pods.
#include <cmath>

#include "platform/render/clip_library.h"
#include "platform/render/clip_player.h"
#include "platform/render/render_view.h"
#include "screens/art_lab.h"
#include "view3d/running_motion.h"
#include "view3d/secondary_motion.h"

namespace velkora {

using render::Node;

namespace {
// rfind with position 0 can match only at the start, so the rest of the string is not searched.
bool starts(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
bool shot_pose(const std::string& clip) {
    return clip == "Tir_droite" || clip == "Tir_gauche";
}
} // namespace

// Gives the player a library of copied clips with this page's loop rules. The "Vers_" hand
// switches play once, so that the pose queued behind them can follow; all other clips loop.
void ArtLab::prepare_clips(AthleteActor& figure) {
    render::ClipPlayer* player = figure.animation;
    if (!player || !player->library()) return;
    // The figure's own copies: the play rules below must not reach the shared library.
    auto library = std::make_shared<render::ClipLibrary>();
    for (const auto& clip : player->library()->clips()) {
        auto copy = clip->copy();
        copy->loop = starts(copy->name, "Vers_") ? render::LoopMode::None : render::LoopMode::Linear;
        library->add(std::move(copy));
    }
    player->set_library(std::move(library));
}

void ArtLab::play_pose(render::ClipPlayer* player, const std::string& from, const std::string& to) {
    if (!player) return;
    // A hold still queued from an earlier hand switch would otherwise start over the new pose.
    player->clear_queue();
    if (!paused && shot_pose(from) && shot_pose(to) && from != to) {
        // The hand switch first, then the new hold.
        player->play(to == "Tir_gauche" ? "Vers_gauche" : "Vers_droite", 0.05);
        player->queue(to);
        return;
    }
    // While paused nothing advances the player, so a blend could not progress: the pose is set
    // without one and moved to its first frame at once.
    player->play(to, paused ? 0.0 : 0.15);
    if (paused) player->seek(0.0, true);
}

void ArtLab::choose_pose(const std::string& clip) {
    // Read before `mode` changes, since play_pose needs the old pose to recognise a hand switch.
    const std::string from = mode;
    // 1.
    mode = clip;
    // −1 means no earlier reload sample, so a first frame cannot count as a passed drop point.
    captain_progress = -1;
    if (captain.reload_pod) captain.reload_pod->visible = false;
    // 2-3.
    auto replay = [&](AthleteActor& a, render::ClipPlayer* player) {
        SecondaryMotion::clear(a);
        RunningMotion::clear(a);
        play_pose(player, from, clip);
    };
    replay(captain, captain.animation);
    for (auto& f : figures)
        replay(f.figure, f.animation);
    // 4.
    refresh_controls();
    if (view_) view_->update();
}

void ArtLab::toggle_pause() {
    // The players move only when the page advances them: pausing stops that.
    paused = !paused;
    refresh_controls();
}

void ArtLab::step(double dt) {
    step_figure(captain, captain.animation, captain_progress, dt);
    for (auto& f : figures)
        step_figure(f.figure, f.animation, f.progress, dt);
}

// Last frame's motion layers come off before the clip advances and are applied again on top of the
// new pose. This also runs while paused, with both clocks standing still.
void ArtLab::step_figure(AthleteActor& a, render::ClipPlayer* player, double& progress, double dt) {
    // 1.
    SecondaryMotion::clear(a);
    RunningMotion::clear(a);
    // 2.
    if (!paused) {
        if (player) player->advance(dt);
        a.visual_time = a.visual_time.value_or(0.0) + dt;
    }
    const bool running = mode == "Course";
    // 3.
    PoseSample s;
    s.id = a.id;
    s.team = a.team;
    s.alive = true;
    s.standing = 1.8;
    if (running) {
        s.speed = 4.5;
        s.height = 1.8;
        RunningMotion::apply(a, s);
    }
    // 4.
    s.speed = running ? 4.5 : 0.0;
    s.height = mode == "Ramper" ? 0.6 : 1.8;
    s.reload = mode == "Recharge" ? 1.0 : 0.0;
    // A pulse every 0.1 s that falls from 0.06 to 0 and then rests for 0.04 s: at time 0.12 the
    // phase is 0.02 and the flash 0.04.
    if (shot_pose(mode)) s.flash = std::max(0.0, 0.06 - std::fmod(a.visual_time.value_or(0.0), 0.1));
    SecondaryMotion::apply(a, s);
    // 5. The reload pod.
    Node* pod = a.reload_pod;
    if (mode != "Recharge") {
        if (pod) pod->visible = false;
        progress = -1;
        return;
    }
    // The share of the clip already played; the 0.01 floor avoids a division by zero on an empty
    // clip.
    const double now = player ? player->position() / std::max(0.01, player->length()) : 0.0;
    if (pod) pod->visible = now >= 0.22 && now < 0.82;
    // Only the frame that passes 0.82 drops a pod: 0.80 to 0.83 does, 0.83 to 0.86 does not. When
    // the clip loops, the share falls back and the next round can drop again.
    if (progress >= 0 && progress < 0.82 && now >= 0.82 && a.root)
        drop_pod(a.root->global_transform().map(QVector3D()) + QVector3D(0.4f, 0.06f, 0.2f));
    progress = now;
}

void ArtLab::drop_pod(const QVector3D& at) {
    static const auto material = render::Material::standard("76919a", 0.4f);
    auto* pod = pods_->add_new<Node>("dropped_pod_" + std::to_string(drops++));
    pod->mesh = render::Mesh::cached("art-lab-pod",
                                     [] { return render::shapes::cylinder(0.036f, 0.036f, 0.265f, 12); });
    pod->material = material;
    pod->position = at;
    pod->rotation = render::from_euler_yxz(QVector3D(float(M_PI / 2), 0.6f, 0.0f));
    dropped.push_back(pod);
    // The limit is shared by the captain and all field figures. pods_ owns the nodes and `dropped`
    // only lists them, so the oldest leaves both.
    if (int(dropped.size()) > MAX_DROPPED) {
        pods_->remove(dropped.front());
        dropped.erase(dropped.begin());
    }
}

} // namespace velkora
