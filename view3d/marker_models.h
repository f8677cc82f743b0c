#pragma once
// The six markers and three loaders built under the rig's marker holder: a lofted body or shell
// per model, a few extra pieces by model, and the pieces every marker and loader carries.
#include <string>
#include <vector>

#include "platform/render/node.h"
#include "view3d/gear_pieces.h"

namespace velkora {

class MarkerModels {
public:
    // The marker's centre line: positions of the tables are relative to this point.
    static constexpr float CENTRE_X = -0.14f;

    // Sections of a marker body and whether its ring is angular; unknown ids give "vector".
    static const std::vector<GearPieces::Section>& body(const std::string& id, bool* angular = nullptr);
    // Sections of a loader shell; unknown ids give "flow".
    static const std::vector<GearPieces::Section>& shell(const std::string& id);

    static void marker(render::Node* holder, const std::string& id, const GearMaterials& m);
    static void loader(render::Node* holder, const std::string& id, const GearMaterials& m);
};

} // namespace velkora
