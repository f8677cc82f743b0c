#pragma once
// The twenty reference masks: one row of eleven shape numbers each, the lens and jaw surfaces a
// row describes, the ten vent patterns of the jaw grid, and the five cached surfaces of a mask.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <QVector3D>

#include "platform/render/mesh.h"
#include "view3d/gear_pieces.h"

namespace velkora {

struct MaskProfile {
    int index = 0; // position in IDS
    double width = 0, height = 0, chin = 0, flare = 0, depth = 0;
    int vents = 0;
    double peak = 0;
    int inlay = 0, ribs = 0;
    double crown = 0, bridge = 0;
};

class MaskProfiles {
public:
    static constexpr int COUNT = 20;
    static constexpr int COLUMNS = 48, ROWS = 12; // the jaw grid
    static const std::array<const char*, COUNT> IDS;
    static const std::array<std::array<double, 11>, COUNT> VALUES;

    // Empty for the generic masks and any other id.
    static std::optional<MaskProfile> profile(const std::string& id);
    static QVector3D lens(const MaskProfile& p, double u, double v);
    // From the chin line (t = 0) to the lens's bottom edge (t = 1).
    static QVector3D jaw(const MaskProfile& p, double u, double t);
    static bool opening(const MaskProfile& p, int column, int row);

    // The five surfaces (0 lens, 1 frame, 2 foam, 3 paint, 4 rubber) made afresh, and cached.
    static std::array<render::MeshData, 5> build(const MaskProfile& p);
    static const std::array<std::shared_ptr<render::Mesh>, 5>& surfaces(const MaskProfile& p);
    // Adds the five surface pieces `reference_mask_0` … `reference_mask_4`.
    static void reference_mask(render::Node* holder, const MaskProfile& p, const GearPieces::Mat& lens,
                               const GearPieces::Mat& frame, const GearPieces::Mat& paint,
                               const GearPieces::Mat& rubber, const GearPieces::Mat& foam);
    // The whole reference mask under the head holder: surfaces, strap and side pieces.
    static void assembly(render::Node* holder, const MaskProfile& p, const GearMaterials& m);
};

} // namespace velkora
