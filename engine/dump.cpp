/*
 * Drives one player's charge at an opponent and the run to shelter after it. activate picks a
 * target, lays a route beside him and sets the charge fields; tick then runs it step by step,
 * refreshing the aim through update_aim and laying a new route when the target has moved away. hit
 * closes the charge through finish, then uses shelter to start the return, which tick ends once
 * the path is empty. approach and shelter both pass candidate spots to best_route. All lasting
 * state sits in the player's dump_ fields, and a player's id doubles as his index in sim.players.
 */
#include "engine/dump.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/powers.h"
#include "engine/simulation.h"

namespace velkora {

namespace {

// A candidate spot of a search, with a lower bound of its value (the straight distance stands
// for the route's length) and its place in the search order for ties.
struct Candidate {
    Vec2 spot;
    double base = 0; // the value without the route length
    double bound = 0;
    int order = 0;
};

// Lower bound first, search order on ties (stable insertion sort: no heap buffer).
template <std::size_t N> void sort_candidates(Candidate (&c)[N], int n) {
    for (int k = 1; k < n; ++k) {
        const Candidate v = c[k];
        int j = k;
        for (; j > 0 && (c[j - 1].bound > v.bound || (c[j - 1].bound == v.bound && c[j - 1].order > v.order));
             --j)
            c[j] = c[j - 1];
        c[j] = v;
    }
}

// The least value of base + route length among the candidates, the first in search order on
// ties. Routes come from one flood from `start` (grown toward the disc of the candidates when
// one is given), started on the first need; a candidate whose bound cannot beat the best so far
// needs no route.
template <std::size_t N>
bool best_route(Simulation& sim, Vec2 start, Candidate (&c)[N], int n, bool& flooded, DumpRoute& out,
                Vec2 focus = NO_POINT, double focus_radius = 0.0) {
    sort_candidates(c, n);
    double best_value = 0;
    int best_order = -1;
    for (int i = 0; i < n; ++i) {
        // Leaving the loop, rather than skipping one candidate, relies on the sort above: later
        // bounds are at least as large. With a best value of 5.2, a next bound of 5.4 ends the
        // search.
        if (best_order >= 0 &&
            (c[i].bound > best_value || (c[i].bound == best_value && c[i].order > best_order)))
            break;
        // The caller owns `flooded`, so several calls share one flood. That holds only while they
        // pass the same start, and the focus counts only in the call that starts the flood.
        if (!flooded) {
            sim.walk_flood.start(sim, start, focus, focus_radius);
            flooded = true;
        }
        Route r = sim.walk_flood.route_to(sim, c[i].spot);
        if (r.empty()) continue;
        const double value = c[i].base + Simulation::route_length(start, r.path);
        // Candidates come in order of bound, not of search, so equal values still need the order
        // compared here.
        if (best_order < 0 || value < best_value || (value == best_value && c[i].order < best_order)) {
            best_value = value;
            best_order = c[i].order;
            out.found = true;
            out.pos = c[i].spot;
            out.route = r;
        }
    }
    return best_order >= 0;
}

// Gives -1 when the list is empty; callers test for it before using the id as an index.
int nearest_opponent(const Simulation& sim, const SimPlayer& p) {
    const FixedVec<int, 10> list = Powers::nearest_enemies(sim, p);
    return list.empty() ? -1 : list.front();
}

// A point at 65% of the current height, raised by the lift: a height of 1.8 with no lift gives
// 1.17.
double aim_height(const SimPlayer& q) {
    return 0.65 * q.height + q.lift;
}

bool both_lines(const Simulation& sim, Vec2 from, double eye, const SimPlayer& q) {
    const double aim = aim_height(q);
    return sim.line_clear(from, eye, q.pos, aim) && sim.near_line_clear(from, eye, q.pos, aim);
}

} // namespace

// Puts the charge fields in their idle state: ids at -1, and NO_POINT as the goal because no
// target position has been routed to yet.
void Dump::init_player(SimPlayer& p) {
    p.dump_active = p.dump_returning = p.dump_manual_aim = p.dump_fire_paused = false;
    p.dump_target = p.dump_cover = p.dump_aim_target = -1;
    p.dump_time = p.dump_repath = 0.0;
    p.dump_goal = NO_POINT;
    p.dump_aim_point = {0, 0};
    p.daily_dump_counted = false;
}

// The other side is computed as 1 - team, so this expects team 0 or 1.
bool Dump::available(const Simulation& sim, const SimPlayer& p) {
    return sim.phase == "live" && p.alive && sim.alive_count(1 - p.team) > 0 && p.power_active != "ghost" &&
           p.power_active != "double";
}

// Tries rings of 16 spots around the target, the closest ring first. A spot must be free, not
// taken, in sight of him on both line tests and joined to him by a walkable segment. A missing or
// dead target gives a result with found false.
DumpRoute Dump::approach(Simulation& sim, const SimPlayer& p, int target) {
    DumpRoute out;
    const SimPlayer* t = sim.player(target);
    if (!t || !t->alive) return out;
    // In the air the search starts from the landing point, where a new route can first be
    // followed.
    const Vec2 start = p.jumping() ? p.jump_to : p.pos;
    // The sight test uses the standing height whatever the present posture: 1.8 gives an eye at
    // 1.584.
    const double eye = 0.88 * p.standing;
    const Vec2 away = start - t->pos;
    const double alpha = std::atan2(away.y, away.x);
    bool flooded = false;
    for (double radius : {1.25, 1.9, 2.6}) {
        Candidate cands[16];
        int n = 0;
        for (int k = 0; k < 16; ++k) {
            // Angles start on the runner's side of the target: k = 0 faces him and k = 8 lies
            // directly beyond the target.
            const double a = alpha + k * 22.5 * std::numbers::pi / 180.0;
            const Vec2 spot = t->pos + Vec2{std::cos(a), std::sin(a)} * radius;
            if (!sim.is_free(spot) || sim.occupied_cover(spot, p.id, p.team) || !both_lines(sim, spot, eye, *t) ||
                !sim.walkable_segment(spot, t->pos))
                continue;
            // The radius term is equal for all spots of one ring, and rings are not weighed
            // against each other, so within a ring the route length decides.
            cands[n++] = {spot, 0.4 * radius, start.distance_to(spot) + 0.4 * radius, k};
        }
        // The first radius with any reachable spot gives the answer.
        if (best_route(sim, start, cands, n, flooded, out, t->pos, 2.6)) return out;
    }
    return out;
}

// Goes through the obstacles from the nearest outward and stops at the first with a reachable spot
// that hides the player from someone. Among that obstacle's spots, the one covering the most
// opponents wins, then the shortest route.
DumpRoute Dump::shelter(Simulation& sim, const SimPlayer& p) {
    DumpRoute out;
    const Vec2 start = p.jumping() ? p.jump_to : p.pos;
    constexpr int MAX = ObstacleIndex::MAX_OBSTACLES;
    const int count = std::min(static_cast<int>(sim.modules.size()), MAX);
    int order[MAX];
    double gap[MAX];
    // Insertion sort on the gap to the start. The strict comparison keeps obstacles with equal
    // gaps in module order.
    for (int i = 0; i < count; ++i) {
        const double g = Geo::rect_gap(start, sim.modules[i]);
        int j = i;
        for (; j > 0 && gap[j - 1] > g; --j) {
            gap[j] = gap[j - 1];
            order[j] = order[j - 1];
        }
        gap[j] = g;
        order[j] = i;
    }
    const double margin = sim.rules.rayon_m + 0.16;
    const int opponents = sim.alive_count(1 - p.team);
    // Stands in for the opponents as the point to hide from when none is alive, which is the case
    // when tick calls hit for want of a next target.
    const Vec2 base = p.team == 0 ? Vec2{18.0, 1.3} : Vec2{18.0, 43.7};
    bool flooded = false;
    for (int oi = 0; oi < count; ++oi) {
        const int index = order[oi];
        const Obstacle& m = sim.modules[index];
        // The cover test runs from a low point, scaled down for low obstacles: height 1.0 gives
        // 0.4, while 1.5 gives the cap of 0.45.
        const double h = std::min(0.45, 0.4 * m.h);
        auto enters = [&](Vec3 a, Vec3 b) {
            // A miss comes back as -1, so the lower limit is needed to tell it from a hit at the
            // very start of the line.
            const double t = Geo::bunker_hit(a, b, m);
            return t >= 0.0 && t <= 1.0;
        };
        // Room for four sides of nine steps; both loops and this size must change together.
        Candidate cands[36];
        int n = 0;
        for (int side = 0; side < 4; ++side)
            for (int step = 0; step < 9; ++step) {
                // Runs along the side from corner to corner: step 0 gives -1, step 4 its middle,
                // step 8 gives 1.
                const double t = -1.0 + 0.25 * step;
                Vec2 local;
                if (side == 0) local = {-(m.w / 2 + margin), t * m.d / 2};
                if (side == 1) local = {m.w / 2 + margin, t * m.d / 2};
                if (side == 2) local = {t * m.w / 2, -(m.d / 2 + margin)};
                if (side == 3) local = {t * m.w / 2, m.d / 2 + margin};
                const Vec2 spot = m.world(local);
                // Spots are laid around the bounding rectangle. The last test drops those that end
                // up too far from the real outline, as near the corners of a round or pointed
                // shape.
                if (!sim.is_free(spot) || sim.occupied_cover(spot, p.id, p.team) ||
                    !Geo::ground_inside(spot, m, sim.rules.rayon_m + 0.65))
                    continue;
                const Vec3 from = at_height(spot, h);
                int covered = 0;
                if (opponents > 0) {
                    for (const SimPlayer& q : sim.players)
                        if (q.alive && q.team != p.team && enters(from, at_height(q.pos, 0.65 * q.standing)))
                            ++covered;
                } else if (enters(from, at_height(base, h))) {
                    covered = 1;
                }
                if (covered == 0) continue;
                // Lower is better, and one more covered opponent outweighs up to 100 of route: two
                // covered at 12 give -188, one covered at 3 gives -97.
                const double value = -100.0 * covered;
                cands[n++] = {spot, value, value + start.distance_to(spot), side * 9 + step};
            }
        if (best_route(sim, start, cands, n, flooded, out)) {
            out.cover = index;
            return out;
        }
    }
    return out;
}

// Replaces destination, path and vaults together, as the vaults belong to that path, and cancels
// slide, dive, peek and pending move. Both cover fields are cleared, so a caller that wants one
// must set it afterwards, as hit does.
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

// The player is left untouched until a target and a route are found, so a refused call does not
// disturb his current orders.
bool Dump::activate(Simulation& sim, SimPlayer& p) {
    if (!available(sim, p) || p.dump_active) return false;
    const int target = nearest_opponent(sim, p);
    if (target < 0) return false;
    const DumpRoute r = approach(sim, p, target);
    if (!r.found) return false;
    p.dump_returning = false;
    p.dump_cover = -1;
    p.dump_manual_aim = false;
    p.dump_aim_target = -1;
    p.dump_aim_point = {0, 0};
    p.dump_fire_paused = false;
    p.dump_active = true;
    p.daily_dump_counted = false;
    p.dump_target = target;
    p.dump_time = 0.0;
    p.dump_repath = 0.45;
    p.dump_goal = sim.players[target].pos;
    p.fire_order = false;
    p.fire_target = -1;
    p.shooting_paused = true;
    p.opening_until = 0;
    p.target = -1;
    p.mode = "dump";
    if (!p.jumping()) {
        install_route(p, r);
    } else {
        // A route is laid right after the landing.
        p.dump_goal = NO_POINT;
        // With no goal and a spent timer, the first tick after the landing goes straight to the
        // route search.
        p.dump_repath = 0.0;
    }
    sim.match_stats[p.id].moves += 1;
    return true;
}

// Works only during a charge. An id that is not a living opponent becomes -1, which leaves the
// bare point as the aim; `paused` holds fire and also switches manual aim off.
bool Dump::aim(Simulation& sim, SimPlayer& p, Vec2 point, int target_id, bool paused) {
    if (!p.dump_active) return false;
    p.dump_manual_aim = !paused;
    p.dump_fire_paused = paused;
    p.dump_aim_point = point;
    p.dump_aim_target = sim.alive_opponent(target_id, p.team) ? target_id : -1;
    p.fire_order = !paused;
    p.shooting_paused = paused;
    p.fire_point = point;
    p.fire_target = p.dump_aim_target;
    p.aim_age = 0;
    p.peek_age = 0;
    return true;
}

void Dump::update_aim(Simulation& sim, SimPlayer& p, const SimPlayer& target) {
    // A manually chosen man who is gone hands the aim back to the automatic choice. A manual aim
    // at a bare point has id -1 and stays.
    if (p.dump_manual_aim && p.dump_aim_target >= 0 && !sim.alive_opponent(p.dump_aim_target, p.team)) {
        p.dump_manual_aim = false;
        p.dump_aim_target = -1;
    }
    int choice = -1;
    if (p.dump_manual_aim) {
        choice = p.dump_aim_target;
        p.fire_point = choice >= 0 ? sim.players[choice].pos : p.dump_aim_point;
    } else if (!p.dump_fire_paused) {
        // The heading is toward the first path point more than 0.08 away, as a nearer one gives no
        // useful direction; without such a point it is toward the target.
        Vec2 forward = (target.pos - p.pos).normalized();
        for (const Vec2& w : p.path)
            if (w.distance_to(p.pos) > 0.08) {
                forward = (w - p.pos).normalized();
                break;
            }
        const double eye = 0.88 * p.standing;
        double best = 0;
        for (const SimPlayer& q : sim.players) {
            if (!q.alive || q.team == p.team) continue;
            const double d = p.pos.distance_to(q.pos);
            if (d > sim.rules.portee_m) continue;
            // Beyond 2.8 only opponents within 60 degrees of the heading qualify (cosine 0.5);
            // closer ones count in any direction.
            if (d > 2.8 && (q.pos - p.pos).normalized().dot(forward) < 0.5) continue;
            if (!both_lines(sim, p.pos, eye, q)) continue;
            // The bonus puts the charge's own target first whenever he qualifies: at 12 he scores
            // -88, ahead of another man at 3.
            const double value = d - (q.id == target.id ? 100.0 : 0.0);
            if (choice < 0 || value < best) {
                choice = q.id;
                best = value;
            }
        }
        if (choice >= 0) p.fire_point = sim.players[choice].pos;
    }
    // Manual aim fires even with no man chosen, at the bare point; automatic aim needs a choice.
    p.fire_order = !p.dump_fire_paused && (p.dump_manual_aim || choice >= 0);
    p.fire_target = choice;
    p.shooting_paused = !p.fire_order;
}

// A return and a charge are separate branches, the return tested first. Death or the end of live
// play closes either one through finish.
void Dump::tick(Simulation& sim, SimPlayer& p, double dt) {
    const bool live = sim.phase == "live";
    if (p.dump_returning) {
        if (!p.alive || !live) {
            finish(sim, p);
            return;
        }
        // Written again on each step, so a fire order given during the return does not last.
        p.shooting_paused = true;
        p.fire_order = false;
        p.fire_target = p.target = -1;
        p.mode = "hold";
        p.manual_route = true;
        // The shelter becomes his cover only on arrival; install_route had cleared it for the run.
        if (!p.jumping() && p.path.empty()) {
            p.cover = p.dump_cover;
            p.dump_returning = false;
            p.dump_cover = -1;
            p.think = 0;
        }
        return;
    }
    if (!p.dump_active) return;
    p.dump_time += dt;
    if (!p.alive || !live) {
        finish(sim, p);
        return;
    }
    if (!sim.alive_opponent(p.dump_target, p.team)) {
        const int next = nearest_opponent(sim, p);
        if (next < 0) {
            hit(sim, p);
            return;
        }
        p.dump_target = next;
        // Drops the old goal and timer so that a route to the new target is sought in this same
        // step, unless he is already close or in the air.
        p.dump_goal = NO_POINT;
        p.dump_repath = 0.0;
    }
    const SimPlayer& t = sim.players[p.dump_target];
    // The ordinary decisions stay out of a charge.
    p.mode = "dump";
    p.manual_route = true;
    // Refilled on each step so these timers do not run out during the charge; finish gives them
    // ordinary values again.
    p.advance = p.think = 999.0;
    p.support_id = -1;
    update_aim(sim, p, t);

    const double eye = 0.88 * p.standing;
    // A runner must come within 1.65 to stop, but once stopped he stays put up to 2.8. At a
    // distance of 2.0 a runner keeps going while a standing man holds, so small moves of the
    // target do not restart the run.
    const double reach = p.path.empty() ? 2.8 : 1.65;
    const bool close = p.pos.distance_to(t.pos) <= reach && both_lines(sim, p.pos, eye, t) &&
                       sim.walkable_segment(p.pos, t.pos);
    if (close && !p.jumping()) {
        // Stopping beside the target does not end the charge: dump_active stays set until hit or
        // finish is called.
        sim.stop_route(p);
        p.manual_route = true;
        p.cover = -1;
        p.height = p.standing;
        p.aim_age = std::max(p.aim_age, 0.8);
        return;
    }
    // The timer also runs down in the air, but no route is laid before the landing.
    p.dump_repath -= dt;
    if (p.jumping()) return;
    if (p.dump_repath <= 0 && !p.path.empty() && t.pos.distance_to(p.dump_goal) > 0.6) {
        // The laid route still ends beside him: keep it.
        const double d = p.dest.distance_to(t.pos);
        if (d >= 0.65 && d <= 2.8 && sim.walkable_segment(p.dest, t.pos) &&
            sim.near_line_clear(p.dest, eye, t.pos, aim_height(t))) {
            // Taking his present position as the goal and restarting the timer makes the search
            // below pass over this step.
            p.dump_goal = t.pos;
            p.dump_repath = 0.8;
        }
    }
    // Searches again once the target is more than 1.1 from where the route was laid for, or when
    // the path has run out. A shift of 0.9 with a path left keeps the old route.
    if (p.dump_repath <= 0 && (t.pos.distance_to(p.dump_goal) > 1.1 || p.path.empty())) {
        const DumpRoute r = approach(sim, p, t.id);
        if (!r.found) {
            // Waits half a second before the next search and leaves the present path as it is.
            p.dump_repath = 0.5;
            return;
        }
        install_route(p, r);
        p.dump_goal = t.pos;
        p.dump_repath = 0.8;
    }
}

// Clears charge and return alike, so it serves an aborted run as well as a completed one. The goal
// and the route timer are left alone because activate sets them afresh.
void Dump::finish(Simulation& sim, SimPlayer& p) {
    p.dump_active = false;
    p.dump_target = -1;
    p.dump_time = 0.0;
    p.dump_returning = false;
    p.dump_cover = -1;
    p.dump_manual_aim = false;
    p.dump_aim_target = -1;
    p.dump_aim_point = {0, 0};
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

// finish comes first, so the charge is over even when the player is out or no shelter is found.
void Dump::hit(Simulation& sim, SimPlayer& p) {
    finish(sim, p);
    if (!p.alive || sim.phase != "live") return;
    const DumpRoute r = shelter(sim, p);
    if (!r.found) return; // he simply holds
    const bool jumping = p.jumping();
    const Vec2 landing = p.jump_to;
    install_route(p, r);
    // The shelter route begins at the landing point, so that point is put in front of it after
    // install_route has replaced the path.
    if (jumping) p.path.insert_at(0, landing);
    p.dump_returning = true;
    p.dump_cover = r.cover;
    p.mode = "hold";
    // Must follow install_route, which resets crawl_cover.
    if (Simulation::low_rail(sim.modules[r.cover])) p.crawl_cover = r.cover;
}

} // namespace velkora
