#pragma once
// A camera node: perspective (vertical field of view) or orthographic keeping its view width.
// It looks along its local −z axis with +y up.
#include <QPointF>
#include <QSizeF>

#include "platform/render/node.h"

namespace velkora::render {

class Camera : public Node {
public:
    Camera() : Node("camera") {}

    bool orthographic = false;
    float fov_y_degrees = 30.0f;
    float ortho_width = 30.0f; // view width in metres (orthographic)
    float near_plane = 0.05f;
    float far_plane = 230.0f;

    // Places the camera (global position, parent assumed untransformed) looking at a target.
    void look_at_from(const QVector3D& eye, const QVector3D& target, const QVector3D& up = {0, 1, 0});

    QMatrix4x4 view_matrix() const;
    QMatrix4x4 projection_matrix(float aspect) const;
    QVector3D global_position() const;
    QVector3D forward() const;

    // Global point → viewport pixels (y down). `behind` is set when the point is behind the camera.
    QPointF project(const QVector3D& global, const QSizeF& viewport, bool* behind = nullptr) const;
    // Viewport pixels → a global ray (origin, unit direction).
    void ray(const QPointF& pixel, const QSizeF& viewport, QVector3D& origin, QVector3D& direction) const;
};

} // namespace velkora::render
