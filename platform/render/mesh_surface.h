#pragma once
// One surface of a mesh instance: a mesh with its own material (from the file) and an optional
// override drawn in its place. The node's `material` always holds what is drawn. A skinned
// surface carries its instance's skin (Node::skin).
#include <memory>
#include <string>
#include <vector>

#include "platform/render/node.h"

namespace velkora::render {

class MeshSurface : public Node {
public:
    MeshSurface(std::shared_ptr<Mesh> surface_mesh, std::shared_ptr<Material> own, int index);

    int surface_index() const { return index_; }
    const std::shared_ptr<Material>& own_material() const { return own_; }
    const std::shared_ptr<Material>& override_material() const { return override_; }
    // Null puts the own material back.
    void set_override(std::shared_ptr<Material> material);
    // The own material's name (the file's material name; "" without a material).
    const std::string& material_name() const;

    // The surfaces directly under a mesh instance node, in order.
    static std::vector<MeshSurface*> surfaces_of(Node& mesh_instance);

private:
    std::shared_ptr<Material> own_;
    std::shared_ptr<Material> override_;
    int index_;
};

} // namespace velkora::render
