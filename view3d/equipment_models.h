#pragma once
// Gear built in code for every athlete figure: the body's own marker, mask and head pieces are
// hidden, and a mask, a cap with its headband, a marker and a loader are hung on two holders that
// follow the bones "Head" and "marker". The gear is rebuilt only when one of the outfit's ten gear
// values changes; built outfits are shared by every figure wearing the same values.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <QVector3D>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/node.h"
#include "platform/render/skeleton.h"
#include "view3d/gear_pieces.h"

namespace velkora {

struct EquipmentRig {
    render::Node* mask = nullptr; // follows bone "Head": headwear and mask
    render::Node* gun = nullptr;  // follows bone "marker": marker and loader
    std::string signature;        // gear signature last applied; "" before the first update
};

class EquipmentModels {
public:
    static constexpr QVector3D FRONT_GRIP_BOTTOM{-0.14f, 1.433f, 0.365f};
    static constexpr QVector3D FRONT_GRIP_TOP{-0.14f, 1.527f, 0.37f};
    static constexpr float FRONT_GRIP_RADIUS = 0.016f;
    static constexpr std::size_t OUTFIT_CACHE = 24;
    // Projected standing height (pixels) below which the light gear is drawn.
    static constexpr float LIGHT_BELOW = 200.0f;
    // The ten gear keys in signature order, and their defaults.
    static const std::array<const char*, 10> GEAR_KEYS;
    static const std::array<const char*, 10> GEAR_DEFAULTS;
    // The materials whose Head-weighted triangles the strip hides.
    static const std::array<const char*, 4> HEAD_PIECES;

    // A merged holder: one surface (mesh and material) per distinct material.
    using Surfaces = std::vector<std::pair<std::shared_ptr<render::Mesh>, std::shared_ptr<render::Material>>>;

    // The ten values, defaults filled in; a model id that is not text and a colour that is not six
    // hexadecimal digits take their defaults.
    static std::array<std::string, 10> gear_values(const nlohmann::json& outfit);
    static std::string signature(const nlohmann::json& outfit);

    static std::shared_ptr<EquipmentRig> install(render::Node* model, render::Skeleton* skeleton,
                                                 const nlohmann::json& outfit);
    static void update(EquipmentRig& rig, const nlohmann::json& outfit);
    // Hides the body's own gear triangles on every skinned surface below `model` (cached per mesh).
    static void strip(render::Node* model);
    // One mesh node per material in place of the holder's pieces.
    static Surfaces flatten(render::Node* holder);

    static std::shared_ptr<render::Material> material(const std::string& color, float metal, float rough);
    static std::shared_ptr<render::Material> fabric(const std::string& color);
    static std::shared_ptr<render::Material> glass(const std::string& color);
    static GearMaterials materials(const std::array<std::string, 10>& values);
    static std::string lighten(const std::string& color, double k);
    static std::string darken(const std::string& color, double k);

    // Outfit builds made in this process (misses of the built-outfits cache) and its size.
    static int builds();
    static std::size_t cached_outfits();
};

} // namespace velkora
