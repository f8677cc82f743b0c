/*
 * Plans the five players of team 1 for a point and then answers questions about that plan.
 * prepare() must run first: it picks the lanes, hands out jobs and covers, and stores them in
 * assignments. may_advance(), position_allowed() and opening_lane() read that map, and
 * may_advance() also rewrites it when the attacker has to be replaced. A player without an
 * assignment is not restricted. Player ids double as indexes into sim.players, so the two must
 * stay equal.
 */
#include "engine/tactics.h"

#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "engine/vault_navigation.h"

namespace velkora {

namespace {
constexpr double CENTRES[3] = {0.18, 0.5, 0.82};
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void Tactics::reset() {
    assignments.clear();
    attacker = -1;
}

// Lanes run across the width, with both bounds belonging to the middle. On a width of 36 the
// middle lane spans 12.24 to 23.76.
int Tactics::lane(const Simulation& sim, Vec2 point) const {
    const double w = sim.rules.largeur_m;
    if (point.x < 0.34 * w) return 0;
    if (point.x > 0.66 * w) return 2;
    return 1;
}

void Tactics::prepare(Simulation& sim) {
    reset();
    const double W = sim.rules.largeur_m, L = sim.rules.longueur_m;
    double farthest = -1;
    for (const Obstacle& m : sim.modules) {
        // The snake lane is the side holding the long low module that lies farthest from the
        // centre line.
        if (!VaultNavigation::is_low(m) || std::max(m.w, m.d) <= 3.0) continue;
        const double off = std::fabs(m.x - W / 2);
        if (off > farthest) {
            farthest = off;
            snake_lane = m.x < W / 2 ? 0 : 2;
        }
    }
    const int lanes[3] = {snake_lane, 2 - snake_lane, 1};
    // The second modulo keeps the index within 0 to 2 if the sum is negative: -1 leaves -1, then
    // 2. The same seed, point and difficulty therefore give the same choice again.
    const long long pick = ((sim.seed_value + sim.point_number + sim.difficulty) % 3 + 3) % 3;
    attack_lane = lanes[pick];

    std::vector<int> team;
    for (const SimPlayer& p : sim.players)
        if (p.team == 1) team.push_back(p.id);
    // Without exactly five players no jobs are given and attacker stays -1.
    if (team.size() != 5) return;
    auto score_attack = [&](int id) {
        const SimPlayer& p = sim.players[id];
        double s = p.attr.vitesse + 0.25 * p.attr.esquive;
        if (attack_lane == snake_lane &&
            lower(record_text(p.stats, "poste")).find("snake") != std::string::npos)
            s += 20;
        return s;
    };
    int best = team[0];
    for (int id : team)
        if (score_attack(id) > score_attack(best)) best = id;
    attacker = best;
    std::vector<int> rest;
    for (int id : team)
        if (id != attacker) rest.push_back(id);
    int anchor = rest[0];
    for (int id : rest)
        if (sim.players[id].attr.vision > sim.players[anchor].attr.vision) anchor = id;
    // Taking the attacker and the anchor out of five leaves three ids, which the job table below
    // indexes as r[0] to r[2].
    std::vector<int> r;
    for (int id : rest)
        if (id != anchor) r.push_back(id);

    struct Job {
        int id;
        const char* role;
        int lane;
        double depth;
    };
    // The insert takes the side opposite the attack, or the middle when the attack is there:
    // attack lane 0 gives 2. The attacker comes last and chooses among covers the others have not
    // reserved.
    const Job jobs[5] = {{anchor, "anchor", 1, 5.5},
                         {r[0], "back", 0, 7.0},
                         {r[2], "back", 2, 7.0},
                         {r[1], "insert", attack_lane == 1 ? 1 : 2 - attack_lane, 10.5},
                         {attacker, "attack", attack_lane, 15.5}};
    std::vector<int> reserved;
    for (const Job& job : jobs) {
        SimPlayer& p = sim.players[job.id];
        const bool attack = std::string_view(job.role) == "attack";
        // The current position with cover -1 stands as the fallback when no module suits the job.
        TacticsAssignment a{job.role, job.lane, p.pos, -1};
        double best_cost = 0;
        bool found = false;
        for (int i = 0; i < static_cast<int>(sim.modules.size()); ++i) {
            const Obstacle& m = sim.modules[i];
            if (m.type == "start" || m.y > 0.49 * L) continue;
            if (VaultNavigation::is_low(m) && !attack) continue;
            const Vec2 spot = sim.cached_cover_point(1, i);
            if (spot.x < 0 || lane(sim, spot) != job.lane) continue;
            const int cover = sim.nearest_cover(spot);
            if (cover < 0 || std::find(reserved.begin(), reserved.end(), cover) != reserved.end()) continue;
            const double limit =
                attack ? 0.46 * L : (std::string_view(job.role) == "insert" ? 0.3 * L : 0.25 * L);
            if (spot.y > limit) continue;
            bool close = false;
            // Only jobs already placed are in the map, so spacing depends on the order of the
            // table.
            for (const auto& [id, other] : assignments)
                if (other.position.distance_to(spot) < 1.8) close = true;
            if (close) continue;
            // Sideways error weighs less than depth error. A spot 2 m off the lane centre and 1 m
            // off the depth costs 1.3 + 1.4 = 2.7, or 5.7 behind a module lower than 1.2 for
            // anyone but the attacker.
            double cost = 0.65 * std::fabs(spot.x - CENTRES[job.lane] * sim.rules.largeur_m) +
                          1.4 * std::fabs(spot.y - job.depth);
            if (!attack && m.h < 1.2) cost += 3;
            if (!found || cost < best_cost) {
                found = true;
                best_cost = cost;
                a.position = spot;
                a.cover = cover;
            }
        }
        if (a.cover >= 0) reserved.push_back(a.cover);
        assignments[job.id] = a;
        if (attack)
            p.role = job.lane == snake_lane ? "snake" : "front";
        else
            p.role = std::string_view(job.role) == "anchor" ? "captain" : "back";
        p.move_fire = !attack;
    }
}

bool Tactics::may_advance(Simulation& sim, const SimPlayer& p) {
    if (!assignment(p.id)) return true;
    // The attacker is replaced when he is gone: the most advanced living player, the insert
    // counting 20 m further.
    const SimPlayer* a = sim.player(attacker);
    if (!a || !a->alive) {
        attacker = -1;
        double best = 0;
        for (const SimPlayer& q : sim.players) {
            if (q.team != 1 || !q.alive) continue;
            const TacticsAssignment* qa = assignment(q.id);
            // An insert at y 8 counts as 28 and so goes ahead of a back at y 25.
            const double v = q.pos.y + (qa && qa->role == "insert" ? 20.0 : 0.0);
            if (attacker < 0 || v > best) {
                attacker = q.id;
                best = v;
            }
        }
        if (attacker >= 0) {
            auto it = assignments.find(attacker);
            if (it != assignments.end()) {
                SimPlayer& q = sim.players[attacker];
                it->second.role = "attack";
                // The lane comes from where the new attacker stands now, so position_allowed()
                // does not pull him back to his old one.
                attack_lane = it->second.lane = lane(sim, q.pos);
                q.role = attack_lane == snake_lane ? "snake" : "front";
            }
        }
    }
    if (p.id == attacker) return true;
    const TacticsAssignment* own = assignment(p.id);
    if (own && own->role == "insert") return sim.point_time >= 18.0;
    // The remaining players wait for both conditions: at most two opponents alive and 28 seconds
    // played.
    return sim.alive_count(0) <= 2 && sim.point_time >= 28.0;
}

// Tests a destination against the player's job first and then against his living team-mates. The
// attacker may leave his lane once two or fewer opponents remain; the others are held to theirs.
bool Tactics::position_allowed(const Simulation& sim, const SimPlayer& p, Vec2 point, int cover) const {
    const TacticsAssignment* own = assignment(p.id);
    if (!own) return true;
    const double L = sim.rules.longueur_m;
    if (p.id == attacker) {
        if (lane(sim, point) != own->lane && sim.alive_count(0) > 2) return false;
    } else {
        if (lane(sim, point) != own->lane) return false;
        const SimPlayer* a = sim.player(attacker);
        // Supporting players stay at least 3 m short of the attacker's destination, or within 18 m
        // when the lookup finds no attacker.
        const double front = a ? a->dest.y - 3.0 : 18.0;
        if (point.y > front) return false;
        if (own->lane == snake_lane && point.y >= 0.27 * L) return false;
        if ((own->role == "back" || own->role == "anchor") && point.y > 0.34 * L) return false;
    }
    for (const SimPlayer& q : sim.players) {
        if (!q.alive || q.team != 1 || q.id == p.id) continue;
        // Destinations are compared rather than current positions, so two players on the move
        // cannot pick the same place.
        if (q.dest.distance_to(point) < 1.8) return false;
        if (cover >= 0 && sim.nearest_cover(q.dest) == cover) return false;
    }
    return true;
}

Vec2 Tactics::opening_lane(Simulation& sim, const SimPlayer& p) {
    const TacticsAssignment* a = assignment(p.id);
    const int lane_index = a ? a->lane : 1;
    // Each call draws from sim.rng, so an extra call shifts later random results.
    return {CENTRES[lane_index] * sim.rules.largeur_m + sim.rng.uniform(-1.0, 1.0),
            sim.rules.longueur_m - 13.0};
}

} // namespace velkora
