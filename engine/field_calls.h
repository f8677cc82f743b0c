#pragma once
// Field callouts: which obstacle a player stands at and what it is called, and each side's
// scan for the next position call.
#include <array>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace velkora {

class Simulation;
struct SimPlayer;

class FieldCalls {
public:
    static constexpr int CODE_COUNT = 15;
    static const char* const CODES[CODE_COUNT];

    // Per side and code (index in CODES): point time of the side's last callout of it, or a
    // negative value when it was not called this point.
    std::array<std::array<double, CODE_COUNT>, 2> announced{};
    std::array<double, 2> next_scan{0.0, 0.0};

    FieldCalls() { build({}); }

    static bool valid_code(const std::string& value);
    static int code_index(std::string_view value); // -1 when not a code
    void build(const std::vector<Obstacle>& modules);
    static double surface_distance(Vec2 pos, const Obstacle& m);
    static const char* family_at(const Obstacle& m, const std::vector<Obstacle>& modules);
    std::string announcement_at(const Simulation& sim, const SimPlayer& p) const;
    // The same code as an entry of CODES, or "" (no allocation).
    static const char* code_at(const Simulation& sim, const SimPlayer& p);
    static bool visible(const Simulation& sim, const SimPlayer& a, const SimPlayer& b);
    void tick(Simulation& sim, SimPlayer& p);
};

} // namespace velkora
