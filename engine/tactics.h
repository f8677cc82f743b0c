#pragma once
// The computer side's team plan for a point: jobs, lanes, first covers and advance rules.
#include <map>
#include <string>

#include "engine/vec.h"

namespace velkora {

class Simulation;
struct SimPlayer;

struct TacticsAssignment {
    std::string role; // "anchor", "back", "insert" or "attack"
    int lane = 1;
    Vec2 position;
    int cover = -1;
};

class Tactics {
public:
    std::map<int, TacticsAssignment> assignments;
    int attacker = -1;
    int attack_lane = 2;
    int snake_lane = 2;

    void reset();
    int lane(const Simulation& sim, Vec2 point) const;
    void prepare(Simulation& sim);
    bool may_advance(Simulation& sim, const SimPlayer& p);
    bool position_allowed(const Simulation& sim, const SimPlayer& p, Vec2 point, int cover) const;
    Vec2 opening_lane(Simulation& sim, const SimPlayer& p);
    const TacticsAssignment* assignment(int id) const {
        auto it = assignments.find(id);
        return it == assignments.end() ? nullptr : &it->second;
    }
};

} // namespace velkora
