// Breathing, recoil and the running head bounce.
#include "view3d/secondary_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/render/clip.h"
#include "view3d/running_motion.h"

namespace velkora {

void SecondaryMotion::apply(AthleteActor& a, const PoseSample& s) {
    if (!s.alive || s.start_waiting || s.reload > 0 || s.jump_time > 0 || s.slide > 0 || s.dump_active) return;
    const bool prone = s.height < 0.4 * s.standing;
    // Recoil follows the remaining flash: 0.03 gives 0.5, and 0.06 or more gives the full 1.
    const double recoil = std::clamp(s.flash / 0.06, 0.0, 1.0);
    // Speeds from 0.18 to 0.4 count as neither idle nor running, so a figure there shows recoil
    // only.
    const bool idle = s.speed < 0.18 && !prone;
    const bool running = s.speed > 0.4 && !s.move_fire && !s.fire_order && s.height >= 0.75 * s.standing;
    if (!idle && !running && recoil <= 0) return;
    if (!a.secondary_ready) {
        // These are the same bones as the running sway's, held in a separate list and a separate
        // saved pose. The head is looked up apart because only the bounce moves it.
        RunningMotion::look_up(a, a.secondary_skeleton, a.secondary_bones);
        a.secondary_head = a.secondary_skeleton ? a.secondary_skeleton->find_bone("Head") : -1;
        a.secondary_ready = true;
    }
    render::Skeleton* skeleton = a.secondary_skeleton;
    if (!skeleton) return;
    // One breath every 2.856 s.
    const double breath = idle ? 0.0014 * std::sin(2.2 * a.visual_time.value_or(0.0)) : 0.0;
    // Breath is 0 unless the figure is idle, so one shared write serves breathing, recoil or both
    // together.
    if (idle || recoil > 0) {
        const QQuaternion turn = render::from_euler_yxz(QVector3D(float(-0.009 * recoil), 0, float(0.55 * breath)));
        const QVector3D offset(0, float(breath), float(-0.0018 * recoil));
        for (int b : a.secondary_bones)
            RunningMotion::write_bone(*skeleton, a.secondary_pose, b, turn, offset);
    }
    if (running && a.secondary_head >= 0) {
        const double phi = RunningMotion::clip_phase(a);
        const double k = std::clamp(s.speed / 4.5, 0.0, 1.0);
        a.secondary_pose.save(*skeleton, a.secondary_head);
        // The bounce is taken in the head's own frame.
        const QQuaternion bounce =
            render::from_euler_yxz(QVector3D(float(0.009 * std::sin(2 * phi) * k), 0, float(-0.006 * std::sin(phi) * k)));
        skeleton->set_bone_pose_rotation(a.secondary_head, skeleton->bone_pose(a.secondary_head).rotation * bounce);
    }
    // Globals are refreshed once, after the last local write, so that they include both the turn
    // and the bounce.
    skeleton->update_globals();
}

void SecondaryMotion::clear(AthleteActor& a) {
    // When the running sway was applied first, the poses saved here already contain it. The two
    // clears must then run in reverse order to land back on the unswayed pose.
    a.secondary_pose.restore(a.secondary_skeleton ? a.secondary_skeleton : a.skeleton);
}

} // namespace velkora
