#pragma once
// The snake rule: outer snake rails (low "snake" beams near the field's sides) are used from
// their outer side, and the obstacles next to them form the snake side of the field.
#include <vector>

#include "engine/geometry.h"

namespace velkora {

class Simulation;

class SnakeCover {
public:
    static bool is_outer(const Obstacle& m);
    static double gap(Vec2 point, const Obstacle& m);
    static bool near(Vec2 point, const std::vector<Obstacle>& modules, double limit = 1.15);
    static bool station(const Obstacle& m, const std::vector<Obstacle>& modules);
    static int outside_sign(const Obstacle& m);
    static Vec2 destination(const Simulation& sim, const Obstacle& m, Vec2 click);
};

struct SimPlayer;

class ArrivalSlide {
public:
    static bool ready(const Simulation& sim, const SimPlayer& p);
};

} // namespace velkora
