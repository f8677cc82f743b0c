#pragma once
// The dump charge: run at the nearest opponent, shoot him point-blank, dive back to shelter.
#include "engine/route.h"

namespace velkora {

class Simulation;
struct SimPlayer;

struct DumpRoute {
    bool found = false;
    Vec2 pos = NO_POINT;
    Route route;
    int cover = -1;
};

class Dump {
public:
    static void init_player(SimPlayer& p);
    static bool available(const Simulation& sim, const SimPlayer& p);
    static bool activate(Simulation& sim, SimPlayer& p);
    static bool aim(Simulation& sim, SimPlayer& p, Vec2 point, int target_id = -1, bool paused = false);
    static void tick(Simulation& sim, SimPlayer& p, double dt);
    static void finish(Simulation& sim, SimPlayer& p);
    static void hit(Simulation& sim, SimPlayer& p);
    static DumpRoute approach(Simulation& sim, const SimPlayer& p, int target);
    static void install_route(SimPlayer& p, const DumpRoute& route);
};

} // namespace velkora
