// The fixed step: phases, the point end checks after all movement, bounds from cover to cover
// and the switch of a coached side's last survivor to direct control.
#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "engine/teamplay.h"

namespace velkora {

// Handles one phase per call. A phase change made here takes effect on the next call, because the
// prep and countdown branches return at once, and a phase outside prep, countdown and live does
// nothing. In live, the order is movement, bullets, eliminations, buzzer, clock.
void Simulation::step(double dt) {
    if (phase == "prep") {
        if (network_match) {
            const double before = prep_elapsed;
            prep_elapsed += dt;
            // Comparing the time before and after the step sends the warning once, on the step
            // that crosses the mark: 179.99 to 180.01 fires, 180.01 to 180.03 does not.
            if (before < 180.0 && prep_elapsed >= 180.0) push_event(EventType::PrepWarning);
            if (prep_elapsed >= 300.0) {
                start_countdown();
                return;
            }
        }
        if (phase_time > 0) {
            phase_time -= dt;
            if (phase_time <= 0) start_countdown();
        }
        return;
    }
    if (phase == "countdown") {
        // Rounding up turns the remaining time into whole seconds. From 2.05 to 1.95 the value
        // drops from 3 to 2, so an event with remaining 2 is sent. Zero is not announced:
        // begin_point() runs instead.
        const double before = std::ceil(phase_time);
        phase_time -= dt;
        const double after = std::ceil(phase_time);
        if (after != before && phase_time > 0)
            push_event(EventType::Countdown).remaining = static_cast<int>(after);
        if (phase_time <= 0) begin_point();
        return;
    }
    if (phase != "live") return;

    point_time += dt;
    total_time += dt;
    clock = std::max(0.0, clock - dt);
    // Start positions must be saved before anyone moves, since the buzzer test needs the whole
    // segment walked in this step.
    std::array<Vec2, 10> noted{};
    for (std::size_t i = 0; i < players.size() && i < 10; ++i)
        noted[i] = players[i].pos;
    for (SimPlayer& p : players)
        if (p.alive) update_player(p, dt);
    update_bullets(dt);
    // The updates above can take the match out of live. Without this return, the same step could
    // go on to end the point a second time.
    if (phase != "live") return;

    // Counting after all movement and bullets lets losses on both sides in one step be seen
    // together. The double elimination must be tested before the loop below, which would otherwise
    // time each side separately.
    const int alive0 = alive_count(0), alive1 = alive_count(1);
    if (alive0 == 0 && alive1 == 0 && clock > 0) {
        end_point(-1, "Double élimination finale · point à rejouer, score inchangé");
        return;
    }
    // eliminated_since holds -1 while the side has a survivor, else the point time at which it was
    // first found empty. A side empty at 40.0 loses on the first step at 42.0 or later, unless a
    // buzzer touch or the clock ends the point sooner.
    for (int team = 0; team < 2; ++team) {
        if ((team == 0 ? alive0 : alive1) > 0) {
            eliminated_since[team] = -1;
            continue;
        }
        if (eliminated_since[team] < 0) eliminated_since[team] = point_time;
        if (point_time - eliminated_since[team] >= 2.0 && clock > 0) {
            reason_scratch_ = team_names[team];
            reason_scratch_ += " jette l’éponge";
            end_point(1 - team, reason_scratch_, true);
            return;
        }
    }
    // The first player in list order wins if two touch in the same step. This runs before the
    // clock test, so a touch on the very last step still counts.
    for (SimPlayer& p : players) {
        if (!p.alive || !touches_buzzer(p, noted[p.id])) continue;
        match_stats[p.id].buzzers += 1;
        point_tally[p.id].buzzers += 1;
        Teamplay::motivate(*this, p.team, "celebrate", p.id);
        end_point(p.team, "Buzzer adverse atteint");
        return;
    }
    if (clock <= 0) {
        PointReport::capture(*this, -1, "Temps écoulé");
        freeze_point();
        phase = "match_end";
        // Equal scores leave winner at -1, a draw.
        winner = score[0] > score[1] ? 0 : (score[1] > score[0] ? 1 : -1);
        reason = "Fin du temps réglementaire";
        SimEvent& e = push_event(EventType::MatchEnd);
        e.winner = winner;
        e.has_reason = false;
    }
}

// Tests the closest point of the walked segment, not just its end, so a fast player cannot pass
// over the buzzer between two steps. Relative to the buzzer, a move from (-1, 0.2) to (1, 0.2)
// gives t = 0.5 and a closest distance of 0.2.
bool Simulation::touches_buzzer(const SimPlayer& p, Vec2 from) const {
    const Vec2 buzzer = p.team == 0 ? Vec2{rules.largeur_m / 2, rules.buzzer_y_m}
                                    : Vec2{rules.largeur_m / 2, rules.longueur_m - rules.buzzer_y_m};
    const Vec2 seg = p.pos - from;
    // The floor avoids 0/0 for a player who did not move; t is then 0 and the start point is
    // tested.
    const double len2 = std::max(0.000001, seg.length_squared());
    const double t = std::clamp((buzzer - from).dot(seg) / len2, 0.0, 1.0);
    const Vec2 closest = from + seg * t;
    return closest.distance_to(buzzer) <= rules.buzzer_rayon_m + rules.rayon_m;
}

// Picks the next cover forward: cheap filters first, then a score for the remaining spots, then
// route checks from the best score down. With no opponent left it heads straight for the buzzer
// and skips the later checks.
void Simulation::advance_player(SimPlayer& p) {
    if (manual_only(p.team) || p.mode == "hold" || p.mode == "cover" || p.mode == "power") return;
    if (point_time < p.manual_until) return;
    const int opponents = alive_count(1 - p.team);
    // advance_seen is the opponent count stored at the last successful advance. With 5 stored and
    // 4 now, someone has fallen: that lets a coached side move by itself and lifts the early wait
    // below.
    const bool fell = opponents < p.advance_seen;
    if (coached(p.team) && opponents > 0 && !fell) return;
    if (opponents == 0) {
        const Vec2 buzzer = p.team == 0 ? Vec2{rules.largeur_m / 2, rules.buzzer_y_m}
                                        : Vec2{rules.largeur_m / 2, rules.longueur_m - rules.buzzer_y_m};
        move(p, buzzer, false);
        p.status = "Au buzzer !";
        return;
    }
    if (computer_side(p.team) && !ai_tactics.may_advance(*this, p)) return;
    if (p.cover_pause > 0 || p.reloading() || p.suppressed > 0.5) return;
    if (p.support_id >= 0 && Teamplay::supporting(*this, p)) return;
    if (point_time < rules.pause_abri_s * 2.5 && !fell) return;
    // One mover at a time: a living teammate who still has a path blocks the advance, and so does
    // the player's own path.
    for (const SimPlayer& q : players)
        if (q.alive && q.team == p.team && !q.path.empty()) return;

    struct Candidate {
        double value;
        int index;
        Vec2 spot;
    };
    std::array<Candidate, ObstacleIndex::MAX_OBSTACLES> cands;
    int n = 0;
    // Team 0 attacks toward lower y. From y 30 to a spot at y 25 its gain is (25 - 30) * -1 = 5,
    // so a positive gain means forward for both sides.
    const double forward_sign = p.team == 0 ? -1.0 : 1.0;
    for (int i = 0; i < static_cast<int>(modules.size()) && i < ObstacleIndex::MAX_OBSTACLES; ++i) {
        // Leaving out the previous cover as well as the current one stops a player from bouncing
        // between two obstacles.
        if (i == p.cover || i == p.last_cover) continue;
        const Obstacle& m = modules[i];
        const double behind = -(m.y - p.pos.y) * forward_sign;
        if (behind > 2.0 || p.pos.distance_to(m.center()) > rules.bond_max_m + std::max(m.w, m.d) / 2)
            continue;
        const Vec2 spot = cached_cover_point(p.team, i);
        if (spot.x < 0) continue;
        const double gain = (spot.y - p.pos.y) * forward_sign;
        const double dist = p.pos.distance_to(spot);
        if (gain < 0.8 || dist > rules.bond_max_m) continue;
        const int cover = nearest_cover(spot);
        if (cover < 0) continue;
        if (computer_side(p.team) && !ai_tactics.position_allowed(*this, p, spot, cover)) continue;
        // Higher is better. A spot 6 m away, 2 m to the side, with exposure 0.5 scores -6 - 0.8 -
        // 2.5 = -9.3 before the random part and the bonus. One random draw is made per candidate
        // reaching this line, so changing the filters above shifts later draws too.
        const double value = -dist - 0.4 * std::fabs(spot.x - p.pos.x) -
                             5.0 * exposure(spot, p.team, 0.95 * sheltered_height(p, cover)) +
                             rng.uniform(0.0, 0.45) + Teamplay::position_bonus(*this, p, spot);
        cands[n++] = {value, i, spot};
    }
    // The best value wins, the first on ties: check routes in that order and stop at the first.
    // Stable insertion sort (std::stable_sort would take a heap buffer).
    for (int k = 1; k < n; ++k) {
        const Candidate c = cands[k];
        int j = k;
        for (; j > 0 && cands[j - 1].value < c.value; --j)
            cands[j] = cands[j - 1];
        cands[j] = c;
    }
    for (int k = 0; k < n; ++k) {
        const Candidate& c = cands[k];
        bool crowded = false;
        for (const SimPlayer& q : players)
            if (q.alive && q.team == p.team && q.id != p.id && q.dest.distance_to(c.spot) < 1.5)
                crowded = true;
        if (crowded) continue;
        // The straight distance was checked above, but the route may wind round obstacles, so its
        // length gets 1.5 times the limit. The first candidate to pass ends the search, even if
        // move() then refuses.
        const Route r = vault_route(p.pos, c.spot);
        if (r.empty() || route_length(p.pos, r.path) > 1.5 * rules.bond_max_m) continue;
        if (p.pos.distance_to(c.spot) > 1.0) {
            p.last_cover = p.cover;
            if (move(p, c.spot, false)) {
                p.advance_seen = opponents;
                Teamplay::cover_move(*this, p);
            }
        }
        return;
    }
}

// The known flag is set whatever the result, so a missing point is remembered too. Entries stay
// valid only while the obstacles do not change. The caller must pass an index inside modules, as
// the check here covers just the cache size.
Vec2 Simulation::cached_cover_point(int side, int obstacle) {
    if (side < 0 || side > 1 || obstacle < 0 || obstacle >= CoverPointCache::MAX) return NO_POINT;
    if (!cover_points.known[side][obstacle]) {
        cover_points.spot[side][obstacle] = cover_destination(modules[obstacle].center(), side);
        cover_points.known[side][obstacle] = true;
    }
    return cover_points.spot[side][obstacle];
}

// Runs its body once per player, as manual_control then blocks later calls. Automatic routes,
// targets and support are dropped, while a route or fire order given by hand survives; without an
// order or focus, shooting is paused.
void Simulation::apply_manual_control(SimPlayer& p) {
    if (!p.alive || !manual_only(p.team) || p.manual_control) return;
    p.manual_control = true;
    if (!p.manual_route) stop_route(p);
    p.target = -1;
    p.opening_until = 0;
    p.support_id = -1;
    if (!p.fire_order && p.power_active != "focus") {
        p.shooting_paused = true;
        p.flash = 0;
    }
}

} // namespace velkora
