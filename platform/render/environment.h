#pragma once
// What lights a scene: background, ambient light, a procedural sky for reflections, up to three
// directional lights (the first may cast the one shadow map) and the filmic tone map.
#include <memory>

#include <QVector3D>

namespace velkora::render {

struct DirectionalLight {
    bool enabled = false;
    QVector3D direction{0, -1, 0}; // where the light travels (global, unit)
    QVector3D color{1, 1, 1};      // sRGB
    float energy = 1.0f;
    bool shadow = false;
    float shadow_distance = 80.0f;
    float shadow_bias = 0.035f;
    float shadow_normal_bias = 0.34f;
    float angular_size_degrees = 0.0f; // softens the shadow edge
    // A light turned by pitch then yaw (degrees), pointing along its local −z.
    static QVector3D direction_from(float pitch_degrees, float yaw_degrees);
};

struct ProceduralSky {
    QVector3D top{0.45f, 0.55f, 0.65f};
    QVector3D horizon{0.9f, 0.9f, 0.85f};
    QVector3D ground_bottom{0.2f, 0.2f, 0.2f};
    QVector3D ground_horizon{0.6f, 0.6f, 0.6f};
};

struct Environment {
    QVector3D background{0, 0, 0}; // sRGB, drawn flat
    bool sky_background = false;   // draw the sky instead of the flat colour
    QVector3D ambient{1, 1, 1};    // sRGB
    float ambient_energy = 0.3f;
    std::shared_ptr<ProceduralSky> sky; // reflections (and ambient tint); none: ambient only
    float reflection_energy = 1.0f;
    bool aces = true;
    float tonemap_white = 6.0f;
    float exposure = 1.0f;
    static constexpr int LIGHTS = 3;
    DirectionalLight lights[LIGHTS];
    // Shadow map coverage: the box of this half size around the centre, seen from the light.
    QVector3D shadow_centre{0, 0, 0};
    float shadow_half_extent = 40.0f;
    int shadow_map_size = 2048; // texels per side
    float time = 0.0f;          // seconds, given to shaders as u_time
};

} // namespace velkora::render
