#pragma once
// Field callouts: which obstacle a player stands at and what it is called, and each side's
// scan for the next position call.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace velkora {

class Simulation;
struct SimPlayer;

class FieldCalls {
public:
    std::array<std::map<std::string, double>, 2> announced;
    std::array<double, 2> next_scan{0.0, 0.0};

    static bool valid_code(const std::string& value);
    void build(const std::vector<Obstacle>& modules);
    static double surface_distance(Vec2 pos, const Obstacle& m);
    static const char* family_at(const Obstacle& m, const std::vector<Obstacle>& modules);
    std::string announcement_at(const Simulation& sim, const SimPlayer& p) const;
    static bool visible(const Simulation& sim, const SimPlayer& a, const SimPlayer& b);
    void tick(Simulation& sim, SimPlayer& p);
};

} // namespace velkora
