// The running sway of the clavicles and the marker.
#include "view3d/running_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/render/clip.h"
#include "view3d/athlete.h"

namespace velkora {

// Returns 0 without an animation, where both sines of the sway vanish and the bones keep their
// clip pose. The floor of 0.01 on the length keeps a zero-length clip from dividing by zero.
double RunningMotion::clip_phase(const AthleteActor& figure) {
    if (!figure.animation) return 0.0;
    return 2.0 * M_PI * figure.animation->position() / std::max(0.01, figure.animation->length());
}

void RunningMotion::write_bone(render::Skeleton& skeleton, SavedPose& saved, int bone, const QQuaternion& turn,
                               const QVector3D& offset) {
    // The save has to come before the write, or `clear` would have no untouched pose to go back
    // to.
    saved.save(skeleton, bone);
    render::BonePose pose = skeleton.bone_pose(bone);
    // The position turns along with the rotation, so the bone swings about its parent's origin
    // instead of spinning in place.
    pose.position = turn.rotatedVector(pose.position) + offset;
    pose.rotation = turn * pose.rotation;
    skeleton.set_bone_pose(bone, pose);
}

void RunningMotion::look_up(const AthleteActor& figure, render::Skeleton*& skeleton, std::vector<int>& bones) {
    skeleton = Athlete::find_skeleton(figure.model);
    bones.clear();
    if (!skeleton) return;
    for (const char* name : {"clavicle_l", "clavicle_r", "marker"}) {
        const int b = skeleton->find_bone(name);
        if (b >= 0) bones.push_back(b);
    }
}

void RunningMotion::apply(AthleteActor& a, const PoseSample& s) {
    if (!s.alive || s.speed < 0.4 || s.move_fire || s.fire_order || s.dump_active || s.reload > 0 ||
        s.jump_time > 0 || s.slide > 0 || s.height < 0.75 * s.standing)
        return;
    // The ready flag is set even when no skeleton turns up, so the search runs once per figure and
    // not every frame.
    if (!a.running_ready) {
        look_up(a, a.running_skeleton, a.running_bones);
        a.running_ready = true;
    }
    if (!a.running_skeleton) return;
    const double amount = std::clamp(s.speed / 5.0, 0.0, 1.0);
    const double phi = clip_phase(a);
    // Pitch runs at twice the clip's rate, once per step, while yaw and roll run once per cycle.
    // At a quarter of the clip (phi = π/2) pitch is 0 and the other two peak at 0.075.
    const QQuaternion turn = render::from_euler_yxz(
        QVector3D(float(0.055 * std::sin(2 * phi) * amount), float(0.075 * std::sin(phi) * amount),
                  float(0.075 * std::sin(phi) * amount)));
    // The lift stays between 0 and 0.02, so the bones rise from the clip pose and do not sink
    // below it.
    const QVector3D offset(0, float(0.01 * (1 - std::cos(2 * phi)) * amount), 0);
    for (int b : a.running_bones)
        write_bone(*a.running_skeleton, a.running_pose, b, turn, offset);
    // Readers later in the frame (stance clearance, start pose) see the swayed pose.
    a.running_skeleton->update_globals();
}

void RunningMotion::clear(AthleteActor& a) {
    a.running_pose.restore(a.running_skeleton ? a.running_skeleton : a.skeleton);
}

} // namespace velkora
