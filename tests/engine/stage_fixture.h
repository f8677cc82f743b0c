#pragma once
// A small staged match: a layout of a few obstacles, a live point, every player parked in a
// corner (holding, not shooting) until a test places the few it needs.
#include <algorithm>
#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/ammunition.h"
#include "engine/dump.h"
#include "engine/powers.h"
#include "engine/teamplay.h"
#include "sim_fixture.h"

namespace velkora::test {

// Two covers in each half, a low snake rail on the left and a dorito on the right.
inline nlohmann::json stage_modules() {
    return nlohmann::json::array({module("box", 30, 33, 2.0, 1.0, 1.3), module("box", 30, 12, 2.0, 1.0, 1.3),
                                  module("box", 8, 33, 2.0, 1.0, 1.3), module("box", 8, 12, 2.0, 1.0, 1.3),
                                  module("snake", 5, 22.5, 0.8, 8.0, 0.8), module("dorito", 26, 22.5, 1.6, 1.6, 1.4)});
}

class Stage {
public:
    Simulation sim;

    explicit Stage(const nlohmann::json& modules = stage_modules(), bool counted = false, std::int64_t seed = 5,
                   bool network = false) {
        sim.network_match = network;
        const MatchData d = data_with_modules(modules);
        EXPECT_TRUE(sim.setup(d, 0, 1, seed));
        sim.configure_ammo(counted);
    }

    // Makes the point live and parks every player but those listed.
    void go(std::initializer_list<int> keep = {}) {
        sim.begin_point();
        for (SimPlayer& p : sim.players)
            if (std::find(keep.begin(), keep.end(), p.id) == keep.end()) park(p);
        tally();
    }

    // Gives a player a power (his record is read again).
    void give_power(int id, const nlohmann::json& special) {
        SimPlayer& p = sim.players[id];
        p.stats["special"] = special;
        p.attr.read(p.stats);
    }

    // A ball of `shooter`'s side 2 m from `target`, flying straight at his body.
    void ball_at(int shooter, int target) {
        const SimPlayer& s = sim.players[shooter];
        const SimPlayer& t = sim.players[target];
        Vec2 dir = (t.pos - s.pos).normalized();
        Ball b;
        b.pos = b.prev = t.pos - dir * 2.0;
        b.h = b.prev_h = 0.6 * t.height;
        b.firing_pos = s.pos;
        b.dir = dir;
        b.speed = sim.rules.vitesse_initiale;
        b.vz = 0.5 * sim.rules.gravite * 2.0 / b.speed;
        b.team = s.team;
        b.shooter = s.id;
        sim.bullets.push_back(b);
    }

    // Out of the way: in a far corner of his own half, holding and not shooting.
    void park(SimPlayer& p) {
        sim.stop_route(p);
        const Vec2 at{1.0 + 0.9 * p.slot, p.team == 0 ? 44.2 : 0.8};
        p.pos = p.anchor = p.dest = at;
        p.cover = -1;
        p.mode = "hold";
        p.shooting_paused = true;
        p.opening_until = 0;
        p.target = -1;
        p.breakout_running = false;
    }

    // Stands a player at a spot, free to act (automatic mode, shooting allowed).
    SimPlayer& put(int id, Vec2 at) {
        SimPlayer& p = sim.players[id];
        sim.stop_route(p);
        p.pos = p.anchor = p.dest = at;
        p.cover = sim.nearest_cover(at);
        p.mode = "auto";
        p.shooting_paused = false;
        p.opening_until = 0;
        p.breakout_running = false;
        p.manual_until = 0;
        p.cover_pause = 0;
        p.reaction = 0;
        return p;
    }

    // Steps for the given time; stops early when `until` answers true.
    int run(double seconds, const std::function<bool()>& until = {}) {
        const int steps = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < steps; ++i) {
            if (sim.phase != "live") return i;
            sim.step(1.0 / 60.0);
            tally();
            if (until && until()) return i + 1;
        }
        return steps;
    }

    int count(EventType type, int id = -1) const {
        int n = 0;
        for (const SimEvent& e : seen)
            if (e.type == type && (id < 0 || e.id == id)) ++n;
        return n;
    }
    const SimEvent* last(EventType type, int id = -1) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->type == type && (id < 0 || it->id == id)) return &*it;
        return nullptr;
    }

    std::vector<SimEvent> seen; // every event since go()

private:
    void tally() {
        seen.insert(seen.end(), sim.events.begin(), sim.events.end());
        sim.events.clear();
    }
};

} // namespace velkora::test
