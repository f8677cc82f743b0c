#pragma once
// The dump charge: run at the nearest opponent, shoot him point-blank, dive back to shelter.
#include "engine/route.h"

namespace velkora {

class Simulation;
struct SimPlayer;

// A route found by the charge's searches: its end point and, for a shelter, the obstacle.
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
    static void update_aim(Simulation& sim, SimPlayer& p, const SimPlayer& target);
    static void tick(Simulation& sim, SimPlayer& p, double dt);
    static void finish(Simulation& sim, SimPlayer& p);
    static void hit(Simulation& sim, SimPlayer& p);
    // The spot right beside `target` (a player id) and the route there; both searches use one
    // flood of the walk graph for all their candidate spots.
    static DumpRoute approach(Simulation& sim, const SimPlayer& p, int target);
    static DumpRoute shelter(Simulation& sim, const SimPlayer& p);
    static void install_route(SimPlayer& p, const DumpRoute& route);
};

} // namespace velkora
