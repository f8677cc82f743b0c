#pragma once
// The running sway: the clavicles and the marker swing in step with the run clip. `apply` saves
// the local poses it changes; `clear` puts them back at the start of the next frame.
#include "view3d/athlete_actor.h"
#include "view3d/pose_sample.h"

namespace velkora {

class RunningMotion {
public:
    static void apply(AthleteActor& figure, const PoseSample& sample);
    static void clear(AthleteActor& figure);

    // Phase of the figure's main clip, 2π × position / length.
    static double clip_phase(const AthleteActor& figure);
    // Writes a bone with a turn (in the parent's frame) and an offset, saving its pose first.
    static void write_bone(render::Skeleton& skeleton, SavedPose& saved, int bone, const QQuaternion& turn,
                           const QVector3D& offset);
    // Looks up the skeleton and the bones `clavicle_l`, `clavicle_r`, `marker` that exist.
    static void look_up(const AthleteActor& figure, render::Skeleton*& skeleton, std::vector<int>& bones);
};

} // namespace velkora
