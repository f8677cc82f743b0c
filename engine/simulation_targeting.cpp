// Target choice, fire lanes beside hidden targets, and the peek cycle.
#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "engine/teamplay.h"

namespace velkora {

// Returns the id of the most urgent visible charger within 12 m, or -1. One that is after this
// player counts as 3 m closer: at 8 m it scores 5 and beats another at 6 m charging a teammate.
int Simulation::charge_threat(const SimPlayer& p) const {
    int best = -1;
    double best_u = 0;
    const double eye = 0.88 * p.standing;
    for (const SimPlayer& q : players) {
        if (!q.alive || q.team == p.team || !q.dump_active) continue;
        const double d = p.pos.distance_to(q.pos);
        if (d > 12.0) continue;
        const double aim = 0.65 * q.height + q.lift;
        if (!line_clear(p.pos, eye, q.pos, aim) || !near_line_clear(p.pos, eye, q.pos, aim)) continue;
        const double urgency = q.dump_target == p.id ? d - 3.0 : d;
        if (best < 0 || urgency < best_u) {
            best = q.id;
            best_u = urgency;
        }
    }
    return best;
}

// Sources are tried in a fixed order: manual control clears the target, then a charger, the
// supported teammate's target, the current target, and last the best score. A fire order skips the
// charger test, so a nearby charge does not distract from it.
void Simulation::choose_target(SimPlayer& p) {
    // A change of target resets the aiming state, so acquisition starts afresh; keeping the same
    // id preserves it. Clearing tracked_until makes update_player() take a new tracked point at
    // once.
    auto take = [&](int id, bool reset_tracking) {
        if (id != p.target) {
            p.target_age = 0;
            p.aim_age = 0;
            p.was_visible = false;
            if (reset_tracking) p.tracked_until = 0;
        }
        p.target = id;
    };
    if (manual_only(p.team) && p.power_active != "focus") {
        p.target = -1;
        return;
    }
    if (!p.fire_order) {
        const int threat = charge_threat(p);
        if (threat >= 0) {
            take(threat, true);
            return;
        }
    }
    if (p.support_id >= 0 && Teamplay::supporting(*this, p)) {
        const int t = Teamplay::target(*this, p);
        if (t >= 0) {
            take(t, false);
            return;
        }
    }
    // The current target is kept for 8 seconds even when hidden, and after that only while it can
    // be seen. This stops the choice from flipping as scores change from tick to tick.
    if (const SimPlayer* cur = player(p.target);
        cur && cur->alive && cur->team != p.team && cur->pos.distance_to(p.pos) <= rules.portee_m &&
        (p.target_age < 8.0 || line_clear(p.pos, 0.88 * p.standing, cur->pos, 0.65 * cur->height)))
        return;
    int best = -1;
    double best_score = 0;
    for (const SimPlayer& q : players) {
        if (!q.alive || q.team == p.team) continue;
        const double d = q.pos.distance_to(p.pos);
        if (d > rules.portee_m) continue;
        // Visibility can outweigh distance: a standing target in view at 30 m scores 30 + 25 = 55,
        // a hidden one at 10 m scores 50. Equal scores keep the first found.
        double score = 60.0 - d;
        if (line_clear(p.pos, 0.88 * p.height, q.pos, 0.64 * q.height)) score += 25.0;
        if (q.speed > 0.4) score += 12.0;
        if (best < 0 || score > best_score) {
            best = q.id;
            best_score = score;
        }
    }
    take(best, false);
}

Vec2 Simulation::find_peek(SimPlayer& p, Vec2 point, double height) {
    return cover_aim.solve(*this, p, point, height).goal;
}

// Looks for a clear line just beside a hidden target and returns NO_POINT if there is none.
// Although the method is const, it writes the lane fields of p, which serve as its memory between
// ticks.
Vec2 Simulation::fire_lane(SimPlayer& p, Vec2 target, double height) const {
    const double e = 0.88 * p.height;
    const double lane_h = std::max(1.0, height);
    if (p.lane_center.distance_to(target) <= 0.8) {
        if (p.lane_point.x >= 0 && line_clear(p.pos, e, p.lane_point, lane_h)) return p.lane_point;
        // A failed search is not repeated while its timer runs, provided the target, the player
        // and the eye height have hardly moved. update_player() counts lane_age down.
        if (p.lane_age > 0 && p.lane_origin.distance_to(p.pos) <= 0.2 && std::fabs(p.lane_height - e) <= 0.05)
            return NO_POINT;
    }
    // Only a failed search is remembered: a found lane that becomes blocked is searched again at once.
    p.lane_age = 0;
    p.lane_center = target;
    p.lane_origin = p.pos;
    p.lane_height = e;
    p.lane_point = NO_POINT;
    const Vec2 u = (target - p.pos).normalized();
    // n is perpendicular to the line of fire, and q flips the side tried first by id parity.
    // Firing straight along +y, an even id tries 0.45 m toward lower x first and an odd id toward
    // higher x, which spreads the lanes of neighbours.
    const Vec2 n{u.y, -u.x};
    const double q = (p.id % 2 == 0) ? 1.0 : -1.0;
    for (double r : {0.45, 0.8, 1.2, 1.6, 2.0})
        for (double s : {-1.0, 1.0}) {
            const Vec2 c = target + n * (r * s * q);
            if (c.x < 0.5 || c.x > rules.largeur_m - 0.5 || c.y < 0.5 || c.y > rules.longueur_m - 0.5)
                continue;
            if (line_clear(p.pos, e, c, lane_h)) {
                p.lane_point = c;
                p.lane_center = target;
                return c;
            }
        }
    p.lane_age = 0.25;
    return NO_POINT;
}

// Gives the part of the snap cycle, counted from its start, in which the player may stay out of
// cover.
double Simulation::peek_window(const SimPlayer& p) const {
    const bool human = coached(p.team);
    double window = human ? rules.fenetre_tir_humain_s : rules.fenetre_snap_s;
    if (p.support_id >= 0)
        window =
            human ? std::min(2.45, rules.periode_snap_s - 0.35) : std::min(2.1, rules.periode_snap_s - 0.45);
    if (p.suppressed > 0) {
        // Pressure 0 cuts the window to 55 percent and pressure 1 to 38 percent. A computer window
        // of 2.0 s at full pressure becomes 0.76 s, just above its 0.75 floor.
        const double c = std::clamp(p.pressure, 0.0, 1.0);
        const double floor = human ? rules.fenetre_tir_humain_pression_s : 0.75;
        window = std::max(floor, window * (0.55 - 0.17 * c));
    }
    // The last cap leaves at least 0.35 s of shelter in the cycle, whatever the rules or the floor
    // gave.
    return std::min(window, rules.periode_snap_s - 0.35);
}

// The exclusions come first, so a player who moves, charges or has a fire order is not pulled back
// into cover here. With a period of 4 and a window of 1.5, snap values from 1.5 up to 4 mean
// sheltered. A reload or paused fire shelters for the whole cycle.
bool Simulation::sheltering(const SimPlayer& p) const {
    if (p.cover < 0 || !p.path.empty() || p.jumping() || p.dump_active || p.fire_order) return false;
    if (manual_only(p.team)) return false;
    if (p.power_active == "focus" || p.power_active == "pressure" || p.power_active == "double" ||
        p.power_active == "ghost")
        return false;
    if (p.reloading() || p.shooting_paused) return true;
    return p.snap >= peek_window(p);
}

} // namespace velkora
