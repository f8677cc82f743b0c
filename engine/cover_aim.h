#pragma once
// The peeking solver: the spot beside a player's cover from which he sees his target, with a
// short route of at most one bend, and the side-steps out and back.
#include <array>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/geometry.h"

namespace velkora {

class Simulation;
struct SimPlayer;

struct PeekSolution {
    Vec2 goal;
    FixedVec<Vec2, 2> route; // [goal] or [bend, goal]; empty when the anchor sees the target
    double height = 0;
    bool clear = false;
};

class CoverAim {
public:
    static constexpr double RADIUS = 2.5;
    static constexpr double TRAVEL_LIMIT = 3.8;

    void reset();
    PeekSolution solve(Simulation& sim, SimPlayer& p, Vec2 target, double target_h);
    static double gap(Vec2 point, const Obstacle& m);
    static bool occupied(const Simulation& sim, const SimPlayer& p, Vec2 point);
    static FixedVec<Vec2, 2> local_route(const Simulation& sim, Vec2 origin, Vec2 goal, const Obstacle& m,
                                         Vec2 toward, const Vec2* boundary = nullptr);
    void step_toward(Simulation& sim, SimPlayer& p, const PeekSolution& solution, double dt, double speed);
    void return_to_cover(Simulation& sim, SimPlayer& p, double dt, double speed);

private:
    struct Cached {
        bool valid = false;
        Vec2 anchor;
        int cover = -1;
        Vec2 target;
        double target_h = 0;
        PeekSolution solution;
    };
    std::array<Cached, 10> cache_{};
    // The 24 directions around a cover, turned with it, for the last covers solved around.
    struct Ways {
        int cover = -1;
        double angle = 0;
        std::array<Vec2, 24> dirs{};
    };
    std::array<Ways, 16> ways_{};
    // Spots around an anchor (240: 10 rings of 24) looked at and found usable whatever the target;
    // the obstacles stay as they are through a point (reset).
    struct Spots {
        bool used = false;
        Vec2 anchor;
        int cover = -1;
        double radius = 0; // the player radius they were found with
        std::array<std::uint64_t, 4> seen{}, open{};
    };
    std::array<Spots, 32> spots_{};
    Spots& spots(Vec2 anchor, int cover, double radius);
    const std::array<Vec2, 24>& ways(int cover, const Obstacle& m);
};

} // namespace velkora
