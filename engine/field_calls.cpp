#include "engine/field_calls.h"

#include <cmath>

#include "engine/simulation.h"
#include "engine/snake_cover.h"

namespace velkora {

bool FieldCalls::valid_code(const std::string& value) {
    static const char* const CODES[] = {"snake",   "dorito",  "central", "snake1",  "snake2",
                                        "snake3",  "snake4",  "snake5",  "snake50", "dorito1",
                                        "dorito2", "dorito3", "dorito4", "dorito5", "dorito50"};
    for (const char* c : CODES)
        if (value == c) return true;
    return false;
}

void FieldCalls::build(const std::vector<Obstacle>&) {
    for (auto& a : announced)
        a.clear();
    next_scan = {0.0, 0.0};
}

double FieldCalls::surface_distance(Vec2 pos, const Obstacle& m) {
    return Geo::rect_gap(pos, m);
}

const char* FieldCalls::family_at(const Obstacle& m, const std::vector<Obstacle>& modules) {
    if (m.type == "start" || m.id.rfind("base", 0) == 0) return "";
    if (SnakeCover::station(m, modules)) return "snake";
    if (m.type == "dorito" || m.type == "wing") return "dorito";
    if (std::fabs(m.x - 18.0) < 7.0 && std::fabs(m.y - 22.5) < 7.0) return "central";
    return "";
}

// The position code and the scan are filled in with the callout component.
std::string FieldCalls::announcement_at(const Simulation&, const SimPlayer&) const {
    return "";
}

bool FieldCalls::visible(const Simulation& sim, const SimPlayer& a, const SimPlayer& b) {
    if (a.pos.distance_to(b.pos) > 38.0) return false;
    const Vec3 from = at_height(a.pos, 0.75 * a.height), to = at_height(b.pos, 0.65 * b.height);
    for (const Obstacle& m : sim.modules) {
        const double t = Geo::bunker_hit(from, to, m);
        if (t >= 0.0 && t < 1.0) return false;
    }
    return true;
}

void FieldCalls::tick(Simulation&, SimPlayer&) {}

} // namespace velkora
