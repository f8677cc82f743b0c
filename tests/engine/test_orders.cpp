// The coach's orders: each kind accepted in the right phase and state, and every refusal
// answering false with nothing changed.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::official_data;
using velkora::test::run;

namespace {

// What a refused order could disturb, in a form that compares with ==. Events are kept only as a
// count, so clearing the list between two snapshots would show up as a change.
struct Snapshot {
    json players = json::array();
    std::size_t events = 0;
    std::string stats;
};

Snapshot snapshot(const Simulation& sim) {
    Snapshot s;
    for (const SimPlayer& p : sim.players)
        s.players.push_back(to_json(p, false));
    s.events = sim.events.size();
    for (const auto& r : sim.match_stats)
        s.stats += to_json(r).dump();
    return s;
}

// The text names the case in the failure message, since many cases share this one check.
void expect_unchanged(const Snapshot& before, const Simulation& sim, const std::string& what) {
    const Snapshot after = snapshot(sim);
    EXPECT_TRUE(before.players == after.players) << what;
    EXPECT_EQ(before.events, after.events) << what;
    EXPECT_EQ(before.stats, after.stats) << what;
}

// A live point, players settled in cover a few seconds in.
void settled(Simulation& sim) {
    // The plans have to be installed before the point begins. Events are cleared last, so that a
    // test sees only those its own orders cause. The fixed setup values keep the situation the
    // same on each run.
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 21));
    install_headless_plans(sim);
    sim.begin_point();
    run(sim, 4);
    sim.events.clear();
}

// Gives the slot of the first player of the team who is alive and not in the middle of a jump, or
// -1 if there is none. Callers use it directly as an index into sim.players, which fits team 0
// only: its opponents sit at 5 to 9.
int living(const Simulation& sim, int team) {
    for (const SimPlayer& p : sim.players)
        if (p.alive && p.team == team && !p.jumping()) return p.slot;
    return -1;
}

} // namespace

TEST(Orders, EachKindAcceptedWhenLive) {
    struct Case {
        const char* kind;
        bool needs_reload; // a reload must be running
    };
    const Case cases[] = {{"move", false}, {"run_shoot", false}, {"dive", false},
                          {"fire", false}, {"stop_fire", false}, {"hold", false},
                          {"auto", false}, {"reload", false},    {"reload_timing", true}};
    for (const Case& c : cases) {
        // A new match for each kind, so that an earlier order cannot influence the next one.
        Simulation sim;
        settled(sim);
        const int slot = living(sim, 0);
        ASSERT_GE(slot, 0);
        SimPlayer& p = sim.players[slot];
        int target = -1;
        Vec2 pos{18, 22.5};
        // A full loader would make the order refused, so some ammunition is taken away first.
        if (std::string(c.kind) == "reload") p.ammo = 10;
        if (c.needs_reload) {
            p.ammo = 0;
            ASSERT_TRUE(sim.reload(p));
            // A reload tap names the reload it is meant for: the target carries the serial instead
            // of a player.
            target = p.reload_serial;
            pos = {0, 0};
        }
        if (std::string(c.kind) == "fire") target = sim.nearest_fire_target(p.pos, 0);
        const int moves = sim.match_stats[p.id].moves;
        // Cleared again because starting the reload above may already have added an event.
        sim.events.clear();
        EXPECT_TRUE(sim.order(slot, c.kind, pos, target, 0)) << c.kind;
        const std::string kind = c.kind;
        if (kind == "move" || kind == "run_shoot" || kind == "dive") {
            EXPECT_FALSE(p.path.empty()) << kind;
            EXPECT_EQ(p.travel_mode, kind);
            EXPECT_EQ(sim.match_stats[p.id].moves, moves + 1);
        }
        if (kind == "dive") {
            // The tapped point may be much farther away than a dive reaches, so the destination is
            // cut to the dive distance, with 1.5 m of slack allowed here.
            EXPECT_LE(p.dest.distance_to(p.pos), sim.rules.plongeon_distance + 1.5);
            EXPECT_GT(p.dive, 0);
        }
        if (kind == "fire") {
            EXPECT_TRUE(p.fire_order);
            EXPECT_EQ(p.fire_target, target);
            EXPECT_EQ(p.mode, "cover");
        }
        if (kind == "stop_fire") {
            EXPECT_TRUE(p.shooting_paused);
        }
        if (kind == "hold") {
            EXPECT_EQ(p.mode, "hold");
        }
        if (kind == "reload") {
            EXPECT_TRUE(p.reloading());
        }
        if (kind == "reload_timing") {
            EXPECT_TRUE(p.reload_attempted);
        }
        // Every kind but "reload" appends its order event (a reload may still speak its line).
        const bool silent = kind == "reload";
        int orders = 0;
        for (const SimEvent& e : sim.events)
            orders += e.type == EventType::Order;
        EXPECT_EQ(orders, silent ? 0 : 1) << kind;
        if (!silent) {
            // The order event has to be the last one, after anything else the order sets off.
            EXPECT_EQ(sim.events.back().kind, kind);
        }
    }
}

TEST(Orders, RefusalsChangeNothing) {
    Simulation sim;
    settled(sim);
    const int slot = living(sim, 0);
    ASSERT_GE(slot, 0);
    SimPlayer& p = sim.players[slot];
    struct Case {
        const char* what;
        int slot;
        const char* kind;
        Vec2 pos;
        int target;
        int team;
    };
    // Each row has one reason to be refused. The field is 36 by 45, so x = 40 and y = -3 lie
    // outside it, and NaN has to be caught as well.
    const std::vector<Case> cases = {
        {"unknown kind", slot, "teleport", {18, 22}, -1, 0},
        {"empty kind", slot, "", {18, 22}, -1, 0},
        {"slot out of range", 5, "move", {18, 22}, -1, 0},
        {"negative slot", -1, "hold", {18, 22}, -1, 0},
        {"team out of range", slot, "move", {18, 22}, -1, 2},
        {"point off the field", slot, "move", {40, 22}, -1, 0},
        {"point below the field", slot, "fire", {18, -3}, -1, 0},
        {"point not finite", slot, "move", {std::nan(""), 22}, -1, 0},
        {"reload tap without reload", slot, "reload_timing", {0, 0}, 1, 0},
        {"full loader", slot, "reload", {0, 0}, -1, 0},
        {"ammo mode without counting", slot, "ammo_eco", {0, 0}, -1, 0},
    };
    // The full loader row depends on this, as the player may have fired during the first seconds.
    p.ammo = sim.rules.loader;
    for (const Case& c : cases) {
        // Taken anew for each row, so a change is reported under the row that caused it.
        const Snapshot before = snapshot(sim);
        EXPECT_FALSE(sim.order(c.slot, c.kind, c.pos, c.target, c.team)) << c.what;
        expect_unchanged(before, sim, c.what);
    }
    // A dead player.
    sim.eliminate(p, -1);
    sim.events.clear();
    // Taken after the elimination, which itself changes the player and the statistics; only the
    // orders that follow are under test.
    const Snapshot dead = snapshot(sim);
    for (const char* kind : {"move", "fire", "hold", "auto", "reload", "stop_fire"})
        EXPECT_FALSE(sim.order(slot, kind, {18, 22}, -1, 0)) << kind;
    expect_unchanged(dead, sim, "dead player");
}

TEST(Orders, RefusedOutsideTheLivePhase) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 1, 1, 3));
    install_headless_plans(sim);
    const Snapshot prep = snapshot(sim);
    for (const char* kind : {"move", "fire", "hold", "auto", "reload", "dive", "run_shoot", "stop_fire"})
        EXPECT_FALSE(sim.order(0, kind, {18, 22}, -1, 0)) << kind;
    expect_unchanged(prep, sim, "prep");
    // The toggles work in preparation and during the point only.
    EXPECT_TRUE(sim.toggle_move_fire(1));
    EXPECT_TRUE(sim.toggle_shoot(1));
    // The countdown accepts neither orders nor toggles, although the same toggles worked just
    // before in preparation.
    sim.start_countdown();
    EXPECT_FALSE(sim.order(0, "move", {18, 22}, -1, 0));
    EXPECT_FALSE(sim.toggle_shoot(1));
    EXPECT_FALSE(sim.toggle_move_fire(1));
    sim.begin_point();
    run(sim, 0.5);
    // Ends the point by hand, so the test does not depend on how the match would go.
    sim.end_point(0, "test");
    EXPECT_FALSE(sim.order(0, "hold", {18, 22}, -1, 0));
    EXPECT_FALSE(sim.toggle_shoot(1));
}

TEST(Orders, FireTargetsAndMoves) {
    Simulation sim;
    settled(sim);
    const int slot = living(sim, 0);
    ASSERT_GE(slot, 0);
    SimPlayer& p = sim.players[slot];
    // A fire order naming a team-mate aims at the opponent nearest the tapped point.
    const Vec2 zone = sim.players[5].alive ? sim.players[5].pos : sim.players[6].pos;
    const int nearest = sim.nearest_fire_target(zone, 0);
    // The modulo keeps the target within 0 to 4 and never on the player himself: slot 4 names
    // player 0.
    ASSERT_TRUE(sim.order(slot, "fire", zone, (slot + 1) % 5, 0));
    EXPECT_EQ(p.fire_target, nearest);
    // The event carries the position of the opponent actually chosen, not the tapped point.
    EXPECT_EQ(sim.events.back().pos, sim.players[nearest].pos);
    // A manual move to within 0.05 m of the current destination keeps the route.
    ASSERT_TRUE(sim.order(slot, "move", {18, 35.5}, -1, 0)); // an open spot, away from every cover
    const PathList path = p.path;
    const int moves = sim.match_stats[p.id].moves;
    // The shift of 0.01 on both axes is about 0.014 m, well under the 0.05 m limit. The order is
    // accepted, but the path stays and no move is counted.
    ASSERT_TRUE(sim.order(slot, "move", p.dest + Vec2{0.01, 0.01}, -1, 0));
    EXPECT_EQ(p.path, path);
    EXPECT_EQ(sim.match_stats[p.id].moves, moves);
    // With nobody left to face, a tap inside an obstacle goes to its free spot.
    for (int id = 5; id < 10; ++id)
        sim.eliminate(sim.players[id], -1);
    sim.events.clear();
    std::size_t k = 0;
    // Looks for the first obstacle that is not low. The ASSERT after the loop guards the index, in
    // case the layout has only low ones.
    while (k < sim.modules.size() && sim.modules[k].low)
        ++k;
    ASSERT_LT(k, sim.modules.size());
    const Obstacle& m = sim.modules[k];
    // Drops the route and any jump left from the earlier order, so the next move starts from rest.
    p.path.clear();
    p.vaults.clear();
    p.jump_time = 0;
    ASSERT_TRUE(sim.order(slot, "move", m.center(), -1, 0));
    EXPECT_LT(p.dest.distance_to(sim.free_spot(m.center())), 1e-9);
    // With no opponent left a fire order is refused.
    EXPECT_FALSE(sim.order(slot, "fire", {18, 10}, -1, 0));
}

TEST(Orders, ReloadTimingWindowAndSerials) {
    Simulation sim;
    settled(sim);
    const int slot = living(sim, 0);
    ASSERT_GE(slot, 0);
    SimPlayer& p = sim.players[slot];
    p.ammo = 0;
    ASSERT_TRUE(sim.reload(p));
    EXPECT_FALSE(sim.reload(p)); // already reloading
    const int serial = p.reload_serial;
    // The window is still closed right after the start, which is why the tap that follows counts
    // as early.
    EXPECT_FALSE(Simulation::reload_window(p));
    EXPECT_TRUE(sim.order(slot, "reload_timing", {0, 0}, serial, 0)); // early
    EXPECT_EQ(p.reload_result, "early");
    EXPECT_FALSE(sim.order(slot, "reload_timing", {0, 0}, serial, 0)); // once per reload
    // A perfect tap speeds the reload up.
    p.reload = 0;
    p.ammo = 0;
    ASSERT_TRUE(sim.reload(p));
    // The field holds the time left, not the time spent. With 70 percent left, 30 percent has
    // passed, which lies inside the window.
    p.reload = p.reload_total * (1 - 0.3);
    EXPECT_TRUE(Simulation::reload_window(p));
    // Each reload has its own serial, so a tap meant for the previous one is refused. It does not
    // use up the single attempt, as the next line still succeeds.
    EXPECT_FALSE(sim.order(slot, "reload_timing", {0, 0}, serial, 0)); // the old serial
    EXPECT_TRUE(sim.order(slot, "reload_timing", {0, 0}, p.reload_serial, 0));
    EXPECT_EQ(p.reload_result, "perfect");
    EXPECT_DOUBLE_EQ(p.reload_rate, 1.18);
    // Late: past the window's end.
    p.reload = 0;
    p.ammo = 0;
    ASSERT_TRUE(sim.reload(p));
    // Only 10 percent is left, so 90 percent has passed and the window is over. A late tap costs
    // speed: the rate drops to 0.88, against 1.18 for a perfect one.
    p.reload = p.reload_total * 0.1;
    EXPECT_TRUE(sim.order(slot, "reload_timing", {0, 0}, p.reload_serial, 0));
    EXPECT_EQ(p.reload_result, "late");
    EXPECT_DOUBLE_EQ(p.reload_rate, 0.88);
}

TEST(Orders, ARefusedOrderLeavesAChargeRunning) {
    Simulation sim;
    settled(sim);
    const int slot = living(sim, 0);
    ASSERT_GE(slot, 0);
    SimPlayer& p = sim.players[slot];
    // Full on purpose, so that the reload order below is one of the refused ones.
    p.ammo = sim.rules.loader;
    // The charge is set up directly through its fields instead of through an order, so the test
    // does not depend on the conditions for starting one.
    p.dump_active = true;
    p.dump_target = 7;
    p.mode = "dump";
    const Snapshot before = snapshot(sim);
    // Three different refusals: an unknown kind, a state that does not allow the order and a point
    // off the field. The check for validity has to come before the charge is ended, or a refused
    // order would stop it.
    EXPECT_FALSE(sim.order(slot, "teleport", {18, 22}, -1, 0));
    EXPECT_FALSE(sim.order(slot, "reload", {0, 0}, -1, 0)); // full loader
    EXPECT_FALSE(sim.order(slot, "move", {-5, 22}, -1, 0));
    expect_unchanged(before, sim, "charge");
    EXPECT_TRUE(p.dump_active);
    // An accepted order other than fire and stop_fire ends the charge first.
    EXPECT_TRUE(sim.order(slot, "hold", {0, 0}, -1, 0));
    EXPECT_FALSE(p.dump_active);
    EXPECT_EQ(p.mode, "hold");
}
