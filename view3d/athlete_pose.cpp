// One frame of a figure's pose: clip choice from the player's state, the reload layer and its pod,
// the jersey's reload pulse, the blob shadow, the body scale and lean.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/render/clip.h"
#include "view3d/athlete.h"
#include "view3d/running_motion.h"
#include "view3d/secondary_motion.h"

namespace velkora {

namespace {

double clamp(double v, double lo, double hi) {
    return std::min(hi, std::max(lo, v));
}

bool aiming_clip(const std::string& name) {
    return name == "Tir_droite" || name == "Tir_gauche";
}

double program_ms() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

void Athlete::update(AthleteActor& a, const PoseSample& s, const std::vector<Obstacle>& obstacles,
                     double dt) {
    // 1. Put back what the layers changed last frame, the last applied first.
    a.start_bones.restore(a.skeleton);
    SecondaryMotion::clear(a);
    RunningMotion::clear(a);

    // 2. Clock.
    a.visual_time = a.visual_time.value_or(s.id * 0.73) + std::max(0.0, dt);

    // 3. Travel estimate; a jump of 2 m or more is a new placement, not a movement.
    const Vec2 d = a.has_previous_pos ? s.pos - a.previous_pos : Vec2{0, 0};
    a.previous_pos = s.pos;
    a.has_previous_pos = true;
    const double moved = d.length();
    if (moved >= 2.0)
        a.travel = {0, 0};
    else if (dt > 0)
        a.travel += (d / std::max(dt, 0.001) - a.travel) * std::min(1.0, 14.0 * dt);

    const Vec2 right{-s.face.y, s.face.x};
    const std::string current = a.animation ? a.animation->current_clip() : a.pose;
    const bool moving = s.alive && s.speed > (current.rfind("Ramper", 0) == 0 ? 0.1 : 0.18);
    const bool crouching = s.height < 0.75 * s.standing;
    const bool prone = s.height < 0.4 * s.standing && s.jump_time <= 0 && s.slide <= 0;
    const bool jumping = s.jump_time > 0;
    const bool sliding = s.slide > 0 && !jumping;
    const bool shuffling = s.cover >= 0 && !s.has_path && s.jump_time <= 0;

    // 4. Marker hand from the side of the spot (or of the cover) the player stands on.
    if (s.alive && !s.has_path && s.jump_time <= 0 && s.cover >= 0 && s.cover < int(obstacles.size())) {
        double lateral = (s.pos - s.anchor).dot(right);
        if (std::abs(lateral) < 0.16) lateral = (s.pos - obstacles[std::size_t(s.cover)].center()).dot(right);
        if (std::abs(lateral) > 0.16) a.hand_target = lateral > 0 ? 1.0 : -1.0;
    }

    // 5. The hand is latched for the whole reload.
    bool left = a.hand_target < 0;
    if (s.reload > 0) {
        if (a.reload_progress < 0) a.reload_left = left;
        left = a.reload_left;
    }

    // 6 to 9. Clip choice.
    std::string chosen =
        moving ? (left ? "Course_gauche" : "Course")
               : (crouching ? (left ? "Accroupi_gauche" : "Accroupi") : (left ? "Tir_gauche" : "Tir_droite"));
    if (moving && !prone && !jumping && !sliding) {
        Vec2 u = a.travel.normalized();
        if (u.length_squared() < 0.1 && s.has_path) u = (s.first_waypoint - s.pos).normalized();
        const double forward = u.dot(s.face), side = u.dot(right);
        const double threshold = a.locomotion.rfind("Pas_", 0) == 0 ? 0.66 : 0.77;
        if (std::abs(side) > threshold)
            a.locomotion = side > 0 ? "Pas_droite" : "Pas_gauche";
        else if (forward < -0.4)
            a.locomotion = "Recul";
        else
            a.locomotion = "Course";
        const std::string mg = left ? "_MG" : "";
        if (a.locomotion == "Course")
            chosen = left ? "Course_gauche" : "Course";
        else
            chosen = a.locomotion + mg;
        if (crouching) {
            if (a.locomotion == "Course") chosen = "Course_basse" + mg;
            if (a.locomotion == "Recul") chosen = "Recul_bas" + mg;
            if (a.locomotion == "Pas_gauche") chosen = "Pas_bas_gauche" + mg;
            if (a.locomotion == "Pas_droite") chosen = "Pas_bas_droite" + mg;
        }
    }
    if (prone) chosen = std::string(moving ? "Ramper" : "Au_sol") + (left ? "_gauche" : "");
    if (jumping)
        chosen = left ? "Saut_MG" : "Saut";
    else if (sliding)
        chosen = left ? "Glissade_MG" : "Glissade";

    render::ClipPlayer* player = a.animation;
    // 10. A new clip.
    if (player && chosen != a.pose) {
        double phase = -1;
        if (locomotion_clip(player->current_clip()) && locomotion_clip(chosen))
            phase = player->position() / std::max(0.01, player->length());
        player->clear_queue();
        if (!moving && !crouching && !jumping && !sliding && aiming_clip(a.pose) && aiming_clip(chosen)) {
            player->play(chosen == "Tir_gauche" ? "Vers_gauche" : "Vers_droite", 0.08);
            player->queue(chosen);
        } else {
            player->play(chosen, (jumping || sliding || s.start_waiting) ? 0.0 : 0.2);
        }
        // The stride goes on across a change of gait or hand.
        if (phase >= 0) player->seek(phase * player->length(), true);
        a.pose = chosen;
    }

    // 11, 12. Gait speed and playback rate.
    a.gait_speed += (s.speed - a.gait_speed) * std::min(1.0, 10.0 * dt);
    double rate = 1.0;
    if (moving) rate = clamp(a.gait_speed / (a.locomotion == "Course" ? 3.2 : 2.2), 0.55, 1.85);
    if (crouching && moving && !prone) rate = clamp(a.gait_speed / 1.8, 0.65, 1.7);
    if (prone) rate = moving ? clamp(a.gait_speed / 2.0, 0.65, 1.65) : 1.0;

    // 13. Main clip time: the jump and slide clips follow their timers.
    if (player) {
        if (jumping) {
            player->seek(clamp(1.0 - s.jump_time / std::max(0.01, s.jump_duration), 0, 1) * player->length(),
                         true);
        } else if (sliding) {
            player->seek(clamp(1.0 - s.slide / SLIDE_SECONDS, 0, 1) * player->length(), true);
        } else {
            player->speed_scale = rate;
            player->advance(dt);
        }
    }

    // 14. Reload layer, after the main clip so that its arm tracks win.
    render::ClipPlayer* layer = a.reload_animation;
    if (s.reload > 0 && s.alive) {
        const double progress = clamp(1.0 - s.reload / std::max(0.01, s.reload_total), 0, 1);
        const std::string clip =
            std::string(prone ? "Recharge_sol" : (crouching ? "Recharge_basse" : "Recharge")) +
            (left ? "_gauche" : "");
        if (layer && layer->has_clip(clip)) {
            if (layer->current_clip() != clip) layer->play(clip);
            layer->seek(progress * layer->length(), true);
        }
        if (a.reload_pod) a.reload_pod->visible = progress >= 0.22 && progress < 0.82;
        a.reload_progress = progress;
    } else {
        if (layer) layer->stop();
        if (a.reload_pod) a.reload_pod->visible = false;
        a.reload_progress = -1.0;
    }

    // 15. The motion layers, over the clip and the reload layer.
    RunningMotion::apply(a, s);
    SecondaryMotion::apply(a, s);

    // 16. Reload pulse of the jersey while a perfect active reload is possible.
    set_reload_pulse(a, s.reload_window() ? 0.5 + 0.5 * std::sin(0.018 * program_ms()) : 0.0);

    // 17. The shadow stays on the ground while the root rises with the player.
    if (a.shadow) {
        const float lift = float(clamp(s.lift, 0, 1));
        a.shadow->position.setY(float(0.018 - s.lift));
        a.shadow->scale = QVector3D(1 - 0.16f * lift, 1, prone ? 1.7f : 1 - 0.12f * lift);
    }

    // 18, 19. Body scale and lean.
    if (a.body) {
        const float scale = float(s.standing / 1.8 * a.visual_scale * (s.dump_active ? 1.25 : 1.0));
        a.body->scale = QVector3D(scale, scale, scale);
        double pitch = 0, roll = 0;
        if (moving && !prone && !jumping && !sliding) {
            const Vec2 u = a.travel.normalized();
            pitch = 0.025 * u.dot(s.face);
            roll = -0.045 * u.dot(right);
        }
        if (shuffling && !crouching && !prone && s.reload <= 0)
            roll = -0.1 * clamp((s.pos - s.anchor).dot(right), -1, 1);
        const double k = std::min(1.0, 12.0 * dt);
        a.lean_pitch += (pitch - a.lean_pitch) * k;
        a.lean_roll += (roll - a.lean_roll) * k;
        a.body->rotation = render::from_euler_yxz(QVector3D(float(a.lean_pitch), 0, float(a.lean_roll)));
    }
}

} // namespace velkora
