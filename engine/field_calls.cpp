/*
 * Names the place where a player stands and makes each coached side call out enemy positions. tick
 * runs per player but scans once per side and interval: it turns each living enemy's place into a
 * code through code_at, skips codes called recently, and picks a teammate who sees him through
 * visible. The chosen observer sends one Communication event. The announced and next_scan tables
 * hold point times, so they must be reset with build when the point clock restarts.
 */
#include "engine/field_calls.h"

#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "engine/snake_cover.h"

namespace velkora {

const char* const FieldCalls::CODES[CODE_COUNT] = {
    "snake",   "dorito",  "central", "snake1",  "snake2",  "snake3",  "snake4",  "snake5",
    "snake50", "dorito1", "dorito2", "dorito3", "dorito4", "dorito5", "dorito50"};

// The index is also the column of the code in `announced`, so CODES and CODE_COUNT must stay in
// step.
int FieldCalls::code_index(std::string_view value) {
    for (int i = 0; i < CODE_COUNT; ++i)
        if (value == CODES[i]) return i;
    return -1;
}

bool FieldCalls::valid_code(const std::string& value) {
    return code_index(value) >= 0;
}

void FieldCalls::build(const std::vector<Obstacle>&) {
    for (auto& side : announced)
        side.fill(-1.0);
    next_scan = {0.0, 0.0};
}

double FieldCalls::surface_distance(Vec2 pos, const Obstacle& m) {
    return Geo::rect_gap(pos, m);
}

// The order of the tests matters: start and base obstacles get no name, and a snake station is
// named before type or position is looked at. Central means within 7 of (18, 22.5) on both axes.
const char* FieldCalls::family_at(const Obstacle& m, const std::vector<Obstacle>& modules) {
    if (m.type == "start" || m.id.rfind("base", 0) == 0) return "";
    if (SnakeCover::station(m, modules)) return "snake";
    if (m.type == "dorito" || m.type == "wing") return "dorito";
    if (std::fabs(m.x - 18.0) < 7.0 && std::fabs(m.y - 22.5) < 7.0) return "central";
    return "";
}

// Keeps the player's own cover while he is within 0.95 of it, even if another obstacle is closer;
// otherwise takes the nearest one under 1.35. A valid code written on the obstacle for his team
// wins over the family.
const char* FieldCalls::code_at(const Simulation& sim, const SimPlayer& p) {
    const int count = static_cast<int>(sim.modules.size());
    int place = -1;
    if (p.cover >= 0 && p.cover < count && surface_distance(p.pos, sim.modules[p.cover]) <= 0.95) {
        place = p.cover;
    } else {
        double best = 1.35;
        for (int i = 0; i < count; ++i) {
            const double d = surface_distance(p.pos, sim.modules[i]);
            if (d < best) {
                best = d;
                place = i;
            }
        }
    }
    if (place < 0) return "";
    const Obstacle& m = sim.modules[place];
    if (m.calls_map && (p.team == 0 || p.team == 1)) {
        const int authored = code_index(m.calls[p.team]);
        if (authored >= 0) return CODES[authored];
    }
    const char* family = family_at(m, sim.modules);
    // An obstacle of the snake family counts only when the player is near the snake itself.
    if (std::string_view(family) == "snake" && !SnakeCover::near(p.pos, sim.modules, 1.15)) return "";
    return family;
}

std::string FieldCalls::announcement_at(const Simulation& sim, const SimPlayer& p) const {
    return code_at(sim, p);
}

// Looks from 75% of one height to 65% of the other, up to 38 away. Without a built grid the mask
// is all ones, so every obstacle it can index is tested.
bool FieldCalls::visible(const Simulation& sim, const SimPlayer& a, const SimPlayer& b) {
    if (a.pos.distance_to(b.pos) > 38.0) return false;
    const Vec3 from = at_height(a.pos, 0.75 * a.height), to = at_height(b.pos, 0.65 * b.height);
    // A line that ends exactly on a surface at the target (fraction 1) still sees him.
    const LineGrid::Mask mask = sim.line_grid.built() ? sim.line_grid.along(a.pos, b.pos)
                                                      : LineGrid::Mask{~0ull, ~0ull};
    const int count = static_cast<int>(sim.modules.size());
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t bits = mask[w]; bits; bits &= bits - 1) {
            const int k = w * 64 + __builtin_ctzll(bits);
            // Bits come out in rising order, so the first index past the list means no obstacle is
            // left to test.
            if (k >= count) return true;
            const Obstacle& m = sim.modules[k];
            if (!Geo::may_touch(from, to, m)) continue;
            const double t = Geo::bunker_hit(from, to, m);
            if (t >= 0.0 && t < 1.0) return false;
        }
    return true;
}

void FieldCalls::tick(Simulation& sim, SimPlayer& p) {
    const int team = p.team;
    if (!p.alive || sim.phase != "live" || (team != 0 && team != 1) || sim.point_time < 6.0 ||
        sim.point_time < next_scan[team] || !sim.coached(team))
        return;
    // The first of the side to step after the scan time scans for the whole side.
    next_scan[team] = sim.point_time + 0.75;
    for (const SimPlayer& enemy : sim.players) {
        if (!enemy.alive || enemy.team == team) continue;
        const int code = code_index(code_at(sim, enemy));
        if (code < 0) continue;
        const double last = announced[team][code];
        // One side repeats the same code only after 14 seconds, whichever enemy stands there.
        if (last >= 0.0 && sim.point_time - last < 14.0) continue;
        SimPlayer* observer = nullptr;
        double best = 0;
        for (SimPlayer& q : sim.players) {
            if (!q.alive || q.team != team || sim.point_time < q.speech_next || !visible(sim, q, enemy)) continue;
            // Ten metres cost one point of communication: 60 at 20 metres scores 58 and beats 55
            // at 5 metres, which scores 54.5.
            const double value = q.attr.communication - 0.1 * q.pos.distance_to(enemy.pos);
            if (!observer || value > best) {
                observer = &q;
                best = value;
            }
        }
        if (!observer) continue;
        announced[team][code] = sim.point_time;
        // Better communicators may speak again sooner: 50 waits 7 seconds, 100 waits 4, which is
        // the floor.
        observer->speech_next = sim.point_time + std::max(4.0, 10.0 - 0.06 * observer->attr.communication);
        SimEvent& e = sim.push_event(EventType::Communication);
        e.id = observer->id;
        e.kind = "position";
        e.zone = CODES[code];
        e.enemy = enemy.id;
        e.expires = sim.point_time + 3.0;
        // One callout per scan; other enemies wait for a later one.
        return;
    }
}

} // namespace velkora
