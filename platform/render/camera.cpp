/*
 * Builds the camera's view and projection matrices and maps points between the world and the
 * viewport. The view comes from the node's global transform, so a parent's motion carries the
 * camera along. Both project and ray combine the same two matrices, one forwards and the other
 * inverted.
 */
#include "platform/render/camera.h"

#include <cmath>

namespace velkora::render {

void Camera::look_at_from(const QVector3D& eye, const QVector3D& target, const QVector3D& up) {
    position = eye;
    QVector3D f = (target - eye).normalized();
    QVector3D u = up;
    // An up vector almost parallel to the view would make the cross product below vanish. Looking
    // straight down with +y up switches to −z, which gives +x as right.
    if (std::abs(QVector3D::dotProduct(f, u.normalized())) > 0.999f) u = {0, 0, -1};
    // Local −z is forward: build the basis (right, up, back).
    const QVector3D back = -f;
    const QVector3D right = QVector3D::crossProduct(u, back).normalized();
    const QVector3D true_up = QVector3D::crossProduct(back, right);
    rotation = QQuaternion::fromAxes(right, true_up, back);
}

QMatrix4x4 Camera::view_matrix() const {
    return global_transform().inverted();
}

QMatrix4x4 Camera::projection_matrix(float aspect) const {
    QMatrix4x4 p;
    if (orthographic) {
        const float hw = ortho_width / 2;
        // The width is fixed and the height follows the aspect: width 30 at aspect 2 gives half
        // extents 15 and 7.5.
        const float hh = hw / std::max(aspect, 1e-6f);
        p.ortho(-hw, hw, -hh, hh, near_plane, far_plane);
    } else {
        p.perspective(fov_y_degrees, aspect, near_plane, far_plane);
    }
    return p;
}

QVector3D Camera::global_position() const {
    return global_transform().map(QVector3D(0, 0, 0));
}

QVector3D Camera::forward() const {
    return global_transform().mapVector(QVector3D(0, 0, -1)).normalized();
}

QPointF Camera::project(const QVector3D& global, const QSizeF& viewport, bool* behind) const {
    const float aspect = float(viewport.width() / std::max(1.0, viewport.height()));
    const QVector4D clip = projection_matrix(aspect) * view_matrix() * QVector4D(global, 1.0f);
    if (behind) *behind = clip.w() <= 0;
    // Keeps the division finite for points in the camera's plane. A point behind the camera still
    // gets pixel coordinates, so callers need the flag to reject it.
    const float w = std::abs(clip.w()) < 1e-9f ? 1e-9f : clip.w();
    const float nx = clip.x() / w, ny = clip.y() / w;
    return {(nx + 1) * 0.5 * viewport.width(), (1 - ny) * 0.5 * viewport.height()};
}

void Camera::ray(const QPointF& pixel, const QSizeF& viewport, QVector3D& origin,
                 QVector3D& direction) const {
    const float aspect = float(viewport.width() / std::max(1.0, viewport.height()));
    const QMatrix4x4 inv = (projection_matrix(aspect) * view_matrix()).inverted();
    const float nx = float(pixel.x() / viewport.width() * 2 - 1);
    const float ny = float(1 - pixel.y() / viewport.height() * 2);
    // Unprojects the pixel on the near and far planes. The ray therefore starts on the near plane,
    // not at the eye, and the same code serves both projections.
    const QVector4D a = inv * QVector4D(nx, ny, -1, 1);
    const QVector4D b = inv * QVector4D(nx, ny, 1, 1);
    const QVector3D pa = a.toVector3DAffine(), pb = b.toVector3DAffine();
    origin = pa;
    direction = (pb - pa).normalized();
}

} // namespace velkora::render
