#pragma once
// Before the point, a waiting figure rests its marker's muzzle on its side's start base: the
// figure is moved so that the muzzle can reach the inflatable's skin, the clavicles and the
// marker are turned onto it, and after the start the figure glides back within 1/8 s.
#include <string>
#include <vector>

#include <QVector3D>

#include "engine/geometry.h"
#include "engine/sim_player.h"
#include "view3d/athlete_actor.h"

namespace velkora {

class Arena;
class Simulation;

class StartPose {
public:
    // The marker's tip in the skeleton's rest frame (body model metres).
    static constexpr float MUZZLE[3] = {-0.14f, 1.552f, 0.835f};
    static constexpr double RELEASE_RATE = 8.0;

    // Puts back the bones the last `apply` turned.
    static void clear(AthleteActor& figure);
    static void apply(Arena& arena, AthleteActor& figure, const SimPlayer& sample, const Simulation& sim,
                      double dt);
    static void apply(Arena& arena, AthleteActor& figure, const SimPlayer& sample, const std::string& phase,
                      const std::vector<Obstacle>& modules, double dt);

    // How many contact searches ran (for tests).
    static inline long searches = 0;
};

} // namespace velkora
