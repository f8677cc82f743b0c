// Point preparation: players at their seats, plans, lanes, seat orders, emotes, the countdown
// and the start-timing taps.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/ammunition.h"
#include "engine/dump.h"
#include "engine/emotes.h"
#include "engine/powers.h"
#include "engine/simulation.h"
#include "engine/snake_cover.h"
#include "engine/strategies.h"
#include "engine/teamplay.h"

namespace velkora {

using nlohmann::json;

namespace {
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string catalogue_id(const json& stats) {
    if (!stats.is_object()) return "";
    auto it = stats.find("id");
    if (it == stats.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}
} // namespace

// Works in two passes whose order matters: spent flags are first saved under the ids still on the
// field, then rebuilt from the current squads. If the player who spent a power in slot 2 now sits
// in slot 4, flag 4 becomes true and flag 2 follows its new occupant.
void Simulation::power_memory() {
    for (const SimPlayer& p : players) {
        const bool used = p.team == 0 ? powers_used[p.slot] : enemy_powers_used[p.slot];
        if (used) used_ids[p.team][catalogue_id(p.stats)] = true;
    }
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 5; ++s) {
            const std::string id = (squads[t].is_array() && squads[t].size() > static_cast<std::size_t>(s))
                                       ? catalogue_id(squads[t][s])
                                       : "";
            const bool used = !id.empty() && used_ids[t].count(id) > 0;
            (t == 0 ? powers_used : enemy_powers_used)[s] = used;
        }
}

bool Simulation::same_json(const json& a, const json& b) {
    // Same types and same bytes: a value kept this way writes and reads exactly like a copy.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case json::value_t::object: {
        if (a.size() != b.size()) return false;
        // Both objects keep their keys sorted, so they can be walked side by side; the size test
        // above keeps j from running past its end.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !same_json(*i, *j)) return false;
        return true;
    }
    case json::value_t::array: {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (!same_json(a[k], b[k])) return false;
        return true;
    }
    case json::value_t::number_float: {
        const double x = a.get<double>(), y = b.get<double>();
        // Compares bits rather than values: 0.0 and -0.0 are equal under == yet are written
        // differently, while a NaN with the same bits counts as unchanged.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        // Types already match here, so the integer 1 and the float 1.0, which json's own == would
        // call equal, have been told apart.
        return a == b;
    }
}

// Builds a player from its squad entry and the current rules. When previous matches the entry it
// is moved from, so the caller must not read it afterwards.
SimPlayer Simulation::make_player(int team, int slot, json* previous) {
    SimPlayer p;
    p.id = team * 5 + slot;
    p.team = team;
    p.slot = slot;
    // Indexing a non-const json array past its end fills it with nulls, so a short squad yields a
    // null entry here, which becomes an empty object below.
    const json& entry = squads[team][slot];
    // The last point's copy of the same entry is taken back rather than copied again.
    if (previous && entry.is_object() && same_json(*previous, entry))
        p.stats = std::move(*previous);
    else
        p.stats = entry.is_object() ? entry : json::object();
    p.attr.read(p.stats);
    p.human_controlled = team == 0 || network_match;
    const std::string poste = lower(record_text(p.stats, "poste"));
    if (slot == 0)
        p.role = "captain";
    else if (poste.find("snake") != std::string::npos)
        p.role = "snake";
    else if (poste.find("avant") != std::string::npos)
        p.role = "front";
    else
        p.role = "back";
    // Team 0 starts at the high-y end and looks towards -y; team 1 is the reverse. Code that
    // mirrors plans or ranks cover by side relies on this.
    const double y = team == 0 ? rules.longueur_m - rules.base_y_m : rules.base_y_m;
    // Slot 2 stands on the centre line and the others spread around it: with a spacing of 2 m,
    // slot 0 is 4 m to the left. prepare later replaces these places with the seat order when one
    // is set.
    p.pos = free_spot({rules.largeur_m / 2 + (slot - 2) * rules.espacement_depart_m, y});
    p.anchor = p.dest = p.pos;
    p.face = team == 0 ? Vec2{0, -1} : Vec2{0, 1};
    p.standing = p.height = p.attr.taille_cm / 100.0;
    p.endurance = rules.endurance_base + p.attr.condition_physique;
    p.ammo = rules.loader;
    p.pods = rules.pods;
    // The draws below come from the shared generator, one per field. Adding, removing or
    // reordering one changes the values every later draw receives.
    p.cooldown = rng.next_double() * 0.2;
    p.think = rng.next_double() * rules.intervalle_pensee_s;
    p.advance = rng.next_double() * 2.0;
    p.snap = rng.next_double() * rules.periode_snap_s;
    p.move_fire = team == 0 ? move_fire[slot] : (network_match ? enemy_move_fire[slot] : false);
    Ammo::initialize(p);
    Teamplay::initialize(p);
    Powers::init_player(p);
    Dump::init_player(p);
    p.report_arrival = -99.0;
    p.report_arrival_used = false;
    return p;
}

// Resets the per-point state and rebuilds all ten players. The order counts: rules are read before
// seats are computed, and the phase becomes prep before any tactic is chosen, because
// install_strategy refuses other phases.
void Simulation::prepare(int plan_index) {
    eliminated_since = {-1.0, -1.0};
    field_calls.build(modules);
    emote_after = {0.0, 0.0};
    cover_aim.reset();
    ai_tactics.reset();
    // Must run before the players are cleared, since it reads their stats to learn which ids have
    // spent a power.
    power_memory();
    rules.read(cfg);
    refresh_roster();
    phase = "prep";
    phase_time = -1;
    prep_elapsed = 0;
    start_results = {"", ""};
    start_until = {0.0, 0.0};
    point_time = 0;
    bullets.clear();
    // Cleared before the reset event is pushed, otherwise that event would be lost too. Callers
    // that need an older event must copy it first, as forfeit_point does.
    events.clear();
    push_event(EventType::VoiceReset);
    std::array<json, 10> previous;
    // Stats are moved out by id so that make_player can take them back without a deep copy when
    // the squad entry is unchanged.
    for (SimPlayer& p : players)
        if (p.id >= 0 && p.id < 10) previous[static_cast<std::size_t>(p.id)] = std::move(p.stats);
    players.clear();
    if (!network_match) enemy_tactic = difficulty <= 0 ? 0 : (difficulty == 1 ? 2 : 1);
    // Team by team and slot by slot, which makes players[team * 5 + slot] valid wherever it is
    // used.
    for (int team = 0; team < 2; ++team)
        for (int slot = 0; slot < 5; ++slot)
            players.push_back(make_player(team, slot, &previous[static_cast<std::size_t>(team * 5 + slot)]));
    if (network_match && enemy_plans.empty()) choose_tactic(0, 1);
    // A negative plan_index keeps the existing plans. Without any, index 0 is installed with a
    // blank plan.
    if (plan_index >= 0 || plans.empty()) choose_tactic(std::max(plan_index, 0), 0);
    apply_start_positions();
    for (const SimPlayer& p : players)
        point_tally[p.id] = PointReport::empty_player(p);
    winner = -1;
    reason.clear();
}

void Simulation::refresh_roster() {
    // The first five of team 0's squad; kept as it is when they have not changed.
    const std::size_t n = std::min<std::size_t>(5, squads[0].size());
    // The size is compared before any element, so the loop below cannot index past the roster, and
    // it stops at the first difference.
    bool same = roster.is_array() && roster.size() == n;
    for (std::size_t i = 0; same && i < n; ++i)
        same = same_json(roster[i], squads[0][i]);
    if (same) return;
    roster = json::array();
    for (std::size_t i = 0; i < n; ++i)
        roster.push_back(squads[0][i]);
}

// The result of install_strategy is dropped: with a bad index or outside prep, the former plan
// silently stays.
void Simulation::choose_tactic(int index, int team) {
    install_strategy(index, StrategyPlan::blank(), team);
}

// Everything is worked out in locals and stored only after all five destinations are resolved, so
// a false return leaves the previous plan whole.
bool Simulation::install_strategy(int index, const json& plan, int team) {
    if (phase != "prep" || (team != 0 && team != 1) || index < 0 || index > 2 || !StrategyPlan::valid(plan))
        return false;
    // Maps a seat to the player slot that takes it. With seats 2, 0, 1, 3, 4, slot 2 has seat 0
    // and slot 0 has seat 1; the loop below searches the other way, from slot to seat.
    std::array<int, 5> order{};
    for (int k = 0; k < 5; ++k)
        order[k] = static_cast<int>(plan["seats"][k].get<double>());
    const std::array<Vec2, 5> seats = start_positions(team);
    std::vector<Vec2> dests(5);
    std::array<Vec2, 5> lanes;
    std::array<bool, 5> has{};
    std::array<bool, 5> run{};
    for (int i = 0; i < 5; ++i) {
        int seat = 0;
        for (int k = 0; k < 5; ++k)
            if (order[k] == i) seat = k;
        dests[i] = seats[seat];
        const json& point = plan["points"][i];
        // A null point means the player has no move planned, and its destination stays at its
        // start seat.
        has[i] = !point.is_null();
        if (has[i]) {
            Vec2 d = mirror_plan_point({point[0].get<double>(), point[1].get<double>()}, team);
            // A blocked point is shifted to nearby cover. A negative x means no place was found,
            // and the whole plan is refused.
            if (!is_free(d)) d = cover_destination(d, team);
            if (d.x < 0) return false;
            dests[i] = d;
        }
        const json& lane = plan["lanes"][i];
        lanes[i] = lane.is_null() ? NO_POINT
                                  : mirror_plan_point({lane[0].get<double>(), lane[1].get<double>()}, team);
        run[i] = plan["run"][i].get<bool>();
    }
    (team == 0 ? tactic : enemy_tactic) = index;
    (team == 0 ? plans : enemy_plans) = dests;
    (team == 0 ? fire_plans : enemy_fire_plans) = lanes;
    (team == 0 ? plan_set : enemy_plan_set) = has;
    (team == 0 ? start_order : enemy_start_order) = std::vector<int>(order.begin(), order.end());
    (team == 0 ? custom_start : enemy_custom_start) = true;
    (team == 0 ? move_fire : enemy_move_fire) = run;
    // Called after the new order is stored, because it reads start_order and its enemy counterpart
    // to seat the players.
    apply_start_positions();
    for (SimPlayer& p : players)
        if (p.team == team) {
            p.move_fire = run[p.slot];
            // A player with neither a destination nor a fire lane has its shooting paused; having
            // either one is enough to keep it firing.
            p.shooting_paused = !has[p.slot] && lanes[p.slot].x < 0;
        }
    return true;
}

std::array<Vec2, 5> Simulation::start_positions(int team) const {
    static constexpr Vec2 OFFSETS[5] = {{-2.7, 0.5}, {-1.4, -1.2}, {0, -1.2}, {1.4, -1.2}, {2.7, 0.5}};
    const Vec2 buzzer{rules.largeur_m / 2, rules.longueur_m - rules.buzzer_y_m};
    std::array<Vec2, 5> out;
    for (int k = 0; k < 5; ++k) {
        Vec2 p = buzzer + OFFSETS[k];
        // Mirrors the length only, so seat 0 has the smallest x offset for both teams. On a 45 m
        // field a seat at y 42.5 becomes 2.5.
        if (team == 1) p.y = rules.longueur_m - p.y;
        out[k] = free_spot(p);
    }
    return out;
}

// Seats both teams from their orders, where order[k] is the slot in seat k. Does nothing until ten
// players and a full order for team 0 exist, so it may be called early.
void Simulation::apply_start_positions() {
    if (players.size() != 10 || start_order.size() != 5) return;
    for (int team = 0; team < 2; ++team) {
        std::vector<int> order;
        if (team == 0) {
            order = start_order;
        } else if (network_match && enemy_start_order.size() == 5) {
            order = enemy_start_order;
        } else {
            // Defaults that keep slot order when the layout gives no usable positions. With first
            // coordinates 9, 3, 18, 27, 33 the sort yields 1, 0, 2, 3, 4, so slot 1 takes seat 0;
            // equal values keep slot order.
            std::array<double, 5> xs{0, 1, 2, 3, 4};
            const json* plan_list = layout.contains("plans") ? &layout["plans"] : nullptr;
            if (plan_list && plan_list->is_array() && enemy_tactic >= 0 &&
                enemy_tactic < static_cast<int>(plan_list->size())) {
                const json& positions = (*plan_list)[enemy_tactic].value("positions", json::array());
                for (int s = 0; s < 5 && s < static_cast<int>(positions.size()); ++s)
                    if (positions[s].is_array() && positions[s].size() >= 1 && positions[s][0].is_number())
                        xs[s] = positions[s][0].get<double>();
            }
            order = {0, 1, 2, 3, 4};
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return xs[a] < xs[b]; });
        }
        // The entries are used as player indices below, so an order of the wrong size or with a
        // slot outside 0 to 4 leaves that team where it stands.
        bool valid = order.size() == 5;
        for (int s : order)
            valid = valid && s >= 0 && s < 5;
        if (!valid) continue;
        const std::array<Vec2, 5> seats = start_positions(team);
        for (int k = 0; k < 5; ++k) {
            SimPlayer& p = players[team * 5 + order[k]];
            p.pos = p.anchor = p.dest = seats[k];
            p.path.clear();
            p.vaults.clear();
            p.cover = -1;
        }
    }
}

// Swaps instead of inserting, so each slot keeps exactly one seat: moving slot 4 to seat 1 in 0,
// 1, 2, 3, 4 gives 0, 4, 2, 3, 1. The custom flag then stops set_plan from sorting the seats
// again.
bool Simulation::set_start_slot(int slot, int seat, int team) {
    if (phase != "prep" || slot < 0 || slot > 4 || seat < 0 || seat > 4 || (team != 0 && team != 1))
        return false;
    std::vector<int>& order = team == 0 ? start_order : enemy_start_order;
    auto it = std::find(order.begin(), order.end(), slot);
    if (order.size() != 5 || it == order.end()) return false;
    std::swap(*it, order[seat]);
    (team == 0 ? custom_start : enemy_custom_start) = true;
    apply_start_positions();
    return true;
}

// Gives the lowest seat to the destination with the smallest x, so players start roughly in front
// of where they go. Clearing the custom flag lets later set_plan calls keep sorting; without five
// destinations the slot order is used.
void Simulation::arrange_starts(int team) {
    if (phase != "prep" || (team != 0 && team != 1)) return;
    const std::vector<Vec2>& dests = team == 0 ? plans : enemy_plans;
    std::vector<int> order{0, 1, 2, 3, 4};
    if (dests.size() == 5)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return dests[a].x < dests[b].x; });
    (team == 0 ? start_order : enemy_start_order) = order;
    (team == 0 ? custom_start : enemy_custom_start) = false;
    apply_start_positions();
}

// Tests one line from the spot to the opposing base against this bunker alone. The height is 45%
// of the bunker's, capped at 0.65: a height of 1.0 gives 0.45, and 2.0 gives 0.65 instead of 0.9.
bool Simulation::hidden_from(Vec2 s, Vec2 base, const Obstacle& m) const {
    const double h = std::min(0.65, 0.45 * m.h);
    return Geo::bunker_hit(at_height(s, h), at_height(base, h), m) >= 0.0;
}

// Tries three things in turn: the outer snake rail close to pos, then pos itself if a bunker
// already hides it, then rings around the nearest bunker. Callers must test for a negative x,
// which means no free place was found.
Vec2 Simulation::cover_destination(Vec2 pos, int team) const {
    const Vec2 base = opponent_base(team);
    // Outer snake rails are taken from their outer side.
    int rail = -1;
    // Serves as both the reach and the best gap so far: a rail 1.05 or more away is ignored.
    double rail_gap = 1.05;
    for (int i = 0; i < static_cast<int>(modules.size()); ++i) {
        if (!SnakeCover::is_outer(modules[i])) continue;
        const double g = SnakeCover::gap(pos, modules[i]);
        if (g < rail_gap) {
            rail_gap = g;
            rail = i;
        }
    }
    if (rail >= 0) {
        const Vec2 spot = SnakeCover::destination(*this, modules[rail], pos);
        if (spot.x >= 0) return spot;
    }
    const double grow = rules.rayon_m + 0.65;
    if (is_free(pos)) {
        // The point is kept only if free_spot moves it by 0.15 at most, so a well-placed request
        // is not pulled elsewhere.
        const Vec2 s = free_spot(pos);
        if (s.x >= 0 && s.distance_to(pos) <= 0.15)
            for (const Obstacle& m : modules)
                if (Geo::ground_inside(s, m, grow) && hidden_from(s, base, m)) return s;
    }
    // Also protects the access to modules[0] below.
    if (modules.empty()) return free_spot(pos);
    int nearest = 0;
    double best_gap = Geo::rect_gap(pos, modules[0]);
    for (int i = 1; i < static_cast<int>(modules.size()); ++i) {
        const double g = Geo::rect_gap(pos, modules[i]);
        if (g < best_gap) {
            best_gap = g;
            nearest = i;
        }
    }
    const Obstacle& m = modules[nearest];
    const Vec2 c = Geo::ground_inside(pos, m, 0.3) ? pos : m.center();
    // Rings grow from 0.35 to 10.15 m, and the first ring with a hidden spot wins. The score
    // therefore ranks candidates of the same ring only.
    for (int k = 1; k <= 29; ++k) {
        bool found = false;
        double best_score = 0;
        Vec2 best;
        for (int i = 0; i < 24; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 24.0;
            const Vec2 offset = Vec2{std::cos(a), std::sin(a)} * (0.35 * k);
            // Positive towards the team's own end. The 0.1 tolerance lets through a direction 15
            // degrees forward on the first ring (0.09 m), but not on the second (0.18 m).
            const double home = team == 0 ? offset.y : -offset.y;
            if (home < -0.1) continue;
            const Vec2 cand = c + offset;
            if (!is_free(cand)) continue;
            const Vec2 s = free_spot(cand);
            if (s.x < 0 || !Geo::ground_inside(s, m, grow) || !hidden_from(s, base, m)) continue;
            // A metre further back is worth only 0.25 m of extra distance from the centre, so
            // closeness weighs more than depth.
            const double score = 0.25 * home - c.distance_to(s);
            if (!found || score > best_score) {
                found = true;
                best_score = score;
                best = s;
            }
        }
        if (found) return best;
    }
    return free_spot(c);
}

// Stores the resolved cover spot rather than the request, and refuses it when no route leads there
// from the player's current place.
bool Simulation::set_plan(int slot, Vec2 pos, int team) {
    if (phase != "prep" || slot < 0 || slot > 4 || (team != 0 && team != 1) || !pos.finite()) return false;
    const Vec2 d = cover_destination(pos, team);
    if (d.x < 0 || players.size() != 10) return false;
    if (vault_route(players[team * 5 + slot].pos, d).empty()) return false;
    std::vector<Vec2>& dests = team == 0 ? plans : enemy_plans;
    // With no full plan yet, the other four slots get their start seats as destinations.
    if (dests.size() != 5) {
        dests.clear();
        for (const Vec2& s : start_positions(team))
            dests.push_back(s);
    }
    dests[slot] = d;
    (team == 0 ? plan_set : enemy_plan_set)[slot] = true;
    if (!(team == 0 ? custom_start : enemy_custom_start)) arrange_starts(team);
    return true;
}

// NO_POINT is accepted and clears the lane, which also turns move_fire off. A real lane lifts a
// shooting pause, while clearing one does not set it.
bool Simulation::set_fire_plan(int slot, Vec2 pos, int team) {
    if (phase != "prep" || slot < 0 || slot > 4 || (team != 0 && team != 1)) return false;
    if (!(pos == NO_POINT) && !(pos.finite() && pos.x >= 0 && pos.x <= 36 && pos.y >= 0 && pos.y <= 45))
        return false;
    (team == 0 ? fire_plans : enemy_fire_plans)[slot] = pos;
    (team == 0 ? move_fire : enemy_move_fire)[slot] = pos.x >= 0;
    if (players.size() == 10) {
        SimPlayer& p = players[team * 5 + slot];
        p.move_fire = pos.x >= 0;
        if (pos.x >= 0) p.shooting_paused = false;
    }
    return true;
}

bool Simulation::send_emote(int team, const std::string& code) {
    if (phase != "prep" || (team != 0 && team != 1)) return false;
    if (!Emotes::known(code)) return false;
    // A steady clock does not jump when the system time is changed. The eight-second wait is kept
    // per team, and a refused call does not extend it.
    const double now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count() /
                       1000.0;
    if (now < emote_after[team]) return false;
    emote_after[team] = now + 8.0;
    SimEvent& e = push_event(EventType::Emote);
    e.team = team;
    e.code = code;
    return true;
}

void Simulation::start_countdown() {
    if (phase != "prep") return;
    phase = "countdown";
    phase_time = rules.decompte_s;
    // Rounded up, so 2.4 s remaining is announced as 3.
    push_event(EventType::Countdown).remaining = static_cast<int>(std::ceil(phase_time));
}

// Puts both phases on one time axis with zero at the start: 0.2 s before it gives -0.2, and 0.2 s
// into the point gives 0.2.
double Simulation::start_offset() const {
    return phase == "countdown" ? -phase_time : point_time;
}

// Taps between the out limit and the perfect window, and those after the window, are both a miss.
// The window includes its two ends.
const char* Simulation::start_result(double offset) {
    if (offset < START_FALSE_EARLY) return "out";
    if (offset >= START_PERFECT_EARLY && offset <= START_PERFECT_LATE) return "perfect";
    return "miss";
}

// Each team gets one judged tap per point, since a stored result blocks further ones until prepare
// clears it. A refused tap stores nothing and may be tried again.
bool Simulation::attempt_start(int team, std::optional<double> offset) {
    if ((team != 0 && team != 1) || (phase != "countdown" && phase != "live") || !start_results[team].empty())
        return false;
    const double o = offset ? *offset : start_offset();
    if (!std::isfinite(o) || o < -rules.decompte_s || o > START_LAST_TAP) return false;
    // A supplied offset may reach this call later than the moment it describes. It is still
    // accepted for 0.75 s of play beyond the last valid tap.
    if (phase == "live" && point_time > START_LAST_TAP + 0.75) return false;
    const char* result = start_result(o);
    start_results[team] = result;
    if (std::string_view(result) == "out") {
        // Five places suffice because prepare creates five players per team. One of those alive is
        // drawn at random to pay for the early tap.
        int alive[5];
        int n = 0;
        for (const SimPlayer& p : players)
            if (p.team == team && p.alive) alive[n++] = p.id;
        if (n > 0) {
            SimPlayer& victim = players[alive[rng.below(n)]];
            victim.power_armed = false;
            eliminate(victim, -1, true);
        }
    } else {
        // During the countdown the effect is counted from the start of play, as point_time is
        // still zero; a live tap counts from the current time.
        start_until[team] = (phase == "live" ? point_time : 0.0) + START_EFFECT_SECONDS;
    }
    SimEvent& e = push_event(EventType::StartTiming);
    e.team = team;
    e.result = result;
    return true;
}

// An early tap leaves start_until at zero, so that team keeps the normal factor of 1.0.
double Simulation::start_speed_factor(int team) const {
    if (phase != "live" || point_time >= start_until[team]) return 1.0;
    if (start_results[team] == "perfect") return 1.1;
    if (start_results[team] == "miss") return 0.9;
    return 1.0;
}

} // namespace velkora
