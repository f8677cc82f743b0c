#pragma once
// Secondary motion: idle breathing and the recoil of a shot on the clavicles and the marker, and
// a head bounce while running. Saves what it changes; `clear` restores it the next frame.
#include "view3d/athlete_actor.h"
#include "view3d/pose_sample.h"

namespace velkora {

class SecondaryMotion {
public:
    static void apply(AthleteActor& figure, const PoseSample& sample);
    static void clear(AthleteActor& figure);
};

} // namespace velkora
