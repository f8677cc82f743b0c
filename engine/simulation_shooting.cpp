// Shots with dispersion and shot groups, ball flight, pressure, hits and eliminations.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ammunition.h"
#include "engine/dump.h"
#include "engine/powers.h"
#include "engine/simulation.h"
#include "engine/teamplay.h"

namespace velkora {

// Returns the miss in metres, x sideways and y up. It draws from the seeded generator and updates
// the player's shot group, so adding, removing or reordering draws changes every later random
// result of that seed.
Vec2 Simulation::shot_offset(SimPlayer& p, double d, Vec2 direction, bool moving) {
    const double a =
        std::max(0.5, rules.dispersion_base_deg - p.attr.precision / 100.0 * rules.dispersion_bonus_deg);
    // The angle becomes a width at the target's distance, within bounds: 2 degrees at 20 m gives
    // about 0.70, while at 5 m the 0.17 is raised to 0.42.
    double spread = std::clamp(std::tan(a * std::numbers::pi / 180.0) * d, 0.42, 1.6);
    // A fresh aim widens the spread by 30 percent, fading to nothing once aim_age reaches
    // stabilisation_s.
    spread *= 1.3 - 0.3 * std::clamp(p.aim_age / std::max(1e-9, rules.stabilisation_s), 0.0, 1.0);
    if (moving) spread *= rules.dispersion_course + (1.0 - p.attr.coordination / 100.0) * 0.25;
    if (p.suppressed > 0) spread *= 1.0 + (1.0 - p.attr.sang_froid / 100.0) * rules.dispersion_pression;
    const bool computer = computer_side(p.team);
    if (computer) spread *= level().dispersion;
    spread = std::min(spread, moving ? 2.1 : 1.9);
    // The opening factor comes after the cap on purpose of order: at point_time 0 a capped 1.9
    // still grows to about 3.7, then the extra fades out over OPENING_SECONDS.
    const double o = std::clamp(1.0 - point_time / OPENING_SECONDS, 0.0, 1.0);
    spread *= 1.0 + 0.95 * o;

    // Both vectors have unit length, so a dot product below 0.94 means the aim has turned by more
    // than about 20 degrees.
    const bool changed = direction.dot(p.shot_group_dir) < 0.94;
    // The bias is kept for the whole group, so successive balls land near each other; a new one is
    // drawn only on expiry or after a turn.
    if (point_time >= p.shot_group_until || changed) {
        p.shot_group_dir = direction;
        p.shot_group_until = point_time + rng.uniform(1.0, 1.6);
        p.shot_group_bias = rng.uniform(-1.35, 1.35);
        // Pushes the bias away from the centre but keeps its side; a bias of exactly zero goes to
        // the positive side.
        auto at_least = [&](double size) {
            if (std::fabs(p.shot_group_bias) < size) p.shot_group_bias = p.shot_group_bias < 0 ? -size : size;
        };
        if (computer && !p.fire_order && !p.dump_active && d > 5.0) {
            at_least(1.2);
            p.shot_group_until = point_time + rng.uniform(2.5, 3.5);
        }
        if (o > 0.5) at_least(1.05);
        if (changed && p.aim_age < 0.25) at_least(0.75);
    }
    double bias = p.shot_group_bias;
    if (const SimPlayer* t = player(p.fire_order ? p.fire_target : p.target);
        t && t->alive && t->dump_active && t->pos.distance_to(p.pos) <= 12.0)
        bias = std::clamp(bias, -0.65, 0.65);
    // The sideways limit grows with distance: standing at 10 m it is 1.1 m, plus up to 0.25 m
    // during the opening.
    const double limit = std::min(moving ? 3.0 : 2.4, 0.35 + 0.075 * d) + o * std::min(0.75, 0.025 * d);
    // tanh leaves small errors almost unchanged and bends large ones towards the limit, which they
    // cannot pass. The limit stays above 0.35, so the division is sound.
    double lateral =
        limit * std::tanh((bias + std::clamp(rng.normal(0, 0.25), -0.65, 0.65)) * spread / limit);
    double vertical = std::clamp(rng.normal(0, 1), -2.0, 2.0) *
                      std::min(0.5, rules.dispersion_verticale_m + 0.006 * d) * (1 + 0.25 * o);
    if (p.power_active == "focus") {
        lateral *= 0.18;
        vertical *= 0.5;
    }
    // Applied last, so no earlier factor can widen a close dump shot beyond these bounds.
    if (p.dump_active && p.fire_target >= 0 && d <= 2.8) {
        lateral = std::clamp(lateral, -0.1, 0.1);
        vertical = std::clamp(vertical, -0.06, 0.06);
    }
    return {lateral, vertical};
}

// Checks at most the first 3.5 m of flight against obstacles, as four straight pieces of the
// curved path. With v at 70 and r at 20, tau is 0.05 s and each piece covers 0.0125 s.
bool Simulation::muzzle_flight_clear(Vec2 o, double s, Vec2 dir, double v, double vz, double r) const {
    const double tau = std::min(3.5, r) / std::max(1e-9, v);
    Vec2 prev = o;
    double prev_h = s;
    for (int k = 1; k <= 4; ++k) {
        const double t = tau * k / 4.0;
        const Vec2 pos = o + dir * (v * t - 0.5 * rules.deceleration * t * t);
        const double h = s + vz * t - 0.5 * rules.gravite * t * t;
        if (!line_clear(prev, prev_h, pos, h)) return false;
        prev = pos;
        prev_h = h;
    }
    return true;
}

void Simulation::fire(SimPlayer& p, Vec2 aim, double h, bool moving) {
    if (alive_count(1 - p.team) == 0 || !Ammo::allowed(*this, p)) return;
    // At the ball limit the shot is dropped before any random draw, ammunition or cooldown is
    // spent.
    if (static_cast<int>(bullets.size()) >= rules.limite_billes) return;
    const double d = p.pos.distance_to(aim);
    if (d < 1e-6) return;
    const Vec2 direction = (aim - p.pos) / d;
    const Vec2 offset = shot_offset(p, d, direction, moving);
    const double v = rules.vitesse_initiale;
    const double target_h = h + offset.y;
    const double s = 0.88 * p.height;
    // A unit vector at right angles to the aim, so the lateral offset stays in metres.
    const Vec2 n{direction.y, -direction.x};
    bool taken = false;
    Ball ball;
    // Tries the drawn miss, its mirror image, then both at 45 percent, and takes the first with a
    // clear muzzle. An offset of 0.8 gives 0.8, -0.8, 0.36 and -0.36, with no further random
    // draws.
    for (double lateral : {offset.x, -offset.x, 0.45 * offset.x, -0.45 * offset.x}) {
        const Vec2 a = aim + n * lateral;
        const double dist = p.pos.distance_to(a);
        if (dist < 1e-6) continue;
        const Vec2 dir = (a - p.pos) / dist;
        // The ball starts up to 0.43 m ahead of the player, but no more than a quarter of the way,
        // so it cannot start beyond a very close target.
        const Vec2 o = p.pos + dir * std::min(0.43, 0.25 * dist);
        const double r = o.distance_to(a);
        // Solves r = v*t - deceleration*t*t/2 for the flight time. Without deceleration it reduces
        // to r / v; the inner maximum keeps the square root real when the ball would stop before
        // reaching r.
        const double t =
            std::max(0.001, 2 * r / (v + std::sqrt(std::max(1.0, v * v - 2 * rules.deceleration * r))));
        // Chosen so that gravity brings the ball to target_h after t seconds. It relies on the
        // same motion formula as update_bullets(), so change them together.
        const double vz = (target_h - s) / t + 0.5 * rules.gravite * t;
        if (!line_clear(p.pos, s, o, s) || !muzzle_flight_clear(o, s, dir, v, vz, r)) continue;
        ball.pos = ball.prev = o;
        ball.h = ball.prev_h = s;
        ball.dir = dir;
        ball.vz = vz;
        taken = true;
        break;
    }
    // With all four lines blocked no ball, ammunition or statistic is spent; the short wait spaces
    // out the next attempt.
    if (!taken) {
        p.cooldown += 0.1;
        return;
    }
    ball.firing_pos = p.pos;
    ball.speed = v;
    ball.dist = 0;
    ball.team = p.team;
    ball.shooter = p.id;
    ball.pressure_mask = 0;
    ball.pressure_strength = p.power_active == "pressure" ? 2.2 : (p.power_active == "cover" ? 1.65 : 1.0);
    bullets.push_back(ball);
    p.ammo -= 1;
    Ammo::spent(*this, p);
    const double rate = Ammo::cadence(
        *this, p,
        std::min(rules.cadence_max, rules.cadence_base + p.attr.billes / 100.0 * rules.cadence_bonus));
    // Added rather than assigned, so any remaining cooldown carries over. The floor on the rate
    // keeps one shot from adding more than 100 seconds.
    p.cooldown += 1.0 / std::max(0.01, rate);
    p.flash = 0.06;
    p.status = p.fire_order ? "Tir de couverture" : "Au contact";
    match_stats[p.id].shots += 1;
    point_tally[p.id].shots += 1;
    SimEvent& e = push_event(EventType::Shot);
    e.id = p.id;
    e.pos = p.pos;
}

// Scales the hit radius of a player on the breakout run by its distance: 1.0 up to 6 m, 1.175 at
// 13 m, and 1.35 from 20 m on. It ends on arrival or after 10 seconds.
double Simulation::breakout_exposure(const SimPlayer& p) const {
    if (p.breakout_running && !p.path.empty() && point_time <= 10.0)
        return 1.0 + 0.35 * std::clamp((p.breakout_distance - 6.0) / 14.0, 0.0, 1.0);
    return 1.0;
}

// An esquive of 100 shrinks the radius by 15 percent, while an active dump widens it by a quarter.
double Simulation::player_hit_radius(const SimPlayer& p) const {
    return rules.rayon_m * (1.0 - p.attr.esquive / 100.0 * 0.15) * breakout_exposure(p) *
           (p.dump_active ? 1.25 : 1.0);
}

// A ball presses each opponent at most once in its life: pressure_mask holds one bit per player
// id, so ids must stay within the bits of an int. The flight passed in must already end at the
// impact, or players behind an obstacle would be pressed.
void Simulation::apply_ball_pressure(Ball& ball, Vec3 from, Vec3 to, int obstacle) {
    const Vec2 a{from.x, from.z}, b{to.x, to.z};
    const Vec2 seg = b - a;
    const double len2 = seg.length_squared();
    // Nobody farther from the flight's box than both reaches below is pressed (kept wider by a hair).
    const double reach = std::max(rules.rayon_suppression, 2.8) + 1e-6;
    const double x0 = std::min(a.x, b.x) - reach, x1 = std::max(a.x, b.x) + reach;
    const double y0 = std::min(a.y, b.y) - reach, y1 = std::max(a.y, b.y) + reach;
    for (SimPlayer& q : players) {
        if (!q.alive || q.team == ball.team || (ball.pressure_mask & (1 << q.id))) continue;
        if (q.pos.x < x0 || q.pos.x > x1 || q.pos.y < y0 || q.pos.y > y1) continue;
        // Finds the point of the flight closest to the player; a flight with no ground length uses
        // its start, avoiding a division by zero.
        const double t = len2 > 0 ? std::clamp((q.pos - a).dot(seg) / len2, 0.0, 1.0) : 0.0;
        const Vec2 c = a + seg * t;
        const double ch = from.y + (to.y - from.y) * t;
        const bool near = c.distance_to(q.pos) <= rules.rayon_suppression && ch >= 0.12 + q.lift &&
                          ch <= q.standing + q.lift + 0.35;
        // A ball stopped by the player's own cover also presses, even when it never passes within
        // the suppression radius.
        const bool own = obstacle >= 0 && obstacle == q.cover && b.distance_to(q.pos) <= 2.8 &&
                         to.y >= 0.15 && to.y <= q.standing + 0.6;
        if (!near && !own) continue;
        ball.pressure_mask |= 1 << q.id;
        const double calm = 1.1 - 0.45 * std::clamp(q.attr.sang_froid / 100.0, 0.0, 1.0);
        // At strength 1, a near ball adds 0.176 for a sang_froid of 0 and 0.104 for 100. Starting
        // from zero with no decay between, suppression therefore begins at the third ball or the
        // fifth.
        q.pressure = std::min(1.0, q.pressure + 0.16 * calm * ball.pressure_strength * (near ? 1.0 : 0.85));
        if (q.pressure >= 0.42) {
            // Read before the timer is renewed, so the snap time is raised only when suppression
            // starts, not with each further ball.
            const bool was = q.suppressed > 0;
            q.suppressed = rules.duree_suppression;
            if (!was && q.cover >= 0) q.snap = std::max(q.snap, peek_window(q));
        }
    }
}

void Simulation::update_bullets(double dt) {
    if (bullets.empty()) return; // nothing uses the ball grid without balls
    obstacle_index.ensure(modules);
    int cand[ObstacleIndex::MAX_OBSTACLES];
    // Runs backwards so that erasing a ball shifts only those already handled.
    for (int i = static_cast<int>(bullets.size()) - 1; i >= 0; --i) {
        Ball& b = bullets[i];
        b.prev = b.pos;
        b.prev_h = b.h;
        // Movement stops when the speed reaches zero. At speed 1, deceleration 10 and dt 0.2, the
        // ball travels 0.05 m in its first 0.1 s; using the full dt would pull it back to 0.
        const double tf = std::min(dt, b.speed / std::max(0.001, rules.deceleration));
        const double stepd = std::max(0.0, b.speed * tf - 0.5 * rules.deceleration * tf * tf);
        b.pos += b.dir * stepd;
        b.dist += stepd;
        // Height uses the vertical speed from the start of the step, so it must be updated before
        // vz.
        b.h += b.vz * dt - 0.5 * rules.gravite * dt * dt;
        b.vz -= rules.gravite * dt;
        b.speed = std::max(0.0, b.speed - rules.deceleration * dt);
        const Vec3 a = at_height(b.prev, b.prev_h), q = at_height(b.pos, b.h);
        // Hits are fractions of this step's flight, from 0 to 1; 2.0 stands for no hit.
        double nearest = 2.0;
        int hit_obstacle = -1;
        int struck = -1;
        const int n = obstacle_index.candidates(a, q, cand);
        for (int k = 0; k < n; ++k) {
            const double t = obstacle_hit(a, q, cand[k]);
            // The strict comparison keeps the first of equal hits, so an obstacle beats a player
            // at the same fraction.
            if (t >= 0.0 && t < nearest) {
                nearest = t;
                hit_obstacle = cand[k];
            }
        }
        // The flight's ground box, for a cheap miss before each player's test.
        const double fx0 = std::min(a.x, q.x), fx1 = std::max(a.x, q.x);
        const double fz0 = std::min(a.z, q.z), fz1 = std::max(a.z, q.z);
        for (SimPlayer& v : players) {
            if (!v.alive || v.team == b.team) continue;
            const double radius = player_hit_radius(v);
            const double around = std::fabs(radius) + 1e-6;
            if (v.pos.x + around < fx0 || v.pos.x - around > fx1 || v.pos.y + around < fz0 ||
                v.pos.y - around > fz1)
                continue; // farther than its radius from the whole flight: person_hit misses
            // Lowering the flight by the player's lift has the same effect as raising the body.
            const Vec3 la{a.x, a.y - v.lift, a.z}, lq{q.x, q.y - v.lift, q.z};
            const double t = Geo::person_hit(la, lq, v.pos, radius, v.height);
            if (t >= 0.0 && t < nearest) {
                nearest = t;
                struck = v.id;
                // The player was reached first, so the obstacle behind must not appear in the
                // impact or the pressure.
                hit_obstacle = -1;
            }
        }
        const Vec3 stop = a + (q - a) * std::min(nearest, 1.0);
        // Comes before the elimination, so the struck player still counts as alive here.
        apply_ball_pressure(b, a, stop, struck >= 0 ? -1 : hit_obstacle);
        if (nearest <= 1.0) {
            if (struck >= 0) {
                // The id serves as an index, so each player's id must match its place in players.
                SimPlayer& v = players[struck];
                // During a dump the test stops early and Powers::absorbs is not asked, so the hit
                // always eliminates.
                if (v.dump_active || !Powers::absorbs(*this, v)) eliminate(v, b.shooter, false, b.firing_pos);
                SimPlayer* shooter = player(b.shooter);
                if (!v.alive && shooter && shooter->alive && shooter->dump_active && shooter->team != v.team)
                    Dump::hit(*this, *shooter);
            }
            // Taken only after eliminate(), which pushes events itself and could leave an earlier
            // reference dangling. The Impact event thus follows the Elimination event.
            SimEvent& e = push_event(EventType::Impact);
            e.pos3 = stop;
            e.bunker = struck >= 0 ? -1 : hit_obstacle;
            e.team = b.team;
            e.incoming = (q - a).normalized();
            bullets.erase(bullets.begin() + i);
            continue;
        }
        // Range and field limits are tested after hits, so a ball can still strike during the step
        // in which it leaves.
        if (b.dist >= rules.portee_m || b.h <= 0 || b.speed <= 0 || b.pos.x < 0 ||
            b.pos.x > rules.largeur_m || b.pos.y < 0 || b.pos.y > rules.longueur_m)
            bullets.erase(bullets.begin() + i);
    }
}

// A second call for the same player does nothing, so hits and events are not counted twice. The
// shooter may be an id that player() does not find; the credit is then skipped.
void Simulation::eliminate(SimPlayer& p, int shooter, bool false_start, Vec2 firing_pos) {
    if (!p.alive) return;
    // Cleared before alive_count(), so the numbers below already exclude this player.
    p.alive = false;
    if (p.dump_active || p.dump_returning) Dump::finish(*this, p);
    p.path.clear();
    p.vaults.clear();
    p.pending_move = false;
    p.speed = p.jump_time = p.lift = p.slide = p.dive = 0;
    p.status = "Éliminé";
    p.power_active = "";
    const int left = alive_count(p.team);
    // With the whole team out, the surviving opponents drop their targets and cease fire.
    if (left == 0) {
        if (phase == "live") eliminated_since[p.team] = point_time;
        for (SimPlayer& q : players) {
            if (!q.alive || q.team == p.team) continue;
            q.fire_order = false;
            q.fire_target = q.target = -1;
            q.opening_until = 0;
            q.shooting_paused = true;
            q.flash = 0;
            if (q.mode == "cover") q.mode = "auto";
        }
    }
    for (SimPlayer& q : players)
        if (q.team == p.team) apply_manual_control(q);
    if (SimPlayer* s = player(shooter)) {
        match_stats[s->id].hits += 1;
        PointPlayerRow& row = point_tally[s->id];
        row.hits += 1;
        if (s->dump_active && !s->daily_dump_counted) {
            row.dump_hits += 1;
            s->daily_dump_counted = true;
        }
        // The hit is credited to the place the ball was fired from, as the shooter may have moved
        // since. A negative x falls back to the shooter's current position.
        const std::string_view family =
            PointReport::family(*this, firing_pos.x >= 0 ? firing_pos : s->pos, s->team);
        if (family == "snake") row.snake_hits += 1;
        if (family == "dorito") row.dorito_hits += 1;
        // Counts as decisive within 6 seconds of arriving from a trip of at least 3 m; the flag
        // stops one arrival from being credited twice.
        if (s->cover >= 0 && s->report_arrival >= point_time - 6.0 && s->trip_distance >= 3.0 &&
            !s->report_arrival_used) {
            row.decisive += 1;
            s->report_arrival_used = true;
        }
    }
    SimEvent& e = push_event(EventType::Elimination);
    e.id = p.id;
    e.shooter = shooter;
    e.false_start = false_start;
    e.callout = p.team == 0 ? "lost" : "kill";
    // Losses so far in a team of five: with three left, count is 2.
    e.count = 5 - left;
    e.pos3 = at_height(p.pos, 0.65 * p.height);
    // Equality rather than "at most" makes this react to one loss only, the one that leaves three
    // players.
    if (!false_start && left == 3) {
        Teamplay::motivate(*this, 1 - p.team, "push", shooter);
        Teamplay::motivate(*this, p.team, "solid");
    }
}

void Simulation::freeze_point() {
    // Balls still in flight are dropped, so none can eliminate anyone in a later bullet update.
    bullets.clear();
    for (SimPlayer& p : players) {
        // Dumps are closed before the orders are cleared, so the fire and target values set below
        // are the ones that remain.
        if (p.dump_active || p.dump_returning) Dump::finish(*this, p);
        p.speed = p.flash = 0;
        p.fire_order = false;
        p.fire_target = p.target = -1;
        p.shooting_paused = true;
    }
}

} // namespace velkora
