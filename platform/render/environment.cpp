/*
 * Turns pitch and yaw angles into a light's direction.
 */
#include "platform/render/environment.h"

#include <QMatrix4x4>

namespace velkora::render {

QVector3D DirectionalLight::direction_from(float pitch_degrees, float yaw_degrees) {
    QMatrix4x4 m;
    m.rotate(yaw_degrees, 0, 1, 0);
    // Multiplied on the right, so pitch acts first.
    m.rotate(pitch_degrees, 1, 0, 0);
    return m.mapVector(QVector3D(0, 0, -1)).normalized();
}

} // namespace velkora::render
