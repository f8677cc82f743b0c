#pragma once
// Figure-part kit: the flat 3D outline of a slot's shape under a figure (slot ring, selection mark).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QVector2D>

#include "platform/render/node.h"

namespace velkora {

class Characters {
public:
    // The slot's outline points (x, z) in the ground plane; slot 0..4.
    static std::vector<QVector2D> outline(int slot);
    // Bands along every closed edge (line width = width × 1.1) with round joints; normals up.
    static render::MeshData marker_mesh(int slot, float width);
    // A flat node at height 0.045 under the parent: unlit, double-sided, no shadow.
    render::Node* ground_marker(render::Node* parent, int slot, float width, const std::string& color);
    // The cached unlit material of a colour text.
    std::shared_ptr<render::Material> marker_material(const std::string& color);

private:
    std::map<std::string, std::shared_ptr<render::Material>> materials_;
};

} // namespace velkora
