/*
 * Builds a lit material from one colour text, which also decides blending and glow colour.
 */
#include "platform/render/material.h"

#include "platform/render/color.h"

namespace velkora::render {

std::shared_ptr<Material> Material::standard(const std::string& color, float roughness,
                                             float emission_energy) {
    auto m = std::make_shared<Material>();
    m->albedo = parse_color(color);
    m->roughness = roughness;
    if (color_has_alpha(color)) m->blend = BlendMode::Alpha;
    // At zero or below, emission keeps its black default; toVector3D drops the opacity.
    if (emission_energy > 0) {
        m->emission = m->albedo.toVector3D();
        m->emission_energy = emission_energy;
    }
    return m;
}

} // namespace velkora::render
