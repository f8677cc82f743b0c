#pragma once
// The twenty reference masks: one row of eleven shape numbers each, the lens and jaw surfaces a
// row describes and the ten vent patterns of the jaw grid.
#include <array>
#include <optional>
#include <string>

#include <QVector3D>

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
};

} // namespace velkora
