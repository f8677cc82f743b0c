#pragma once
// The 3D bodies of the bunkers: a mesh lofted in pillowed rows over a plan outline of its type
// (the snake is a tube), dressed in a PVC material whose shader paints panels, welds, seams and a
// valve patch. Meshes are cached for the process, materials per size in the instance.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QVector2D>
#include <nlohmann/json.hpp>

#include "platform/render/node.h"

namespace velkora {

class Inflatables {
public:
    struct TypeSettings {
        float cap_start = 0.95f;
        int seam_repeat = 4;
        int tube = 0;
        int angular_panel = 0;
        bool lowered_top = false;
    };
    // Settings of a type; the snake's seam count depends on its depth d.
    static TypeSettings settings(const std::string& type, double depth);
    // Plan points (x, z) in order, centred on (0, 0).
    static std::vector<QVector2D> outline(double w, double d, const std::string& type);
    static render::MeshData mesh_data(double w, double d, double h, const std::string& type);

    std::shared_ptr<render::Mesh> create_mesh(double w, double d, double h, const std::string& type);
    // The base PVC material per (type, height, length), cached.
    std::shared_ptr<render::Material> material(const std::string& type, double height, double length);
    // The per-size copy used by `build`, cached per (type, w, d, h).
    std::shared_ptr<render::Material> sized_material(const std::string& type, double w, double d, double h);
    // Adds the bunker's mesh node under the parent (obstacle keys w, d, h, type).
    render::Node* build(render::Node* parent, const nlohmann::json& obstacle);

    static std::shared_ptr<render::Shader> pvc_shader();
    static constexpr const char* RED = "ca3445";
    static constexpr const char* BLUE = "246b98";

    std::size_t material_count() const { return materials_.size() + sized_.size(); }

private:
    using Key = std::tuple<std::string, double, double, double>;
    std::map<Key, std::shared_ptr<render::Mesh>> meshes_;
    std::map<Key, std::shared_ptr<render::Material>> materials_; // (type, height, length, 0)
    std::map<Key, std::shared_ptr<render::Material>> sized_;
};

} // namespace velkora
