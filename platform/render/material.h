#pragma once
// The material model: a standard lit material (albedo and opacity, roughness, metallic, specular,
// emission, clearcoat, rim, ambient occlusion, normal map through shader text), unlit,
// double-sided, alpha-blended and additive variants, and custom shader text with parameters.
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace velkora::render {

enum class BlendMode { Opaque, Alpha, Additive };

using ShaderValue = std::variant<float, int, QVector2D, QVector3D, QVector4D, std::shared_ptr<Texture>>;

class Material {
public:
    std::string name; // a model file's material name (empty for materials made in code)
    // Colours are sRGB (as colour texts give them); the shader works in linear light.
    QVector4D albedo{1, 1, 1, 1};
    float roughness = 1.0f;
    float metallic = 0.0f;
    float specular = 0.5f;
    QVector3D emission{0, 0, 0};
    float emission_energy = 0.0f;
    float clearcoat = 0.0f;
    float clearcoat_roughness = 0.5f;
    float rim = 0.0f;
    float rim_tint = 0.5f;
    float ao = 1.0f;
    float ao_light_affect = 0.0f;

    bool unlit = false;
    bool double_sided = false;
    bool depth_write = true;
    bool depth_test = true;
    bool vertex_color_as_albedo = false;
    BlendMode blend = BlendMode::Opaque;
    // Drawn after lower priorities within the transparent pass.
    int render_priority = 0;
    // Transparent decals that never overlap each other (flat ground marks, labels) are drawn
    // grouped by material before the back-to-front sorted items, so copies share one draw.
    bool sort_by_depth = true;

    std::shared_ptr<Texture> albedo_texture;
    std::shared_ptr<Shader> shader;
    std::map<std::string, ShaderValue> params;

    bool transparent() const { return blend != BlendMode::Opaque; }
    void set(const std::string& name, ShaderValue value) { params[name] = std::move(value); }
    template <class T> T get(const std::string& name, T fallback = {}) const {
        auto it = params.find(name);
        if (it == params.end()) return fallback;
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return fallback;
    }
    std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }

    // A standard material of a colour text ("RRGGBB" or "RRGGBBAA": opacity turns on alpha blending).
    static std::shared_ptr<Material> standard(const std::string& color, float roughness = 0.65f,
                                              float emission_energy = 0.0f);
};

} // namespace velkora::render
