/*
 * Converts between layout points and logical screen pixels by way of the arena's stage transform
 * and camera. Logical pixels are multiplied by the render scale before they reach the camera and
 * divided by it on the way out. Picking goes the other way: a screen point becomes a ray, which is
 * met with the ground plane or cut to a segment and tested against the obstacles.
 */
#include "view3d/stage_projection.h"

#include <cmath>

#include "engine/geometry.h"
#include "view3d/arena.h"

namespace velkora {

StageProjection::StageProjection(const Arena& arena, QSizeF logical)
    : arena_(arena), logical_(logical), pixels_(logical * arena.render_scale) {}

QPointF StageProjection::project(double x, double y, double h) const {
    const QVector3D global = arena_.stage_transform().map(arena_.world(x, y, h));
    const QPointF px = arena_.camera->project(global, pixels_);
    return px / arena_.render_scale;
}

void StageProjection::ray(const QPointF& screen, QVector3D& origin, QVector3D& direction) const {
    arena_.camera->ray(screen * arena_.render_scale, pixels_, origin, direction);
}

std::optional<QVector2D> StageProjection::ground_pick(const QPointF& screen) const {
    QVector3D o, d;
    ray(screen, o, d);
    // A ray almost parallel to the ground has no usable crossing, and dividing by its tiny slope
    // would blow up. A negative t below means the ground lies behind the ray's origin.
    if (std::abs(d.y()) < 1e-6f) return std::nullopt;
    const float t = -o.y() / d.y();
    if (t < 0) return std::nullopt;
    const QVector3D hit = o + d * t;
    // The plane is met in the camera's global frame, so the hit still has to be taken back through
    // the stage transform.
    const QVector3D local = arena_.stage_transform().inverted().map(hit);
    const QVector3D p = arena_.layout_point(local);
    return QVector2D(p.x(), p.z());
}

void StageProjection::bunker_segment(const QPointF& screen, QVector3D& a, QVector3D& b) const {
    QVector3D o, d;
    ray(screen, o, d);
    const QMatrix4x4 to_stage = arena_.stage_transform().inverted();
    a = arena_.layout_ray_point(to_stage.map(o));
    b = arena_.layout_ray_point(to_stage.map(o + d * 150.0f));
}

int StageProjection::bunker_pick(const QPointF& screen) const {
    QVector3D a, b;
    bunker_segment(screen, a, b);
    const json& modules = arena_.field_layout.value("modules", json::array());
    if (!modules.is_array()) return -1;
    int best = -1;
    double best_t = 2.0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // Skipped entries still count, so the returned index fits the `modules` array itself.
        if (!modules[i].is_object()) continue;
        const Obstacle m = Obstacle::from_json(modules[i]);
        const double t = Geo::bunker_hit(Vec3{a.x(), a.y(), a.z()}, Vec3{b.x(), b.y(), b.z()}, m);
        // The strict comparison keeps the earlier obstacle on a tie.
        if (t >= 0 && t < best_t) {
            best_t = t;
            best = int(i);
        }
    }
    return best;
}

} // namespace velkora
