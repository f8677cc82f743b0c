#pragma once
// The player state a figure is posed from: a simulation player, or a few keys set by a menu
// screen (every other field keeps its default).
#include "engine/sim_player.h"
#include "engine/vec.h"

namespace velkora {

struct PoseSample {
    int id = 0;
    int team = 0;
    Vec2 pos{0, 0};
    Vec2 face{0, -1};
    bool alive = true;
    double speed = 0.0;
    double height = 1.8;
    double standing = 1.8;
    bool has_path = false;
    Vec2 first_waypoint{0, 0};
    int cover = -1;
    Vec2 anchor{0, 0};
    double jump_time = 0.0;
    double jump_duration = 0.6;
    double slide = 0.0; // a slide lasts 0.65 s
    double reload = 0.0;
    double reload_total = 0.0;
    bool reload_attempted = false;
    double lift = 0.0;
    bool dump_active = false;
    bool start_waiting = false;
    bool move_fire = false;
    bool fire_order = false;
    double flash = 0.0;
    double dive = 0.0;

    static PoseSample of(const SimPlayer& p) {
        PoseSample s;
        s.id = p.id;
        s.team = p.team;
        s.pos = p.pos;
        s.face = p.face;
        s.alive = p.alive;
        s.speed = p.speed;
        s.height = p.height;
        s.standing = p.standing;
        s.has_path = !p.path.empty();
        if (s.has_path) s.first_waypoint = p.path[0];
        s.cover = p.cover;
        s.anchor = p.anchor;
        s.jump_time = p.jump_time;
        s.jump_duration = p.jump_duration;
        s.slide = p.slide;
        s.reload = p.reload;
        s.reload_total = p.reload_total;
        s.reload_attempted = p.reload_attempted;
        s.lift = p.lift;
        s.dump_active = p.dump_active;
        s.move_fire = p.move_fire;
        s.fire_order = p.fire_order;
        s.flash = p.flash;
        s.dive = p.dive;
        return s;
    }

    // The active-reload window of the simulation (same test as Simulation::reload_window).
    bool reload_window() const {
        if (!alive || reload <= 0.0 || reload_attempted) return false;
        const double total = reload_total > 0.01 ? reload_total : 0.01;
        const double progress = 1.0 - reload / total;
        const double last = 0.22 + 2.0 / total;
        return progress >= 0.22 && progress <= (last < 0.78 ? last : 0.78);
    }
};

} // namespace velkora
