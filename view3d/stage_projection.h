#pragma once
// Field points to the field area's screen and back, through the arena's camera: the contract the
// field overlay relies on. Screen points are the field area's logical pixels.
#include <optional>

#include <QPointF>
#include <QSizeF>
#include <QVector2D>
#include <QVector3D>

namespace velkora {

class Arena;

class StageProjection {
public:
    // `logical` is the field area's logical size; the camera renders it at `render_scale` times that.
    StageProjection(const Arena& arena, QSizeF logical);

    // Where the layout point (x, y) at height h shows on the field area.
    QPointF project(double x, double y, double h = 0.08) const;
    // The pick ray through a screen point, in the rendered frame.
    void ray(const QPointF& screen, QVector3D& origin, QVector3D& direction) const;
    // The layout point under a screen point on the ground; empty when the ray never meets it.
    // The caller refuses points outside the field.
    std::optional<QVector2D> ground_pick(const QPointF& screen) const;
    // The straight segment (x, height, y) in layout metres from the ray's origin to 150 m along it,
    // to test against the obstacle solids.
    void bunker_segment(const QPointF& screen, QVector3D& a, QVector3D& b) const;
    // The index of the nearest obstacle of the layout hit by the pick ray, or −1.
    int bunker_pick(const QPointF& screen) const;

private:
    const Arena& arena_;
    QSizeF logical_;
    QSizeF pixels_;
};

} // namespace velkora
