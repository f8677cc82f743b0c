/*
 * Carries a player's power from the command to its end. activate checks available, finds a route
 * if the power is a run, sets the player's power fields and marks his slot as used in the
 * simulation. tick then advances the running power at each step, while absorbs and
 * speed_multiplier answer from the same power_active text. end clears that text, and an empty one
 * means that no power is running. description and double_definition only supply texts and data.
 */
#include "engine/powers.h"

#include <algorithm>
#include <cmath>

#include "engine/dump.h"
#include "engine/simulation.h"

namespace velkora {

using nlohmann::json;

namespace {

// Returns a reference into stats, or to one shared empty object, so the result must not outlive
// stats.
const json& special_of(const json& stats) {
    static const json none = json::object();
    if (!stats.is_object()) return none;
    auto it = stats.find("special");
    return it != stats.end() && it->is_object() ? *it : none;
}

std::string whole_seconds(const json& special) {
    auto it = special.find("duration");
    if (it == special.end() || !it->is_number()) return "6";
    const double d = it->get<double>();
    if (!std::isfinite(d)) return "6";
    // The fraction is dropped, so 7.9 gives "7". The clamp comes first because casting a double
    // too large for long long is undefined.
    return std::to_string(static_cast<long long>(std::clamp(d, -1e15, 1e15)));
}

void power_event(Simulation& sim, const SimPlayer& p, std::string_view a, std::string_view b = {}) {
    SimEvent& e = sim.push_event(EventType::Power);
    e.id = p.id;
    e.text = a;
    e.text.append(b);
}

bool& used_flag(Simulation& sim, const SimPlayer& p) {
    // The clamp keeps the index within the five slots of a side, whatever slot the player carries.
    return (p.team == 0 ? sim.powers_used : sim.enemy_powers_used)[std::clamp(p.slot, 0, 4)];
}

// The double's route toward its target, laid at once.
void double_route(Simulation& sim, SimPlayer& p) {
    const DumpRoute r = Dump::approach(sim, p, p.power_target);
    if (r.found) Dump::install_route(p, r);
    // The timer restarts even when no route was found; in that case the player keeps the path he
    // had.
    p.power_repath = 0.45;
}

// The opponent nearest to p, -1 when none is alive.
int nearest_enemy(const Simulation& sim, const SimPlayer& p) {
    const FixedVec<int, 10> list = Powers::nearest_enemies(sim, p);
    return list.empty() ? -1 : list.front();
}

// A double ends by taking its user out.
void end_double(Simulation& sim, SimPlayer& p) {
    // The power is cleared first, so by the time eliminate runs, absorbs no longer shields him as
    // a running double. The -1 stands where a hit passes the shooter's id.
    Powers::end(p);
    sim.eliminate(p, -1);
}

} // namespace

std::string Powers::description(const json& stats, bool brief) {
    const json& special = special_of(stats);
    const std::string type = special.contains("type") && special["type"].is_string() ? special["type"] : "";
    const std::string name =
        stats.is_object() && stats.contains("nom") && stats["nom"].is_string() ? stats["nom"] : "Ce joueur";
    const std::string d = whole_seconds(special);
    std::string summary, advice;
    if (type == "sprint") {
        summary = name + " court 20 % plus vite pendant " + d + " secondes.";
        advice = " Donne un déplacement puis active S. Le joueur reste vulnérable. Le bonus ne se cumule pas "
                 "avec la vitesse du Dump.";
    } else if (type == "cover") {
        summary = name + " augmente de 65 % la pression de ses tirs pendant " + d + " secondes.";
        advice = " Vise un adversaire ou son obstacle puis active S. Cadence et précision inchangées, aucune "
                 "touche garantie.";
    } else if (type == "ghost") {
        summary = name + " rejoint le coin snake adverse sans être éliminé pendant sa course.";
        advice = " Prépare S avant le départ ou active-le dans les cinq premières secondes. Le joueur redevient "
                 "vulnérable à l’arrivée.";
    } else if (type == "shield") {
        summary = name + " ignore la prochaine bille reçue, jusqu’à la fin du point.";
        advice = " La deuxième touche l’élimine normalement.";
    } else if (type == "pressure") {
        summary = name + " maintient les adversaires sous pression pendant " + d + " secondes.";
    } else if (type == "focus") {
        summary =
            name + " vise automatiquement et tire avec une grande précision en courant pendant " + d + " secondes.";
    } else if (type == "double") {
        summary = name + " touche à bout portant jusqu’à deux adversaires proches, puis sort du jeu.";
    } else {
        // An unknown or missing type returns the player's own text as it is, without the
        // once-per-match opening, and brief changes nothing.
        auto own = special.find("description");
        return own != special.end() && own->is_string()
                   ? own->get<std::string>()
                   : std::string("Pas de super-pouvoir. Entraîne ses compétences pour progresser.");
    }
    return "Une fois par match : " + summary + (brief ? std::string() : advice);
}

json Powers::double_definition() {
    return {{"type", "double"},
            {"nom", "Double impact"},
            {"description",
             "Charge vers les deux adversaires les plus proches, les touche à bout portant, puis sort "
             "du jeu. Une utilisation par match."},
            {"duration", 8},
            {"targets", 2}};
}

// Resets only the player's own fields. The used flags live in the simulation, so this call does
// not give a spent power back.
void Powers::init_player(SimPlayer& p) {
    p.power_active = "";
    p.power_time = p.power_elapsed = p.power_burst = p.power_next = p.power_repath = 0.0;
    p.power_hits = p.power_goal = p.shield = 0;
    p.power_armed = false;
    p.power_target = -1;
    p.power_stall = 0;
}

bool Powers::has_definition(const SimPlayer& p) {
    // A player of side 1 has a power only while a human controls him.
    return (p.team == 0 || p.human_controlled) && p.attr.has_power;
}

json Powers::definition(const SimPlayer& p) {
    if (!has_definition(p)) return json::object();
    return special_of(p.stats);
}

bool Powers::available(const Simulation& sim, const SimPlayer& p) {
    if (!has_definition(p) || !p.alive) return false;
    if ((p.team == 0 ? sim.powers_used : sim.enemy_powers_used)[std::clamp(p.slot, 0, 4)]) return false;
    // A ghost can be prepared at any time in prep, or started live up to and including 5.0 on the
    // point clock. The other powers need a live point and a living opponent.
    if (p.attr.power_type == "ghost")
        return sim.phase == "prep" || (sim.phase == "live" && sim.point_time <= 5.0);
    return sim.phase == "live" && sim.alive_count(1 - p.team) > 0;
}

bool Powers::activate(Simulation& sim, int id, int team) {
    const SimPlayer* p = sim.player(id);
    if (!p || p->team != team) return false;
    return activate(sim, id);
}

bool Powers::activate(Simulation& sim, int id) {
    SimPlayer* pp = sim.player(id);
    if (!pp || !available(sim, *pp)) return false;
    SimPlayer& p = *pp;
    const std::string_view type = p.attr.power_type;
    const bool charge = p.dump_active || p.dump_returning;

    if (type == "ghost" && sim.phase == "prep") {
        // Arming in prep is a toggle: a second command disarms. It returns before used_flag is
        // set, so neither command spends the power.
        p.power_armed = !p.power_armed;
        p.power_burst = p.power_armed ? 0.8 : 0.0;
        power_event(sim, p, "Snake fantôme ", p.power_armed ? "préparé pour le départ." : "désarmé.");
        return true;
    }
    // The run of a double or a ghost is found before a running charge is ended, so that a
    // refused activation leaves the player as he was.
    if (type == "double") {
        const int target = nearest_enemy(sim, p);
        if (target < 0) return false;
        const DumpRoute r = Dump::approach(sim, p, target);
        if (!r.found) return false;
        if (charge) Dump::finish(sim, p);
        Dump::install_route(p, r);
        p.power_target = target;
        p.power_repath = 0.45;
    } else if (type == "ghost") {
        const double L = sim.rules.longueur_m;
        const Vec2 goal{31.0, p.team == 0 ? 7.0 : L - 7.0};
        int order[ObstacleIndex::MAX_OBSTACLES];
        int n = 0;
        for (int i = 0; i < static_cast<int>(sim.modules.size()) && n < ObstacleIndex::MAX_OBSTACLES; ++i) {
            const Obstacle& m = sim.modules[i];
            // Depth is counted from the end of the field where the goal lies, so one test serves
            // both sides. With a length of 45, a module at y = 40 has depth 5 for side 1 and is
            // kept, but depth 40 for side 0 and is skipped.
            const double depth = p.team == 0 ? m.y : L - m.y;
            if (m.id.rfind("base-", 0) == 0 || depth > 14.0 || m.x < 24.0) continue;
            order[n++] = i;
        }
        // Nearest to the goal first, list order on ties.
        for (int k = 1; k < n; ++k) {
            const int v = order[k];
            const double dv = sim.modules[v].center().distance_to(goal);
            int j = k;
            for (; j > 0 && sim.modules[order[j - 1]].center().distance_to(goal) > dv; --j)
                order[j] = order[j - 1];
            order[j] = v;
        }
        Simulation::MovePlan plan;
        // Takes the first module, in order of closeness to the goal, that plan_move can reach. If
        // none can be reached, the refusal comes before the player is changed.
        for (int k = 0; k < n && !plan.ok; ++k)
            plan = sim.plan_move(p, sim.modules[order[k]].center(), false);
        if (!plan.ok) return false;
        if (charge) Dump::finish(sim, p);
        sim.apply_move(p, plan, false);
    } else if (type != "sprint" && type != "cover" && charge) {
        // Sprint and cover leave a running charge in place; the remaining powers end it.
        Dump::finish(sim, p);
    }
    if (type == "double" || type == "ghost") {
        p.mode = "power";
        p.reaction = 0;
        p.fire_order = false;
        p.fire_target = -1;
        p.shooting_paused = true;
        p.opening_until = 0;
    }
    p.power_burst = 1.2;
    p.power_active = type;
    p.power_time = p.attr.power_duration;
    p.power_elapsed = p.power_next = 0.0;
    p.power_hits = 0;
    // Capped by the living opponents: with 2 targets allowed and 1 opponent left the goal is 1, so
    // a double ends after that hit.
    p.power_goal = std::min(p.attr.power_targets, sim.alive_count(1 - p.team));
    p.power_armed = false;
    p.power_stall = 0;
    if (type == "shield") p.shield = 1;
    if (type == "focus" || type == "pressure" || type == "cover") p.shooting_paused = false;
    // Set only here, after the last possible refusal, so a refused command does not cost the
    // power.
    used_flag(sim, p) = true;
    power_event(sim, p, p.attr.nom.view(), " · ");
    // power_event takes two pieces of text, so the third is added to the event it has just pushed,
    // which is still the last one.
    sim.events.back().text.append(p.attr.power_nom.view());
    return true;
}

void Powers::tick(Simulation& sim, SimPlayer& p, double dt) {
    p.power_burst = std::max(0.0, p.power_burst - dt);
    if (p.power_active.empty()) return;
    p.power_elapsed += dt;
    // Returning before the countdown means a shield does not run out with time.
    if (p.power_active == "shield") return;
    p.power_time = std::max(0.0, p.power_time - dt);
    const bool run = p.power_active == "ghost" || p.power_active == "double";
    // Counts only unbroken standstill: one step at a speed of 0.2 or more, or in a jump, sets it
    // back to 0.
    if (run) p.power_stall = (p.speed < 0.2 && !p.jumping()) ? p.power_stall + dt : 0.0;

    if (p.power_active == "ghost") {
        // An empty path counts as arrival, but not in mid-jump, when the player has yet to land.
        // Running out of power_time does not end the run.
        if (p.path.empty() && !p.jumping()) {
            end(p);
            p.cover_pause = 6.0;
            p.advance = 6.0;
            power_event(sim, p, p.attr.nom.view(), " est arrivé à couvert dans le coin adverse.");
        } else if (p.power_stall >= STALL_SECONDS) {
            // A route that cannot progress would leave him out of reach of every ball.
            end(p);
            sim.stop_route(p);
        }
        return;
    }
    if (p.power_active == "double") {
        p.shooting_paused = true;
        p.fire_order = false;
        p.mode = "power";
        // Must come before the targeting below: once past it an opponent is alive, so
        // nearest_enemy cannot give -1 and the index into sim.players holds.
        if (p.power_hits >= p.power_goal || sim.alive_count(1 - p.team) == 0 || p.power_stall >= STALL_SECONDS) {
            end_double(sim, p);
            return;
        }
        if (!sim.alive_opponent(p.power_target, p.team)) {
            p.power_target = nearest_enemy(sim, p);
            double_route(sim, p);
        }
        p.power_next = std::max(0.0, p.power_next - dt);
        SimPlayer& t = sim.players[p.power_target];
        // Heights of the two ends of the shot: for two players 1.8 tall with no lift, the aim is
        // at 1.17 and the eye at 1.584.
        const double aim = 0.65 * t.height + t.lift;
        const double eye = 0.88 * p.height;
        const bool close = p.pos.distance_to(t.pos) <= 2.8 && sim.walkable_segment(p.pos, t.pos) &&
                           sim.line_clear(p.pos, eye, t.pos, aim) && sim.near_line_clear(p.pos, eye, t.pos, aim);
        if (close && p.power_next <= 0) {
            const Vec2 f = (t.pos - p.pos).normalized();
            // Two players on the same spot give no direction, so the old facing is kept.
            if (f.length_squared() > 0) p.face = f;
            p.flash = 0.12;
            p.power_hits += 1;
            // A second hit has to wait at least 0.35, even with the next opponent already in
            // reach.
            p.power_next = 0.35;
            p.power_stall = 0;
            SimEvent& e = sim.push_event(EventType::PowerHit);
            e.from = at_height(p.pos, eye);
            e.to = at_height(t.pos, aim);
            e.id = p.id;
            sim.eliminate(t, p.id);
            if (p.power_hits >= p.power_goal || sim.alive_count(1 - p.team) == 0) {
                end_double(sim, p);
            } else {
                // The next target's route is laid at the next step.
                p.power_target = nearest_enemy(sim, p);
                p.power_repath = 0;
            }
            return;
        }
        p.power_repath -= dt;
        // No new route is laid in mid-jump or while the target is close; otherwise one is laid
        // when the timer runs out or the path is used up.
        if (!close && !p.jumping() && (p.power_repath <= 0 || p.path.empty())) double_route(sim, p);
        return;
    }
    // Reached only by the timed powers, since shield, ghost and double have returned above.
    if (p.power_time <= 0) end(p);
}

// True tells the caller that the hit was absorbed. A ghost or double absorbs without limit, but a
// shield is spent by the call itself, so ask once per hit: a second call finds shield at 0 and
// returns false.
bool Powers::absorbs(Simulation& sim, SimPlayer& p) {
    if (p.power_active == "ghost" || p.power_active == "double") return true;
    if (p.shield > 0) {
        p.shield -= 1;
        end(p);
        power_event(sim, p, p.attr.nom.view(), " efface sa première touche et reste en jeu !");
        return true;
    }
    return false;
}

// Gives ids, not positions in a list, and uses them to index sim.players, so a player's id must
// equal his index there. Squared distances are enough for sorting: 9 and 16 rank as 3 and 4 do.
FixedVec<int, 10> Powers::nearest_enemies(const Simulation& sim, const SimPlayer& p) {
    FixedVec<int, 10> out;
    for (const SimPlayer& q : sim.players)
        if (q.alive && q.team != p.team) out.push_back(q.id);
    // Nearest first, lower id on ties (a stable insertion sort: no heap buffer).
    for (std::size_t k = 1; k < out.size(); ++k) {
        const int v = out[k];
        const double dv = sim.players[v].pos.distance_squared_to(p.pos);
        std::size_t j = k;
        for (; j > 0 && sim.players[out[j - 1]].pos.distance_squared_to(p.pos) > dv; --j)
            out[j] = out[j - 1];
        out[j] = v;
    }
    return out;
}

double Powers::speed_multiplier(const SimPlayer& p) {
    // 1.5675, a little slower than a ghost.
    if (p.power_active == "double") return 1.65 * 0.95;
    if (p.power_active == "ghost") return 1.65;
    if (p.power_active == "focus") return 1.15;
    return 1.0;
}

void Powers::end(SimPlayer& p) {
    // Sprint and cover leave the pause setting as it stands; ending another power lets the player
    // shoot again, which undoes the pause set for a ghost or double.
    const bool keep_pause = p.power_active == "sprint" || p.power_active == "cover";
    p.power_active = "";
    p.power_time = 0.0;
    if (p.mode == "power") p.mode = "auto";
    if (!keep_pause) p.shooting_paused = false;
}

} // namespace velkora
