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

    // Waiting figures of one side that interpenetrate are moved apart: each pair whose contact
    // spheres come closer than SPREAD_GAP has its places pushed away from each other along the
    // line between their roots, from the next frame on (at most MAX_SPREAD from the seat).
    static constexpr double SPREAD_GAP = 0.02;
    static constexpr double MAX_SPREAD = 1.0;
    static void separate(Arena& arena, const Simulation& sim);
    static void separate(Arena& arena, const std::vector<SimPlayer>& players, const std::string& phase,
                         const std::vector<Obstacle>& modules);

    // How many contact searches ran (for tests).
    static inline long searches = 0;
};

} // namespace velkora
