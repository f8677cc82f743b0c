#pragma once
// Keeps a posed figure out of the nearby bunkers: contact spheres on the bones, the smallest
// horizontal shift that clears them by 0.025 m, applied to the body node and the ground cues
// (never to the root, which stays at the player's place).
#include <array>
#include <vector>

#include "engine/geometry.h"
#include "engine/sim_player.h"
#include "view3d/athlete_actor.h"

namespace velkora {

class StanceClearance {
public:
    struct Contact {
        const char* bone;
        double radius;
    };
    struct Link {
        int a, b; // indices into CONTACTS
    };
    static const std::array<Contact, AthleteActor::CLEARANCE_CONTACTS> CONTACTS;
    static const std::array<Link, 8> LINKS;
    static constexpr double PROP_RADIUS = 0.055;
    static const std::array<QVector3D, 2> HEAD_PROPS; // the mask, in the skeleton's rest frame

    // A sphere: centre as an offset from the root in the root's parent frame, radius in metres.
    struct Sphere {
        double x = 0, y = 0, z = 0, r = 0;
    };
    static constexpr int MAX_SPHERES = AthleteActor::CLEARANCE_CONTACTS + 8 + 2;
    struct Spheres {
        std::array<Sphere, MAX_SPHERES> items;
        int count = 0;
        void add(const Sphere& s) {
            if (count < MAX_SPHERES) items[std::size_t(count++)] = s;
        }
        const Sphere* begin() const { return items.data(); }
        const Sphere* end() const { return items.data() + count; }
    };

    static void prepare(AthleteActor& figure, render::Skeleton* skeleton);
    static Spheres samples(const AthleteActor& figure);
    // The shift (layout metres) that clears the spheres placed at `origin` from the obstacles.
    static Vec2 solve(Vec2 origin, const Spheres& spheres, const Obstacle* const* obstacles, int count);
    static Vec2 solve(Vec2 origin, const Spheres& spheres, const std::vector<Obstacle>& obstacles);
    static void fit(AthleteActor& figure, const SimPlayer& sample, const std::vector<Obstacle>& obstacles,
                    double dt = 1.0);

    // How many times `fit` sampled a skeleton (for tests and benchmarks).
    static inline long sampled = 0;
};

} // namespace velkora
