/*
 * Keeps the material that is drawn in step with a surface's own material and its optional
 * override, and lists the surfaces among a node's children.
 */
#include "platform/render/mesh_surface.h"

namespace velkora::render {

MeshSurface::MeshSurface(std::shared_ptr<Mesh> surface_mesh, std::shared_ptr<Material> own, int index)
    : Node("surface"), own_(std::move(own)), index_(index) {
    mesh = std::move(surface_mesh);
    material = own_;
}

// The renderer reads only Node::material, so the choice is written there at once instead of being
// made at draw time.
void MeshSurface::set_override(std::shared_ptr<Material> m) {
    override_ = std::move(m);
    material = override_ ? override_ : own_;
}

const std::string& MeshSurface::material_name() const {
    static const std::string none;
    return own_ ? own_->name : none;
}

std::vector<MeshSurface*> MeshSurface::surfaces_of(Node& mesh_instance) {
    std::vector<MeshSurface*> out;
    for (const auto& c : mesh_instance.children())
        if (auto* s = dynamic_cast<MeshSurface*>(c.get())) out.push_back(s);
    return out;
}

} // namespace velkora::render
