#include "engine/dump.h"

#include "engine/simulation.h"

namespace velkora {

// The charge itself (spot search, aim, return to shelter) is filled in with the dump component;
// until then no charge is available.

void Dump::init_player(SimPlayer& p) {
    p.dump_active = p.dump_returning = p.dump_manual_aim = p.dump_fire_paused = false;
    p.dump_target = p.dump_cover = p.dump_aim_target = -1;
    p.dump_time = p.dump_repath = 0.0;
    p.dump_goal = NO_POINT;
    p.dump_aim_point = {0, 0};
    p.daily_dump_counted = false;
}

bool Dump::available(const Simulation&, const SimPlayer&) {
    return false;
}

bool Dump::activate(Simulation&, SimPlayer&) {
    return false;
}

bool Dump::aim(Simulation&, SimPlayer&, Vec2, int, bool) {
    return false;
}

void Dump::tick(Simulation&, SimPlayer&, double) {}

void Dump::finish(Simulation& sim, SimPlayer& p) {
    p.dump_active = false;
    p.dump_target = -1;
    p.dump_time = 0.0;
    p.dump_returning = false;
    p.dump_cover = -1;
    p.dump_manual_aim = false;
    p.dump_aim_target = -1;
    p.dump_fire_paused = false;
    sim.stop_route(p);
    p.fire_order = false;
    p.fire_target = -1;
    p.target = -1;
    p.shooting_paused = true;
    p.flash = 0;
    p.mode = "hold";
    p.cover_pause = 3.0;
    p.think = 0;
    p.advance = 3.0;
}

void Dump::hit(Simulation& sim, SimPlayer& p) {
    finish(sim, p);
}

DumpRoute Dump::approach(Simulation&, const SimPlayer&, int) {
    return {};
}

void Dump::install_route(SimPlayer& p, const DumpRoute& r) {
    p.dest = r.pos;
    p.path = r.route.path;
    p.vaults = r.route.vaults;
    p.anchor = p.pos;
    p.pending_move = false;
    p.manual_route = true;
    p.reaction = 0;
    p.cover = -1;
    p.crawl_cover = -1;
    p.slide = p.dive = 0;
    p.slide_used = true;
    p.trip_distance = 0;
    p.peek = {0, 0};
}

} // namespace velkora
