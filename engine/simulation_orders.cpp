// Point start, movement, the coach's orders and reloading.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/ammunition.h"
#include "engine/cover_aim.h"
#include "engine/dump.h"
#include "engine/memo_hash.h"
#include "engine/powers.h"
#include "engine/simulation.h"
#include "engine/teamplay.h"

namespace velkora {

// Starts live play: each living player gets an opening destination, an opening lane, a mode and a
// first advance delay. A computer player takes his place from ai_tactics, a coached one from his
// team's plans, and a player with no destination holds where he stands. The opening ends early
// when move() refuses the route, and finish_move() also ends it on arrival.
void Simulation::begin_point() {
    phase = "live";
    point_time = 0;
    // Has to run before the loop, which reads the assignments and opening lanes from ai_tactics.
    if (!network_match) ai_tactics.prepare(*this);
    for (SimPlayer& p : players) {
        if (!p.alive) continue;
        const bool computer = computer_side(p.team);
        Vec2 first = p.pos;
        bool has_first = false;
        bool hold_computer = false;
        if (computer) {
            const TacticsAssignment* a = ai_tactics.assignment(p.id);
            // An assignment with a negative cover counts as none, so the player holds for
            // OPENING_SECONDS instead of running.
            if (a && a->cover >= 0) {
                first = a->position;
                has_first = true;
            } else {
                hold_computer = true;
            }
        } else {
            const std::vector<Vec2>& dests = p.team == 0 ? plans : enemy_plans;
            const auto& set = p.team == 0 ? plan_set : enemy_plan_set;
            // The size test guards the dests[p.slot] read below: a flag set in plan_set is not
            // enough when the list does not hold five points.
            has_first = set[p.slot] && dests.size() == 5;
            if (has_first) first = dests[p.slot];
        }
        // Team 0 advances towards smaller y and team 1 towards larger y. From y = 40 to y = 30
        // gives 10 for team 0 and -10 for team 1, which the next line clamps to 0. Without a
        // destination, first is the player's own position and the distance is 0.
        const double forward = p.team == 0 ? p.pos.y - first.y : first.y - p.pos.y;
        p.breakout_distance = std::max(0.0, forward);
        p.breakout_running = true;
        p.opening_until = 3600;
        p.opening_lane = computer ? ai_tactics.opening_lane(*this, p)
                                  : (p.team == 0 ? fire_plans : enemy_fire_plans)[p.slot];
        if (hold_computer) {
            p.mode = "hold";
            p.opening_until = OPENING_SECONDS;
            p.shooting_paused = false;
        } else if (!computer && !has_first) {
            p.mode = "hold";
            // A negative x means that no lane was drawn. With a lane the player holds and keeps
            // his opening; without one the opening is over at once and his shooting is paused.
            p.opening_until = p.opening_lane.x >= 0 ? 3600 : 0;
            p.shooting_paused = p.opening_lane.x < 0;
        } else {
            p.mode = "auto";
            p.shooting_paused = false;
            if (!move(p, first, false)) p.opening_until = 0;
        }
        // Drawn once per living player whatever branch he took, so the order of players decides
        // who gets which random number.
        p.advance = rules.delai_avance_s + rng.uniform(0.0, 3.0);
    }
    push_event(EventType::Start);
    // A second loop, so that every player has his mode and route, and the Start event is pushed,
    // before a power is activated.
    for (SimPlayer& p : players)
        if (p.alive && coached(p.team) && p.power_armed) Powers::activate(*this, p.id);
}

// The full count: no sum of thirds comes near 1e300, so the early return is not taken.
double Simulation::exposure(Vec2 pos, int team, double height) const {
    return exposure_until(pos, team, height, 1e300);
}

// Measures how much of a player at pos the other team can see. Three lines run to each living
// opponent, one from the centre and one from 0.8 radius on either side, and each clear line adds a
// third, so one opponent adds about 1 at most. A result above limit is only a partial sum: with
// limit 0.5 the second clear line gives 0.67 and ends the count. Callers may then conclude no more
// than "over the limit".
double Simulation::exposure_until(Vec2 pos, int team, double height, double limit) const {
    double seen = 0;
    const double side = 0.8 * rules.rayon_m;
    for (const SimPlayer& q : players) {
        if (!q.alive || q.team == team) continue;
        const Vec2 dir = (q.pos - pos).normalized();
        // Perpendicular to the line of sight, so the side lines start from the two edges of the
        // body as the opponent sees it.
        const Vec2 n{dir.y, -dir.x};
        const LineGrid::Mask mask = line_grid.along(pos, q.pos);
        for (double k : {0.0, -side, side})
            if (line_clear_in(mask, pos + n * k, height, q.pos, 0.88 * q.standing)) {
                seen += 1.0 / 3.0;
                if (seen > limit) return seen;
            }
    }
    return seen;
}

// Picks the single slot where the result for this line may be kept, or null when the table is
// empty. Masking with size - 1 needs a table size that is a power of two. Different lines can
// share a slot, so a caller has to compare the contents through remembered_sight().
Simulation::SightMemo* Simulation::sight_slot(Vec2 pos, double height, const SimPlayer& q) const {
    if (sight_memo_.empty()) return nullptr;
    const std::uint64_t h = line_hash(3, pos, height, q.pos, 0.88 * q.standing);
    return &sight_memo_[static_cast<std::size_t>(h) & (sight_memo_.size() - 1)];
}

// Returns the remembered number of clear lines, 0 to 3, or -1 when it must be worked out. Equality
// is exact on purpose: the slot may hold another line, and a position that differs by the smallest
// amount may have another answer. The side offset is part of the key, so a change of rayon_m also
// misses.
int Simulation::remembered_sight(const SightMemo* slot, Vec2 pos, double height, const SimPlayer& q) const {
    if (!slot || slot->clear < 0) return -1;
    const double side = 0.8 * rules.rayon_m;
    if (slot->ax == pos.x && slot->ay == pos.y && slot->ha == height && slot->bx == q.pos.x &&
        slot->by == q.pos.y && slot->hb == 0.88 * q.standing && slot->side == side)
        return slot->clear;
    return -1;
}

int Simulation::clear_sight_lines(Vec2 pos, const SimPlayer& q, SpotLines& lines, SightMemo* slot) const {
    const double side = 0.8 * rules.rayon_m;
    const double hb = 0.88 * q.standing;
    // Every line from a spot within 1 m of d lies in the wide grid's mask of the line from d.
    const double reach = 1.0 + side;
    LineGrid::Mask own;
    LineGrid::Mask* mask = &own;
    bool ready = false;
    // An opponent whose id does not fit the table uses the local mask, which is rebuilt at each
    // call.
    if (q.id >= 0 && q.id < static_cast<int>(lines.masks.size())) {
        const auto id = static_cast<std::size_t>(q.id);
        mask = &lines.masks[id];
        ready = lines.ready[id];
        lines.ready[id] = true;
    }
    if (!ready) *mask = lines_near(wide_grid.along(lines.d, q.pos), lines.d, lines.height, q.pos, hb, reach);
    const Vec2 dir = (q.pos - pos).normalized();
    const Vec2 n{dir.y, -dir.x};
    int clear = 0;
    for (double k : {0.0, -side, side})
        if (line_clear_in(*mask, pos + n * k, lines.height, q.pos, hb)) ++clear;
    lines.saw(q, clear);
    if (slot) *slot = {pos.x, pos.y, lines.height, q.pos.x, q.pos.y, hb, side, clear};
    return clear;
}

double Simulation::spot_exposure_until(Vec2 pos, int team, double limit, SpotLines& lines) const {
    // The same count as exposure_until: each clear line adds a third, and the answer only depends
    // on how many lines are clear (up to the first sum past the limit), not on their order. So the
    // remembered opponents come first, and the others are only worked out while still needed.
    double seen = 0;
    // Adds a third per clear line; true once past the limit.
    auto passed = [&](int clear) {
        for (int i = 0; i < clear; ++i) {
            seen += 1.0 / 3.0;
            if (seen > limit) return true;
        }
        return false;
    };
    std::array<SightMemo*, 16> slots{};
    std::array<const SimPlayer*, 16> pending{};
    std::size_t waiting = 0;
    for (const SimPlayer& q : players) {
        if (!q.alive || q.team == team) continue;
        SightMemo* slot = sight_slot(pos, lines.height, q);
        const int known = remembered_sight(slot, pos, lines.height, q);
        // Once the 16 places are taken, a further unknown opponent falls through and is worked out
        // at once, so none is left out of the sum.
        if (known < 0 && waiting < pending.size()) {
            slots[waiting] = slot;
            pending[waiting++] = &q;
            continue;
        }
        // Remembered counts are noted too, so that the ordering for the next spot knows about this
        // opponent.
        if (known >= 0) lines.saw(q, known);
        if (passed(known >= 0 ? known : clear_sight_lines(pos, q, lines, slot))) return seen;
    }
    // Those whose lines were clear from the last spot first: the limit is passed sooner.
    for (std::size_t w = 1; w < waiting; ++w)
        for (std::size_t v = w; v > 0 && lines.seen(*pending[v]) > lines.seen(*pending[v - 1]); --v) {
            std::swap(pending[v], pending[v - 1]);
            std::swap(slots[v], slots[v - 1]);
        }
    for (std::size_t w = 0; w < waiting; ++w)
        if (passed(clear_sight_lines(pos, *pending[w], lines, slots[w]))) return seen;
    return seen;
}

// The height at which a player hides: crouched, or lower still behind a low obstacle. With a
// crouched height of 1.1, an obstacle 1.2 high gives min(1.1, 0.864) = 0.864. An index outside
// modules gives the crouched height.
double Simulation::sheltered_height(const SimPlayer& p, int cover) const {
    const double crouched = p.standing * rules.hauteur_accroupi;
    if (cover < 0 || cover >= static_cast<int>(modules.size())) return crouched;
    return std::min(crouched, 0.72 * modules[cover].h);
}

namespace {
// The directions 2 pi k / 8, computed once.
const std::array<Vec2, 8> EIGHT_WAYS = [] {
    std::array<Vec2, 8> w;
    for (int k = 0; k < 8; ++k) {
        const double a = 2.0 * std::numbers::pi * k / 8.0;
        w[k] = {std::cos(a), std::sin(a)};
    }
    return w;
}();
} // namespace

// Remembers answers of sheltered_arrival_uncached() together with a snapshot of the players it
// depends on. An answer is reused only when the player, the destination and the whole snapshot are
// equal. If the search starts to read another player field, that field must join the snapshot, or
// stale answers will come back.
Vec2 Simulation::sheltered_arrival(const SimPlayer& p, Vec2 d) const {
    // The snapshot has 60 numbers, six for each of ten players; a larger game goes straight to the
    // search.
    if (players.size() > 10) return sheltered_arrival_uncached(p, d);
    std::array<double, 60> now{};
    // What is read of each player: team mates' destinations (occupied_cover), opponents' positions
    // and heights (exposure_until); nothing more of the dead and of the player himself.
    for (std::size_t i = 0; i < players.size(); ++i) {
        const SimPlayer& q = players[i];
        double* v = now.data() + 6 * i;
        v[0] = q.alive ? 1.0 : 0.0;
        v[1] = q.id;
        v[2] = q.team;
        // The last three values stay 0, so movement of the dead or of the player himself does not
        // spoil a match.
        if (!q.alive || q.id == p.id) continue; // not read
        const bool mate = q.team == p.team;
        v[3] = mate ? q.dest.x : q.pos.x;
        v[4] = mate ? q.dest.y : q.pos.y;
        v[5] = mate ? 0.0 : q.standing;
    }
    for (const ShelterMemo& m : shelter_memo_)
        if (m.used && m.id == p.id && m.team == p.team && m.standing == p.standing && m.d.x == d.x &&
            m.d.y == d.y && m.players == now)
            return m.answer;
    const Vec2 answer = sheltered_arrival_uncached(p, d);
    // Slots are filled in turn, so a new answer replaces the oldest one.
    ShelterMemo& m = shelter_memo_[shelter_next_];
    shelter_next_ = (shelter_next_ + 1) % SHELTER_MEMO;
    m = {true, p.id, p.team, p.standing, d, answer, now};
    return answer;
}

// Finds or resets the record of facts about d that do not depend on the players. Two destinations
// can fall on the same slot; the newcomer then replaces the record, including its known and open
// bits. With no table, the result refers to the caller's spare, which must outlive its use.
Simulation::SpotFilter& Simulation::spot_filter(Vec2 d, SpotFilter& spare) const {
    if (spot_filters_.empty()) {
        spare = SpotFilter{true, d, rules.rayon_m, nearest_cover(d)};
        return spare;
    }
    SpotFilter& f = spot_filters_[static_cast<std::size_t>(point_hash(d)) & (SPOT_FILTERS - 1)];
    if (!f.used || f.d.x != d.x || f.d.y != d.y || f.radius != rules.rayon_m) {
        f = SpotFilter{};
        f.used = true;
        f.d = d;
        f.radius = rules.rayon_m;
        f.cover = nearest_cover(d);
    }
    return f;
}

// Looks for a less exposed spot within 1 m of d, on four rings of eight directions. A spot is
// worth 5 times its exposure plus its distance from d, and the lowest value wins. If one opponent
// has all three lines on d, its value is about 5; a spot at 0.25 m with one clear line is worth
// 1.67 + 0.25 = 1.92 and replaces it. d itself is returned when it has no cover, is unseen, or is
// not beaten.
Vec2 Simulation::sheltered_arrival_uncached(const SimPlayer& p, Vec2 d) const {
    // What depends only on d (its cover, which spots around it are free, inside the cover's reach
    // and walkable from d) is remembered per destination.
    SpotFilter spare;
    SpotFilter& filter = spot_filter(d, spare);
    const int c = filter.cover;
    if (c < 0) return d;
    const double h = 0.95 * sheltered_height(p, c);
    SpotLines lines;
    lines.d = d;
    lines.height = h;
    double best_value = 5.0 * spot_exposure_until(d, p.team, 1e300, lines);
    if (best_value == 0.0) return d;
    Vec2 best = d;
    const double grow = rules.rayon_m + 0.65;
    int ring = 0;
    for (double radius : {0.25, 0.5, 0.75, 1.0}) {
        for (int k = 0; k < 8; ++k) {
            const Vec2 offset = EIGHT_WAYS[k] * radius;
            const Vec2 cand = d + offset;
            // One bit per spot, 0 to 31, which exactly fills the 32-bit masks; a fifth ring would
            // need a wider type.
            const std::uint32_t bit = 1u << (ring * 8 + k);
            if (!(filter.known & bit)) {
                // known is set whatever the outcome, so a spot that fails the test is not tested
                // again. open records only those that pass.
                filter.known |= bit;
                if (is_free(cand) && Geo::ground_inside(cand, modules[c], grow) && walkable_segment(d, cand))
                    filter.open |= bit;
            }
            // Checked every time and kept out of the filter, since it changes with the team mates
            // while the filter holds only fixed facts.
            if (!(filter.open & bit) || occupied_cover(cand, p.id, p.team)) continue;
            // Exposure only grows line by line: stop once this spot cannot beat the best.
            const double value =
                5.0 * spot_exposure_until(cand, p.team, (best_value - radius) / 5.0, lines) + radius;
            if (value < best_value) {
                best_value = value;
                best = cand;
                // No spot of this ring or a wider one can be worth less than its radius.
                if (best_value <= radius) return best;
            }
        }
        if (best_value <= radius + 0.001) return best;
        ++ring;
    }
    return best;
}

// Decides where an order would lead without changing the player, so order() can refuse before
// anything is touched; apply_move() carries the plan out. A rail comes first, then the exact point
// if it is free and not close to cover, then a free spot when no opponent is left, and otherwise a
// cover destination. ok stays false for a non-finite point, when no spot is found, or when there
// is no route.
Simulation::MovePlan Simulation::plan_move(const SimPlayer& p, Vec2 dest, bool manual, bool allow_unchanged) {
    MovePlan plan;
    if (!dest.finite()) return plan;
    if (p.jumping()) {
        // In the air only a manual order is accepted, and it is queued rather than started.
        if (!manual) return plan;
        SimPlayer at_takeoff = p;
        // The rail is looked up as if the player still stood at his take-off point, not at his
        // place in mid-jump.
        at_takeoff.pos = p.jump_from;
        const RailSpot r = rail_destination(at_takeoff, dest);
        plan.spot = r.found ? r.pos : dest;
        if (plan.spot.x < 0) return plan;
        plan.ok = plan.queued = true;
        return plan;
    }
    RailSpot rail;
    if (manual) rail = rail_destination(p, dest);
    const bool opponents = alive_count(1 - p.team) > 0;
    bool assist = false;
    if (manual && opponents && !rail.found) {
        const int c = nearest_cover(dest);
        // A manual point within 1.5 m of an obstacle other than a low rail is taken as a wish for
        // cover, so it goes through the cover search even when the point itself is free.
        assist = c >= 0 && !low_rail(modules[c]) && CoverAim::gap(dest, modules[c]) <= 1.5;
    }
    const bool exact = manual && is_free(dest) && !assist;
    Vec2 d;
    if (rail.found)
        d = rail.pos;
    else if (exact)
        d = dest;
    else if (!opponents)
        d = free_spot(dest);
    else
        d = cover_destination(dest, p.team);
    if (d.x < 0) return plan;
    // Repeating an order within 0.05 m of the current destination keeps the running route, so
    // apply_move() does not reset the trip.
    if (manual && allow_unchanged && d.distance_to(p.dest) <= 0.05 && !p.path.empty()) {
        plan.ok = plan.unchanged = true;
        plan.spot = p.dest;
        return plan;
    }
    if (opponents && !rail.found && !exact) {
        const int c = nearest_cover(d);
        if (c >= 0 && occupied_cover(d, p.id, p.team)) {
            // Points towards the team's own side, against its direction of advance. The last two
            // tries thus step 0.8 sideways and 0.6 back: (0.8, 0.6) for team 0 and (0.8, -0.6) for
            // team 1.
            const double sy = p.team == 0 ? 1.0 : -1.0;
            const Vec2 tries[6] = {{-0.8, 0}, {0.8, 0},         {-1.6, 0},
                                   {1.6, 0},  {-0.8, 0.6 * sy}, {0.8, 0.6 * sy}};
            const Obstacle& m = modules[c];
            // The first spot that is free of team mates, within reach of the same obstacle and
            // hidden from the opposing base is taken. If none fits, d stays as it was.
            for (const Vec2& t : tries) {
                const Vec2 s = free_spot(d + t);
                if (s.x < 0 || occupied_cover(s, p.id, p.team) ||
                    !Geo::ground_inside(s, m, rules.rayon_m + 0.65) ||
                    !hidden_from(s, opponent_base(p.team), m))
                    continue;
                d = s;
                break;
            }
        }
        d = sheltered_arrival(p, d);
    }
    plan.route = vault_route(p.pos, d);
    if (plan.route.empty()) return plan;
    plan.ok = true;
    plan.spot = d;
    plan.rail = rail.found ? rail.cover : -1;
    return plan;
}

// Carries out a plan from plan_move() whose ok is true. A queued plan only stores its point, and
// an unchanged one leaves the player alone; otherwise the old trip, aim and cover are dropped.
// cover stays -1 until finish_move() finds the new one.
void Simulation::apply_move(SimPlayer& p, const MovePlan& plan, bool manual) {
    if (plan.queued) {
        p.pending_move = true;
        p.pending_move_pos = plan.spot;
        return;
    }
    if (plan.unchanged) return;
    p.dest = plan.spot;
    p.pending_move = false;
    p.crawl_cover = plan.rail;
    if (manual) p.slide = p.dive = 0;
    p.trip_distance = 0;
    p.slide_used = false;
    p.anchor = p.pos;
    p.path = plan.route.path;
    p.vaults = plan.route.vaults;
    p.manual_route = manual;
    if (manual) {
        p.reaction = 0;
    } else {
        // Better vision shortens the delay: a base of 0.4, a bonus of 0.2 and vision 50 give 0.4 -
        // 0.1 = 0.3. The level then scales it for computer players, while a manual order has no
        // delay.
        p.reaction = rules.delai_reaction_base - p.attr.vision / 100.0 * rules.delai_reaction_bonus;
        if (computer_side(p.team)) p.reaction *= level().reaction;
    }
    p.cover = -1;
    p.aim_age = 0;
    p.was_visible = false;
    p.peek = {0, 0};
    p.status = "En mouvement";
    if (manual) {
        p.advance_seen = alive_count(1 - p.team);
        p.manual_until = point_time + 8;
        p.mode = p.fire_order ? "cover" : "auto";
        match_stats[p.id].moves += 1;
        point_tally[p.id].moves += 1;
        Teamplay::cover_move(*this, p);
    }
}

bool Simulation::move(SimPlayer& p, Vec2 dest, bool manual) {
    const MovePlan plan = plan_move(p, dest, manual);
    if (!plan.ok) return false;
    apply_move(p, plan, manual);
    return true;
}

// Settles a player where he now stands: ends the opening, finds his cover, then sets his first
// peek, target and pause. During a charge or the return from it, travel_mode and mode are left as
// they are.
void Simulation::finish_move(SimPlayer& p) {
    p.report_arrival = point_time;
    p.report_arrival_used = false;
    // Read before breakout_running and travel_mode are cleared below; afterwards the kind of trip
    // could no longer be told.
    const bool resume = p.breakout_running || p.travel_mode == "move" || p.travel_mode == "run_shoot";
    p.breakout_running = false;
    p.opening_until = 0;
    p.anchor = p.dest = p.pos;
    p.vaults.clear();
    p.cover = p.dump_returning ? p.dump_cover : nearest_cover(p.pos);
    p.peek_age = 0;
    const bool charge = p.dump_active || p.dump_returning;
    const bool manual = manual_only(p.team);
    if (resume && !charge) {
        p.travel_mode = "";
        p.manual_route = false;
        if (!manual && !p.shooting_paused) {
            p.mode = "auto";
            p.think = 0;
        }
    }
    if (p.cover >= 0) {
        const bool pressured = p.suppressed > 0 || p.pressure >= 0.42;
        // After a breakout or an ordered run, an unpressured player gets no waiting time before
        // his first peek; the others get peek_window(), which is called once p.cover is set.
        if (resume && !pressured && !p.shooting_paused && !manual && !p.dump_returning)
            p.snap = 0;
        else
            p.snap = peek_window(p);
    }
    if (!manual && !p.shooting_paused) choose_target(p);
    const double slow = (computer_side(p.team) && difficulty == 0) ? 1.4 : 1.0;
    // With a pause of 2, a computer player at difficulty 0 gets 2.8; in the "back" role that
    // becomes 4.3, plus up to 1.5 at random.
    p.cover_pause = rules.pause_abri_s * slow + (p.role == "back" ? 1.5 : 0.0) + rng.uniform(0.0, 1.5);
    p.advance = p.cover_pause;
    p.arrival_shots = match_stats[p.id].shots;
}

// Drops the route and stays at the current position. A jump cannot be cut short, so its landing
// point becomes the whole path and the destination.
void Simulation::stop_route(SimPlayer& p) {
    p.path.clear();
    p.vaults.clear();
    p.manual_route = false;
    p.pending_move = false;
    p.anchor = p.dest = p.pos;
    p.speed = p.slide = p.dive = 0;
    if (p.jumping()) {
        p.path.push_back(p.jump_to);
        p.dest = p.jump_to;
    }
}

bool Simulation::toggle_move_fire(int slot, int team) {
    if ((phase != "prep" && phase != "live") || slot < 0 || slot > 4 || (team != 0 && team != 1))
        return false;
    SimPlayer* p = player(team * 5 + slot);
    if (!p || !p->alive) return false;
    auto& wish = team == 0 ? move_fire : enemy_move_fire;
    wish[slot] = !wish[slot];
    // The choice is kept both in the team's list and on the player, and the two are set together
    // here.
    p->move_fire = wish[slot];
    return true;
}

bool Simulation::toggle_shoot(int slot, int team) {
    if ((phase != "prep" && phase != "live") || slot < 0 || slot > 4 || (team != 0 && team != 1))
        return false;
    SimPlayer* p = player(team * 5 + slot);
    if (!p || !p->alive) return false;
    p->shooting_paused = !p->shooting_paused;
    // Pausing also drops the fire order and both targets, so a second toggle allows shooting again
    // but does not bring the old order back.
    if (p->shooting_paused) {
        p->fire_order = false;
        p->fire_target = p->target = -1;
        p->flash = 0;
    }
    return true;
}

// Returns the id of the living opponent closest to zone, or -1 when none is left. Squared
// distances give the same ranking as real ones, and a tie keeps the earlier player.
int Simulation::nearest_fire_target(Vec2 zone, int team) const {
    int best = -1;
    double best_d = 0;
    for (const SimPlayer& q : players) {
        if (!q.alive || q.team == team) continue;
        const double d = q.pos.distance_squared_to(zone);
        if (best < 0 || d < best_d) {
            best = q.id;
            best_d = d;
        }
    }
    return best;
}

// Entry point for the coach's orders. Ammunition and reload timing are handled first, then the
// remaining checks, then the change to the player. An accepted order that reaches the end is
// pushed as an event; ammunition, dump and reload orders return earlier with the result of their
// own function.
bool Simulation::order(int slot, const std::string& kind, Vec2 pos, int target, int team) {
    if (phase != "live" || slot < 0 || slot > 4 || (team != 0 && team != 1) || !pos.finite()) return false;
    SimPlayer* pp = player(team * 5 + slot);
    if (!pp || !pp->alive) return false;
    SimPlayer& p = *pp;
    if (kind.rfind("ammo_", 0) == 0) return Ammo::mode(*this, p, kind.substr(5));
    // For this kind, target carries the serial of the reload, not a player id.
    if (kind == "reload_timing") return active_reload(p, target);
    static const char* const BURST_KINDS[] = {"move", "run_shoot", "dive",     "auto",
                                              "hold", "dump",      "stop_fire"};
    for (const char* k : BURST_KINDS)
        if (kind == k) p.ammo_burst = 0;
    if (p.power_active == "ghost" || p.power_active == "double") return false;
    // Points that place or aim must lie on the field (a peer's message is checked here too).
    const bool placed = kind == "move" || kind == "run_shoot" || kind == "dive" || kind == "fire";
    if (placed && !(pos.x >= 0 && pos.x <= rules.largeur_m && pos.y >= 0 && pos.y <= rules.longueur_m))
        return false;
    if (kind == "fire") {
        if (!alive_opponent(target, p.team)) target = nearest_fire_target(pos, p.team);
        if (target < 0) return false;
        // The id serves as an index, so players must stay ordered by id. From here pos is the
        // opponent's position, not the point that was clicked.
        pos = players[target].pos;
        Ammo::manual(*this, p);
    }
    if (kind == "dump") return Dump::activate(*this, p);
    if (p.dump_active && (kind == "fire" || kind == "stop_fire")) {
        const bool ok = Dump::aim(*this, p, pos, target, kind == "stop_fire");
        if (ok) {
            SimEvent& e = push_event(EventType::Order);
            e.id = p.id;
            e.pos = pos;
            e.kind = kind;
        }
        return ok;
    }
    // Work out whether the order will be accepted before a running charge is ended, so that a
    // refused or unknown order leaves the player as he was.
    const bool charging = p.dump_active || p.dump_returning;
    MovePlan plan;
    Vec2 move_to = pos;
    if (kind == "dive") {
        const Vec2 delta = pos - p.pos;
        const double len = delta.length();
        // Shortens a dive that is too long but keeps its direction: with a limit of 3, a point 6 m
        // away is brought halfway. len > 0 protects the division.
        if (len > rules.plongeon_distance && len > 0)
            move_to = p.pos + delta * (rules.plongeon_distance / len);
    }
    const bool is_move = kind == "move" || kind == "run_shoot" || kind == "dive";
    if (is_move) {
        plan = plan_move(p, move_to, true, !charging);
        if (!plan.ok) return false;
    } else if (kind != "fire" && kind != "stop_fire" && kind != "hold" && kind != "auto" &&
               kind != "reload") {
        return false;
    }
    if (kind == "reload" && charging) {
        SimPlayer probe = p;
        if (!reload(probe)) return false;
    }
    if (charging) Dump::finish(*this, p);
    if (is_move) {
        // Planned again because Dump::finish() has just changed the player on whom the first plan
        // was based.
        if (charging && !p.jumping()) plan = plan_move(p, move_to, true);
        if (!plan.ok) return false;
        apply_move(p, plan, true);
        p.travel_mode = kind;
        // A plain move drops the target and fire order, yet clears the pause so that he can shoot
        // after arriving.
        if (kind == "move") {
            p.move_fire = false;
            p.fire_order = false;
            p.fire_target = p.target = -1;
            p.shooting_paused = false;
        } else if (kind == "run_shoot") {
            p.move_fire = true;
            p.shooting_paused = false;
        } else {
            p.move_fire = false;
            // Set after apply_move(), which resets dive to 0 for a manual move.
            p.dive = rules.plongeon_duree;
        }
    } else if (kind == "fire") {
        // Must be read before stop_route(), which clears the path and moves anchor to the current
        // position. A player in cover gets his old anchor back, so leaning out when the order
        // comes does not shift his place.
        const bool in_cover = p.path.empty() && !p.jumping() && p.cover >= 0;
        const Vec2 previous_anchor = p.anchor;
        stop_route(p);
        if (in_cover) p.anchor = p.dest = previous_anchor;
        p.opening_until = 0;
        p.fire_point = pos;
        p.fire_order = true;
        p.shooting_paused = false;
        p.fire_target = target;
        p.target = -1;
        p.peek_age = 0;
        p.mode = "cover";
    } else if (kind == "stop_fire") {
        p.fire_order = false;
        p.fire_target = p.target = -1;
        p.shooting_paused = true;
        p.flash = 0;
        if (p.mode == "cover") p.mode = "auto";
        p.status = "Tir arrêté";
    } else if (kind == "hold") {
        stop_route(p);
        p.mode = "hold";
        p.status = "Tient la position";
    } else if (kind == "auto") {
        p.opening_until = 0;
        p.mode = "auto";
        p.fire_order = false;
        p.fire_target = -1;
        p.shooting_paused = false;
        p.manual_until = 0;
        p.advance = 0.2;
    } else if (kind == "reload") {
        return reload(p);
    }
    SimEvent& e = push_event(EventType::Order);
    e.id = p.id;
    e.pos = pos;
    e.kind = kind;
    return true;
}

// Starts a reload, or returns false when one is running or the loader is full. When ammunition is
// counted, a pod must be left and must fit whole: with a loader of 200 and pods of 140, that means
// at most 60 balls left. The pod is taken at the start.
bool Simulation::reload(SimPlayer& p) {
    if (p.reloading() || p.ammo >= rules.loader) return false;
    if (Ammo::counted(*this) && (p.pods <= 0 || p.ammo > rules.loader - rules.capacite_pod)) return false;
    // More poteyage means less time: a base of 4, a bonus of 2 and a value of 50 give 3 seconds.
    p.reload_total = rules.reload_base_s - p.attr.poteyage / 100.0 * rules.reload_bonus_s;
    p.reload = p.reload_total;
    // A new number per reload, so active_reload() refuses a timing order meant for an earlier one.
    p.reload_serial += 1;
    p.reload_attempted = false;
    p.reload_result = "";
    p.reload_rate = 1.0;
    if (Ammo::counted(*this)) p.pods -= 1;
    p.status = "Recharge";
    Teamplay::say(*this, p, "reload");
    Teamplay::cover_move(*this, p);
    return true;
}

// Tells whether a timing attempt would succeed now. The window opens at 22% of the reload and
// lasts 2 / total, but closes at 78% at the latest: a total of 5 gives 0.22 to 0.62, while a total
// of 3 would reach 0.89 and is cut to 0.78.
bool Simulation::reload_window(const SimPlayer& p) {
    if (!p.alive || !p.reloading() || p.reload_attempted) return false;
    const double total = std::max(0.01, p.reload_total);
    const double progress = 1.0 - p.reload / total;
    return progress >= 0.22 && progress <= std::min(0.78, 0.22 + 2.0 / total);
}

// Judges the single timing attempt allowed per reload and sets its rate: 1.18 inside the window,
// 0.88 after it, and an unchanged 1.0 before it. An early attempt is still used up. Returns true
// whenever the attempt counted, even if it was badly timed.
bool Simulation::active_reload(SimPlayer& p, int serial) {
    if (phase != "live" || !p.alive || !p.reloading() || serial != p.reload_serial || p.reload_attempted)
        return false;
    const double total = std::max(0.01, p.reload_total);
    const double progress = 1.0 - p.reload / total;
    // Asked before reload_attempted is set, since reload_window() returns false once an attempt
    // has been made.
    const bool inside = reload_window(p);
    p.reload_attempted = true;
    if (inside) {
        p.reload_result = "perfect";
        p.reload_rate = 1.18;
    } else if (progress > std::min(0.78, 0.22 + 2.0 / total)) {
        p.reload_result = "late";
        p.reload_rate = 0.88;
    } else {
        p.reload_result = "early";
        p.reload_rate = 1.0;
    }
    SimEvent& e = push_event(EventType::Order);
    e.id = p.id;
    e.pos = p.pos;
    e.kind = "reload_timing";
    return true;
}

} // namespace velkora
