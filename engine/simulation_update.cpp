// The live tick of one player: timers, reload, walking and jumping, stance, decisions, aim,
// peeking, the fire decision and the status line, in that order.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ammunition.h"
#include "engine/dump.h"
#include "engine/powers.h"
#include "engine/simulation.h"
#include "engine/snake_cover.h"
#include "engine/teamplay.h"

namespace velkora {

namespace {
// Stops at exactly 0, so a timer is running when it is above 0 and finished when it is not.
void fall(double& v, double dt) {
    v = std::max(0.0, v - dt);
}
} // namespace

void Simulation::update_player(SimPlayer& p, double dt) {
    // The alive test is repeated after the power tick and again after the dump tick, so a player
    // put out by either does not move or shoot in this tick.
    Powers::tick(*this, p, dt);
    if (!p.alive) return;
    field_calls.tick(*this, p);
    // Must come before the decisions below, so that a side switching to manual control does not
    // pick one more automatic target or move.
    apply_manual_control(p);
    if (!manual_only(p.team) && !p.dump_active) Teamplay::tick(*this, p);
    Dump::tick(*this, p, dt);
    if (!p.alive) return;

    // Timers.
    fall(p.flash, dt);
    fall(p.suppressed, dt);
    fall(p.dive, dt);
    fall(p.slide, dt);
    fall(p.recover, dt);
    fall(p.cover_pause, dt);
    fall(p.acquire, dt);
    fall(p.reaction, dt);
    fall(p.peek_age, dt);
    fall(p.lane_age, dt);
    p.pressure = std::max(0.0, p.pressure - 0.45 * dt);
    // Unlike the other timers, this one may go below zero by up to one tick. With dt 0.02, a
    // cooldown of 0.005 becomes -0.015, which keeps the overshoot, while the bound stops a long
    // idle time from building up credit.
    p.cooldown = std::max(-dt, p.cooldown - dt);
    p.think -= dt;
    p.advance -= dt;
    p.target_age += dt;
    // The wrap keeps snap within the period that sheltering() compares against. A zero period is
    // skipped because fmod would return NaN and spoil later comparisons.
    if (rules.periode_snap_s > 0) p.snap = std::fmod(p.snap + dt, rules.periode_snap_s);
    if (!p.fire_order && p.mode == "cover") p.mode = "auto";

    // Reload.
    if (p.reload > 0) {
        p.reload = std::max(0.0, p.reload - dt * p.reload_rate);
        // The pod is added when the timer ends, not when the reload starts. The loader size caps
        // the sum: 60 left plus a pod of 140 in a loader of 180 gives 180.
        if (p.reload <= 0) p.ammo = std::min(rules.loader, p.ammo + rules.capacite_pod);
    }
    if (p.ammo <= 0 && !p.reloading()) reload(p);
    Ammo::tick(*this, p);

    // Movement.
    const Vec2 before = p.pos;
    update_crawl_cover(p);
    const bool jumping = p.jumping();
    bool moving = !p.path.empty() || jumping;
    if (!moving) p.travel_mode = "";
    if (jumping) {
        p.jump_time = std::max(0.0, p.jump_time - dt);
        // t runs from 0 at take-off to 1 on landing. The root of the sine gives a flat-topped arc:
        // full height at t = 0.5 and already 84 percent of it at t = 0.25.
        const double t = 1.0 - p.jump_time / std::max(1e-9, p.jump_duration);
        p.pos = p.jump_from + (p.jump_to - p.jump_from) * t;
        p.lift = std::sqrt(std::max(0.0, std::sin(std::numbers::pi * t))) * p.jump_height;
        if (p.jump_time <= 0) {
            // Landing sets the exact target, so rounding along the arc does not build up. The
            // landing waypoint was left on the path at take-off and has to be removed here, or the
            // player would walk to it again.
            p.pos = p.jump_to;
            p.lift = 0;
            if (!p.path.empty() && p.path.front().distance_to(p.pos) <= 0.1) p.path.pop_front();
            p.anchor = p.pos;
            p.cover = -1;
            // A move order held during the jump starts now. If it fails and no path is left, the
            // trip must still be closed with finish_move().
            if (p.pending_move) {
                p.pending_move = false;
                const bool ok = move(p, p.pending_move_pos, true);
                if (!ok && p.path.empty()) finish_move(p);
            } else if (p.path.empty()) {
                finish_move(p);
            }
        }
    } else if (moving && p.reaction <= 0) {
        // slide_used allows one slide until it is cleared again, and the dive timer set here
        // drives both the speed and the low stance below.
        if (ArrivalSlide::ready(*this, p)) {
            p.slide = 0.65;
            p.dive = 0.45;
            p.slide_used = true;
            const Vec2 to = p.dest - p.pos;
            // A sideways slide needs a side offset above 0.8 of the forward one: an offset of (1,
            // 1) gives 1, while (0.5, 1) gives 0.
            p.slide_side =
                std::fabs(to.x) > 0.8 * std::fabs(to.y) ? (to.x > 0 ? 1.0 : (to.x < 0 ? -1.0 : 0.0)) : 0.0;
        }
        // The attribute counts as a percentage of the bonus: 50 adds half of it to the base speed.
        // The factors below multiply, so a tired player who reloads is slowed by both.
        double speed = rules.vitesse_base + p.attr.vitesse / 100.0 * rules.vitesse_bonus;
        const bool charge_or_run = p.dump_active || p.power_active == "double" || p.power_active == "ghost";
        if (!charge_or_run) speed *= (p.move_fire || p.fire_order || p.power_active == "focus") ? 0.78 : 1.08;
        speed *= Powers::speed_multiplier(p);
        if (p.dump_active || p.power_active == "sprint") speed *= 1.2;
        if (p.endurance <= 0) speed *= rules.fatigue_vitesse;
        if (p.reloading()) speed *= 0.62;
        if (crawling(p)) speed *= 0.48;
        // Assigns instead of multiplying, so a dive ignores fatigue, reload and power factors.
        // Only the start factor on the next line still applies.
        if (p.dive > 0) speed = rules.plongeon_distance / std::max(1e-9, rules.plongeon_duree);
        speed *= start_speed_factor(p.team);

        // The budget is the distance available in this tick, and it carries over waypoints. With
        // 0.15 m to spend and a waypoint 0.1 m away, the remaining 0.05 m goes toward the next
        // one; otherwise short segments would slow the player down.
        double budget = dt * speed;
        while (budget > 0 && !p.path.empty()) {
            const Vec2 wp = p.path.front();
            // A jump starts only when the player stands at its take-off point and the next
            // waypoint is its landing point. The rest of the budget is dropped, and the jump
            // branch takes over on the next tick.
            if (!p.vaults.empty() && p.vaults.front().from.distance_to(p.pos) <= 0.08 &&
                p.vaults.front().to.distance_to(wp) <= 0.08) {
                const VaultJump q = p.vaults.front();
                p.vaults.pop_front();
                p.jump_from = p.pos;
                p.jump_to = q.to;
                p.jump_height = q.height;
                p.jump_time = p.jump_duration;
                break;
            }
            const double d = p.pos.distance_to(wp);
            if (d <= budget) {
                p.pos = wp;
                budget -= d;
                p.path.pop_front();
            } else {
                p.pos += (wp - p.pos) * (budget / d);
                budget = 0;
            }
        }
        p.trip_distance += p.pos.distance_to(before);
        p.endurance = std::max(0.0, p.endurance - dt);
        p.status = "Progression";
        if (p.path.empty() && !p.jumping()) finish_move(p);
    } else {
        // Also reached by a player who has a path but is still in his reaction delay: he recovers
        // endurance here, and the moving block below puts his stance back to upright.
        p.endurance = std::min(rules.endurance_base + p.attr.condition_physique,
                               p.endurance + dt * rules.recuperation_endurance);
        if (p.cover < 0) p.cover = nearest_cover(p.pos);
        p.height = p.standing;
        p.stance = "Debout";
        // Takes the highest stance that fits behind the cover. With a standing height of 1.8 and a
        // crouch factor of 0.6, a cover of 1.5 allows the crouch at 1.08, but a cover of 1.0
        // forces the crawl. Cover as tall as the player needs neither.
        if (p.cover >= 0 && modules[p.cover].h < p.standing) {
            p.height = p.standing * rules.hauteur_accroupi;
            p.stance = "Accroupi";
            if (p.height > modules[p.cover].h) {
                p.height = p.standing * rules.hauteur_rampant;
                p.stance = "Au sol";
            }
        }
        p.status = p.cover >= 0 ? "À couvert" : "En appui";
    }
    if (moving) {
        p.height = p.standing;
        p.stance = "Debout";
    }
    // The blocks from here on override earlier ones, so their order matters: a dive beats the
    // upright walk, and crawling along a beam beats both.
    if (p.dive > 0) {
        p.height = p.standing * rules.hauteur_rampant;
        p.stance = "Plongeon";
        p.status = "Plongeon";
    }
    // Called a second time because the position may have changed since the call before movement,
    // and the stance below depends on the result.
    update_crawl_cover(p);
    if (crawling(p) && !p.jumping()) {
        // The 0.85 keeps the player below the top of the beam even when his crawl height would
        // rise above it.
        p.height = std::min(p.standing * rules.hauteur_rampant, 0.85 * modules[p.crawl_cover].h);
        p.stance = moving ? "Rampe" : "Au sol";
        p.status = moving ? "Rampe le long du boudin" : "À couvert du boudin";
    }

    // Decision.
    const bool manual = manual_only(p.team);
    const bool computer = computer_side(p.team);
    if (p.think <= 0 && !p.dump_active) {
        // Decisions run at intervals, not on each tick. On a computer side a higher reaction value
        // lengthens the interval, so that side reacts later.
        p.think = rules.intervalle_pensee_s * (computer ? level().reaction : 1.0);
        if (moving || p.reloading()) Teamplay::cover_move(*this, p);
        choose_target(p);
        if (!moving && p.cover >= 0 && !p.fire_order && !manual && p.power_active.empty() &&
            !p.dump_returning) {
            const Vec2 s = sheltered_arrival(p, p.anchor);
            // Shifts under 5 cm are ignored, so a resting player does not creep. anchor and dest
            // change together, keeping the place he returns to equal to his destination.
            if (s.distance_to(p.anchor) > 0.05) {
                p.anchor = p.dest = s;
                p.peek_age = 0;
            }
        }
        if (!moving && p.advance <= 0) {
            advance_player(p);
            // The random part of up to 2 s keeps teammates from trying to advance all at the same
            // moment. A higher agressivite shortens the fixed part for a computer side.
            p.advance = rules.delai_avance_s / (computer ? level().agressivite : 1.0) + rng.uniform(0.0, 2.0);
        }
        // With no opponent left, the advance delay is skipped and the run to the buzzer starts at
        // this decision. The empty path test avoids a second call once a route exists.
        if (alive_count(1 - p.team) == 0 && p.mode != "hold" && p.path.empty()) advance_player(p);
    }
    // A path may have been started by the decision above. Without this update, the peek code below
    // would push a departing player as if he were at rest.
    moving = moving || !p.path.empty();

    // Aim point.
    const bool focus = p.power_active == "focus";
    // Aim comes from one source: a fire order first, then the opening lane for a limited time,
    // then the tracked target. An opening without a valid lane leaves has_target false and does
    // not fall back to the target.
    const bool opening = !manual && point_time < p.opening_until && !p.fire_order && p.power_active.empty();
    Vec2 aim = opening ? p.opening_lane : p.fire_point;
    double aim_h = opening ? 1.15 : 0.9;
    bool has_target = opening ? p.opening_lane.x >= 0 : p.fire_order;
    if (p.fire_order && p.fire_target >= 0) {
        const SimPlayer* t = player(p.fire_target);
        if (t && t->alive) {
            aim = t->pos;
            aim_h = 0.65 * t->height + t->lift;
            // Copying the live position into fire_point means that when the ordered target goes
            // out, the order continues on the last place it was seen alive.
            p.fire_point = t->pos;
        } else {
            p.fire_target = -1;
        }
    }
    if ((!manual || focus) && !has_target && !opening) {
        const SimPlayer* t = player(p.target);
        if (t && t->alive) {
            if (focus) {
                aim = t->pos;
                aim_h = 0.65 * t->height + t->lift;
            } else {
                const bool charging_close = t->dump_active && t->pos.distance_to(p.pos) <= 12.0;
                // Aim uses a stored point refreshed at intervals, so shots lag behind a target
                // that changes direction; focus reads the live position instead. The last
                // condition cuts short a long interval when the target begins a close charge.
                if (p.tracked_target != t->id || point_time >= p.tracked_until ||
                    (charging_close && p.tracked_until - point_time > 0.35)) {
                    p.tracked_target = t->id;
                    p.tracked_point = t->pos;
                    p.tracked_height = 0.65 * t->height + t->lift;
                    double delay = computer ? std::clamp(level().reaction, 0.9, 1.8) : 0.5;
                    if (charging_close) {
                        // Better vision refreshes faster: on a side not run by the computer, 50
                        // gives 0.32 - 0.1 = 0.22 s. The clamp holds the result between 0.12 and
                        // 0.35 s.
                        delay = std::clamp(
                            (0.32 - 0.002 * p.attr.vision) * (computer ? level().reaction : 1.0), 0.12, 0.35);
                        if (!t->path.empty() && t->speed > 0.2) {
                            const Vec2 dir = (t->path.front() - t->pos).normalized();
                            // Aims ahead of a charger for part of the flight time. At 9 m with a
                            // ball speed of 90, the lead is 0.1 * 0.75 = 0.075 s, so a charger at
                            // 6 m/s is aimed at 0.45 m ahead. The direction is that of his next
                            // waypoint.
                            const double lead =
                                std::min(0.18, p.pos.distance_to(t->pos) / rules.vitesse_initiale) * 0.75;
                            p.tracked_point = t->pos + dir * (t->speed * lead);
                        }
                    }
                    p.tracked_until = point_time + delay;
                }
                aim = p.tracked_point;
                aim_h = p.tracked_height;
            }
            has_target = true;
        }
    }

    const double eye_standing = 0.88 * p.standing;
    if (!moving && !crawling(p) && p.fire_order && line_clear(p.pos, eye_standing, aim, aim_h))
        p.height = p.standing;
    if (!p.dump_active && !moving && p.fire_order && has_target && p.cover >= 0 && !p.reloading()) {
        const PeekSolution s = cover_aim.solve(*this, p, aim, aim_h);
        cover_aim.step_toward(*this, p, s, dt, rules.vitesse_decalage);
    }
    bool tucked = sheltering(p);
    // sheltering() refuses shelter under a fire order, but a reload in cover must still bring the
    // player back, so tucked is forced here. Manual players stay where they are.
    if (p.reloading() && !moving && p.cover >= 0 && !p.dump_active && !manual) {
        tucked = true;
        cover_aim.return_to_cover(*this, p, dt, 1.25 * rules.vitesse_decalage);
    }
    // This is the peek cycle without a fire order: step out while the window is open and there is
    // something to aim at, otherwise slide back to the anchor, 25 percent faster when tucked.
    if (!moving && !p.fire_order && (has_target || tucked) && (!manual || focus)) {
        if (has_target && !tucked && !p.reloading() && !p.shooting_paused) {
            const PeekSolution s = cover_aim.solve(*this, p, aim, aim_h);
            cover_aim.step_toward(*this, p, s, dt, rules.vitesse_decalage);
        } else {
            cover_aim.return_to_cover(*this, p, dt, rules.vitesse_decalage * (tucked ? 1.25 : 1.0));
        }
    }
    if (tucked) {
        // Overrides the stance chosen earlier, and must come before the firing block, which takes
        // the eye height from p.height.
        p.height = sheltered_height(p, p.cover);
        p.stance = p.height < 0.4 * p.standing ? "Au sol" : "Accroupi";
        p.aim_age = 0;
    }

    // Measured motion.
    const double moved = p.pos.distance_to(before);
    // Speed comes from the real displacement over the whole tick, so jumps and peek steps count as
    // well as walking. Other players read it when choosing and leading targets.
    p.speed = dt > 0 ? moved / dt : 0;
    p.distance += moved;
    if (p.speed > 0.2) p.face = (p.pos - before).normalized();

    // Fire lane beside a hidden target.
    bool lane = false;
    // Used when the true line is blocked. An order on a bare point gets no lane, since there is no
    // player beside whom to aim. The new aim is at least 1.0 high and replaces the target point
    // for the rest of the tick.
    if (has_target && !opening && (!p.fire_order || p.fire_target >= 0) && !moving &&
        !line_clear(p.pos, 0.88 * p.height, aim, aim_h)) {
        const Vec2 l = fire_lane(p, aim, aim_h);
        if (l.x >= 0) {
            aim = l;
            aim_h = std::max(1.0, aim_h);
            lane = true;
        }
    }

    // Firing.
    if (has_target) {
        if (p.dump_active) p.height = p.standing;
        if (p.jumping()) {
            const Vec2 j = (p.jump_to - p.jump_from).normalized();
            if (j.length_squared() > 0) p.face = j;
        } else {
            const Vec2 f = (aim - p.pos).normalized();
            if (f.length_squared() > 0) p.face = f;
        }
        const bool crawl_move = crawling(p) && p.speed > 0.18;
        if (crawl_move) {
            if (moved > 0) p.face = (p.pos - before).normalized();
            p.height = std::min(p.standing * rules.hauteur_rampant, 0.85 * modules[p.crawl_cover].h);
        }
        const double eye = 0.88 * p.height;
        const bool visible = line_clear(p.pos, eye, aim, aim_h);
        // Lets a resting player without an order shoot when the near check passes although the
        // full line is blocked, which keeps fire on the cover that hides the target.
        const bool barrier =
            !moving && !opening && !p.fire_order && !manual && near_line_clear(p.pos, eye, aim, aim_h);
        // The delay restarts each time the view opens, so a target that pops in and out has to be
        // acquired again. Vision 50 gives the base time and 100 gives 75 percent of it; a computer
        // side multiplies further by its level. was_visible must be updated after this test.
        if (visible && !p.was_visible) {
            p.acquire = rules.acquisition_tir_s * (1.25 - p.attr.vision / 200.0);
            if (computer) p.acquire *= level().reaction * 1.75;
            p.aim_age = 0;
        }
        p.was_visible = visible;
        p.aim_age = (visible && !moving) ? p.aim_age + dt : 0;
        // A fire order or permitted fire on the move skips the acquisition delay. The two lines
        // that follow can still overrule this result.
        bool may_aim = p.fire_order || (moving && p.move_fire) ||
                       ((visible || barrier) && p.acquire <= 0 && (!moving || p.move_fire || focus));
        if (opening) may_aim = !moving || p.move_fire;
        if (p.power_active == "double" || crawl_move) may_aim = false;
        const bool reason = p.fire_order || opening || visible || barrier || (moving && p.move_fire);
        // The near line is checked again because a fire order, an opening lane or fire on the move
        // can get here without any view of the aim point, and would otherwise shoot into the
        // player's own cover.
        if (may_aim && !tucked && !p.shooting_paused && p.ammo > 0 && !p.reloading() && p.dive <= 0 &&
            !p.jumping() && p.cooldown <= 0 && p.pos.distance_to(aim) <= rules.portee_m && reason &&
            near_line_clear(p.pos, eye, aim, aim_h)) {
            fire(p, aim, aim_h, moving);
            if (lane) p.status = "Tient une ligne";
        }
    }

    // Status line.
    if (p.fire_order && !p.jumping() && !near_line_clear(p.pos, 0.88 * p.height, aim, aim_h))
        p.status = "Cherche l’angle de tir";
    // Later assignments win from here to the end: state, then support, jump, dump, and last the
    // power name. A new status has to be placed by the priority it should have.
    if (p.reloading())
        p.status = "Recharge";
    else if (p.ammo <= 0 && p.pods <= 0)
        p.status = "À sec · au buzzer";
    else if (p.suppressed > 0)
        p.status = "Sous pression";
    else if (p.shooting_paused)
        p.status = "Tir arrêté";
    else if (!moving && p.cover_pause > 0 && p.cover >= 0 && p.flash <= 0)
        p.status = "En couverture";
    if (p.support_id >= 0 && !p.reloading() && p.suppressed <= 0) {
        const SimPlayer* mate = player(p.support_id);
        p.status = "Couvre ";
        if (mate && !mate->attr.prenom.empty())
            p.status.append(mate->attr.prenom);
        else if (mate && !mate->attr.nom.empty())
            p.status.append(mate->attr.nom);
        else
            p.status.append("un coéquipier");
    }
    if (p.jumping()) {
        p.status = "Franchissement";
        p.stance = "Saut";
    }
    if (p.dump_returning)
        p.status = "REPLI · À L’OBSTACLE";
    else if (p.dump_active)
        p.status = "DUMP · CHARGE";
    // The append needs the prefix assigned first; assigning it also clears the status text set
    // above.
    if (!p.power_active.empty()) {
        p.status = "S · ";
        p.status.append(p.attr.power_nom);
    }
}

} // namespace velkora
