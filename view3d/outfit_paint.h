#pragma once
// The outfit on a figure: masks written once per mesh into the vertex colours of the body's skinned
// surfaces (trousers, loader, barrel, pack, headwear, bare skin), override materials that mix the
// outfit's colours and prints by those masks, and the re-dressing of a built figure in place.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/material.h"
#include "platform/render/node.h"
#include "view3d/athlete_actor.h"

namespace velkora {

class OutfitPaint {
public:
    static constexpr const char* JERSEY = "Sublimated technical jersey";
    static constexpr const char* FABRIC = "Technical fabric | graphite";
    static constexpr const char* RUBBER = "Rubber | satin";
    static constexpr const char* ALUMINIUM = "Machined aluminium";
    static constexpr const char* AMETHYST = "Jersey | amethyst";
    static constexpr const char* OCCLUSION = "assets/lab/jersey-ao.png";

    // Jersey patterns in index order; trousers use the first seven.
    static const std::vector<std::string>& PATTERNS();
    static int jersey_pattern(const std::string& id);  // −1 when unknown
    static int trouser_pattern(const std::string& id); // −1 when unknown or past the seventh
    // The look's six-digit colour of a key, or the key's default when absent or malformed.
    static std::string look_color(const nlohmann::json& look, const std::string& key);
    static std::string look_text(const nlohmann::json& look, const std::string& key, const std::string& fallback);
    static bool is_color(const std::string& text); // six hexadecimal digits

    // Dresses the node and all its descendants: masks, then one override material per surface.
    static void paint(render::Node* node, const std::string& colour, const nlohmann::json& look);
    // Writes the masks of a skinned mesh node (a cached copy when one exists).
    static void loader_mask(render::Node* mesh_node);
    // Own material name → the override materials of the surfaces with that material.
    static void equipment_materials(
        render::Node* node, std::map<std::string, std::vector<std::shared_ptr<render::Material>>>& map);
    // Re-dresses a built figure: every category for "", else one cosmetic category.
    static void recolor(AthleteActor& figure, const std::string& colour, const nlohmann::json& look,
                        const std::string& category = "");

    // Whether the mask pass has written this surface mesh (a masked copy).
    static bool masked(const render::Mesh* mesh);
    // Number of meshes the mask pass has walked in this process.
    static int mask_passes();
};

} // namespace velkora
