#include "view3d/mask_profiles.h"

#include <cmath>
#include <cstdlib>

namespace velkora {

namespace {

double angle(double u) {
    return -1.48 + 2.96 * u;
}

} // namespace

const std::array<const char*, MaskProfiles::COUNT> MaskProfiles::IDS = {
    "dyon_v5",       "dyon_v4_elite", "dyon_v4",     "dyon_v3",        "jett_proflux",
    "jett_proflux_x", "jett_proguard", "jett_flux8",  "jett_premia",    "hex_slr",
    "hex_klr",       "hex_hustle",    "hex_skull",   "vortex_profile2", "vortex_profile",
    "vortex_grille2", "vortex_grille", "bunker_crown", "empyr_evs",     "empyr_eflux"};

// width, height, chin, flare, depth, vents, peak, inlay, ribs, crown, bridge
const std::array<std::array<double, 11>, MaskProfiles::COUNT> MaskProfiles::VALUES = {{
    {0.108, 0.088, 1.559, 0.84, 0.106, 0, 0, 0, 3, 0.006, 0.025},
    {0.104, 0.084, 1.568, 0.78, 0.103, 1, 0, 1, 2, 0.004, 0.03},
    {0.101, 0.08, 1.577, 0.77, 0.099, 0, 0, 2, 2, 0.007, 0.029},
    {0.111, 0.074, 1.563, 0.92, 0.098, 2, 0, 3, 4, 0.012, 0.021},
    {0.119, 0.073, 1.535, 1.02, 0.104, 3, 0.031, 1, 0, 0.002, 0.017},
    {0.118, 0.078, 1.544, 0.96, 0.111, 4, 0.026, 2, 0, 0.003, 0.019},
    {0.115, 0.072, 1.548, 0.91, 0.102, 5, 0.03, 0, 0, 0.002, 0.018},
    {0.115, 0.078, 1.552, 0.92, 0.119, 6, 0.015, 3, 4, 0.015, 0.022},
    {0.112, 0.068, 1.558, 0.94, 0.107, 7, 0.021, 0, 2, 0.008, 0.015},
    {0.112, 0.093, 1.548, 0.83, 0.108, 1, 0, 2, 3, 0.01, 0.029},
    {0.109, 0.087, 1.553, 0.81, 0.11, 4, 0, 1, 3, 0.013, 0.03},
    {0.118, 0.074, 1.539, 0.98, 0.108, 5, 0.032, 2, 1, 0.003, 0.018},
    {0.12, 0.076, 1.53, 0.95, 0.122, 8, 0.03, 3, 2, 0.004, 0.022},
    {0.116, 0.094, 1.554, 0.83, 0.108, 6, 0, 2, 2, 0.011, 0.028},
    {0.113, 0.089, 1.556, 0.83, 0.114, 7, 0, 0, 3, 0.016, 0.031},
    {0.114, 0.08, 1.551, 0.86, 0.12, 8, 0, 3, 3, 0.017, 0.027},
    {0.112, 0.076, 1.553, 0.83, 0.123, 2, 0, 1, 4, 0.02, 0.03},
    {0.116, 0.09, 1.542, 0.94, 0.117, 4, 0.018, 2, 1, 0.003, 0.02},
    {0.122, 0.108, 1.558, 0.74, 0.108, 9, 0, 3, 1, 0.014, 0.036},
    {0.117, 0.08, 1.534, 1.03, 0.106, 3, 0.025, 0, 0, 0.005, 0.02},
}};

std::optional<MaskProfile> MaskProfiles::profile(const std::string& id) {
    for (int i = 0; i < COUNT; ++i) {
        if (id != IDS[std::size_t(i)]) continue;
        const auto& r = VALUES[std::size_t(i)];
        MaskProfile p;
        p.index = i;
        p.width = r[0];
        p.height = r[1];
        p.chin = r[2];
        p.flare = r[3];
        p.depth = r[4];
        p.vents = int(r[5]);
        p.peak = r[6];
        p.inlay = int(r[7]);
        p.ribs = int(r[8]);
        p.crown = r[9];
        p.bridge = r[10];
        return p;
    }
    return std::nullopt;
}

QVector3D MaskProfiles::lens(const MaskProfile& p, double u, double v) {
    const double a = angle(u);
    const double s = std::abs(std::sin(a));
    const double nose = 4.2 * std::sin(a);
    const double bottom = 1.699 - p.height / 2 + p.bridge * std::exp(-nose * nose) + 0.008 * std::pow(s, 1.4);
    const double top = 1.699 + p.height / 2 - p.crown * std::pow(s, 1.7);
    return QVector3D(float(p.width * std::sin(a)), float(bottom + (top - bottom) * v),
                     float(0.009 + 0.109 * std::cos(a)));
}

QVector3D MaskProfiles::jaw(const MaskProfile& p, double u, double t) {
    const double a = angle(u);
    const double s = std::abs(std::sin(a));
    const double rise = p.vents == 9 ? 0.055 : 0.035;
    const QVector3D low(float(p.width * p.flare * std::sin(a)), float(p.chin + rise * s),
                        float(0.014 + p.depth * std::cos(a)));
    QVector3D q = low + (lens(p, u, 0) - low) * float(t);
    const bool bulge = p.vents == 2 || p.vents == 6 || p.vents == 8;
    q.setZ(q.z() + float(std::sin(M_PI * t) * (bulge ? 0.017 : 0.01)));
    return q;
}

bool MaskProfiles::opening(const MaskProfile& p, int column, int row) {
    if (column < 3 || column > 44 || row < 2 || row > 10) return false;
    const int c = std::abs(column - 24);
    const int half = row / 2;
    // Plain C remainders: pattern 4's few negative cells stay closed.
    switch (p.vents) {
    case 0:
    case 3:
        return column % 3 == 1 && row > 3;
    case 1: {
        const int m = (column + half) % 5;
        return (m == 1 || m == 2) && row % 4 != 0;
    }
    case 2:
        return row % 3 == 1 && c > 3;
    case 4: {
        const int m = (column - half) % 5;
        const int r = row % 5;
        return (m == 1 || m == 2) && r >= 1 && r <= 3;
    }
    case 5:
        return column % 4 == 1 && row % 3 != 0;
    case 6:
        return row % 3 == 1 && (column + row) % 4 != 0;
    case 7: {
        const int r = row % 4, m = (column + row) % 5;
        return (r == 1 || r == 2) && (m == 1 || m == 2);
    }
    case 8:
        return (c + row) % 4 == 1 && row > 3;
    case 9: {
        const int m = column % 4;
        return c < row + 2 && (m == 1 || m == 2) && row % 3 != 0;
    }
    default:
        return false;
    }
}

} // namespace velkora
