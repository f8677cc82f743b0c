/*
 * Chooses a point on the stage and a camera offset from it by the simulation's phase, then moves
 * the arena's camera there. Each return of false comes before the camera is touched, so a failed
 * call keeps the old view.
 */
#include "view3d/close_look.h"

#include <limits>

#include "engine/simulation.h"
#include "view3d/arena.h"

namespace velkora {

bool close_look(Arena& arena, const Simulation& sim) {
    if (!arena.camera || !arena.stage) return false;
    const bool waiting = sim.phase == "prep" || sim.phase == "countdown";
    QVector3D target, offset;
    if (waiting) {
        const Obstacle* base = nullptr;
        // With several bases the one with the largest y wins.
        for (const Obstacle& o : sim.modules)
            if (o.is_base() && (!base || o.y > base->y)) base = &o;
        if (!base) return false;
        // From the field side and a little across, at kneeling height.
        target = arena.world(base->x, base->y - 1.2, 0.9);
        offset = {5.5f, 3.0f, -9.5f};
    } else {
        const SimPlayer* near = nullptr;
        double best = std::numeric_limits<double>::max();
        for (const SimPlayer& p : sim.players) {
            if (p.team != 0 || !p.alive) continue;
            for (const Obstacle& o : sim.modules) {
                if (o.is_base()) continue;
                const double gap = Geo::rect_gap(p.pos, o);
                if (gap < best) {
                    best = gap;
                    near = &p;
                }
            }
        }
        if (!near) return false;
        target = arena.world(near->pos.x, near->pos.y, 0.8);
        offset = {4.5f, 3.2f, 7.0f};
    }
    const QMatrix4x4 to_global = arena.stage->global_transform();
    auto& cam = *arena.camera;
    cam.orthographic = false;
    cam.fov_y_degrees = 42.0f;
    cam.near_plane = 0.05f;
    // Target and offset are in stage coordinates, so their sum is mapped as a point; the stage's
    // own turn and scale then apply to the offset too.
    cam.look_at_from(to_global.map(target + offset), to_global.map(target));
    return true;
}

} // namespace velkora
