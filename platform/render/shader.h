#pragma once
// Shader text of a material: a surface function (and optionally a vertex function) inserted into
// the renderer's one lit/unlit program template.
//
// Surface code declares its own uniforms and defines `void surface(inout Surface s)`; it reads
// v_uv, v_uv2, v_color, v_local (model-space position), v_world, v_normal (world), view_dir(),
// u_time and may change every field of Surface (albedo, alpha, roughness, metallic, specular,
// emission, clearcoat, clearcoat_roughness, rim, rim_tint, ao, ao_light_affect, normal_map).
// Vertex code, when given, defines `void vertex(inout vec3 position, inout vec3 normal)` in model space.
#include <memory>
#include <string>

namespace velkora::render {

class Shader {
public:
    explicit Shader(std::string surface_code, std::string vertex_code = {});
    const std::string& surface_code() const { return surface_; }
    const std::string& vertex_code() const { return vertex_; }
    std::uint64_t id() const { return id_; }

    // Process-wide cache by name (the text is compiled once per program variant).
    static std::shared_ptr<Shader> cached(const std::string& name, const std::string& surface_code,
                                          const std::string& vertex_code = {});

private:
    std::string surface_;
    std::string vertex_;
    std::uint64_t id_;
};

} // namespace velkora::render
