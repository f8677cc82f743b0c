/*
 * Generates face mask meshes from a table of proportions and hangs them on a holder node with
 * their materials. Two parametric surfaces carry the whole shape: lens() for the visor and jaw()
 * for the part below it, both driven by a position u across the face, and the remaining parts are
 * laid on or around points of these two. build() turns a profile into five surfaces whose order
 * reference_mask() relies on when it pairs them with materials. Meshes are made once per profile
 * index and shared from then on; in light mode a coarse pair with its own cache takes their place.
 */
#include "view3d/mask_profiles.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace velkora {

namespace {

// Maps u from 0..1 to -1.48..1.48 radians, about 85 degrees to either side, with u = 0.5 at the
// middle of the face. Staying short of a quarter turn keeps the cosine positive, so the surfaces
// still face slightly forward at the sides.
double angle(double u) {
    return -1.48 + 2.96 * u;
}

// Moves a point along z only; a positive dz goes away from the face. Small steps of this kind keep
// overlaid strips from sharing a plane with the surface below.
QVector3D forward(QVector3D p, double dz) {
    p.setZ(p.z() + float(dz));
    return p;
}

QVector3D v3(double x, double y, double z) {
    return QVector3D(float(x), float(y), float(z));
}

} // namespace

const std::array<const char*, MaskProfiles::COUNT> MaskProfiles::IDS = {
    "dyon_v5",        "dyon_v4_elite", "dyon_v4",      "dyon_v3",         "jett_proflux",
    "jett_proflux_x", "jett_proguard", "jett_flux8",   "jett_premia",     "hex_slr",
    "hex_klr",        "hex_hustle",    "hex_skull",    "vortex_profile2", "vortex_profile",
    "vortex_grille2", "vortex_grille", "bunker_crown", "empyr_evs",       "empyr_eflux"};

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

// Finds the id by its place in IDS and reads the row of VALUES at the same place, so the two
// tables must keep the same order and length. The index doubles as the key of the mesh caches. An
// unknown id gives nullopt.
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
        // The table holds doubles; vents, inlay and ribs are whole numbers there, so the cast
        // loses nothing.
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

// v runs from 0 at the lower edge to 1 at the upper one. In the middle of the first profile the
// lower edge is 1.699 - 0.044 + 0.025 = 1.680, the upper one 1.699 + 0.044 = 1.743, and z is
// 0.118.
QVector3D MaskProfiles::lens(const MaskProfile& p, double u, double v) {
    const double a = angle(u);
    const double s = std::abs(std::sin(a));
    // Makes the nose arch narrow: the bridge height fades with exp(-nose * nose), which is 1 at
    // the middle and practically 0 at the sides.
    const double nose = 4.2 * std::sin(a);
    const double bottom = 1.699 - p.height / 2 + p.bridge * std::exp(-nose * nose) + 0.008 * std::pow(s, 1.4);
    const double top = 1.699 + p.height / 2 - p.crown * std::pow(s, 1.7);
    return QVector3D(float(p.width * std::sin(a)), float(bottom + (top - bottom) * v),
                     float(0.009 + 0.109 * std::cos(a)));
}

// t runs from 0 at the chin to 1 at the lens's lower edge. Halfway up the middle of the first
// profile, y is (1.559 + 1.680) / 2 = 1.6195 and z is (0.120 + 0.118) / 2 + 0.01 = 0.129.
QVector3D MaskProfiles::jaw(const MaskProfile& p, double u, double t) {
    const double a = angle(u);
    const double s = std::abs(std::sin(a));
    const double rise = p.vents == 9 ? 0.055 : 0.035;
    const QVector3D low(float(p.width * p.flare * std::sin(a)), float(p.chin + rise * s),
                        float(0.014 + p.depth * std::cos(a)));
    QVector3D q = low + (lens(p, u, 0) - low) * float(t);
    const bool bulge = p.vents == 2 || p.vents == 6 || p.vents == 8;
    // The sine is 0 at both ends, so the bulge leaves the chin line alone and the jaw still meets
    // the lens without a gap.
    q.setZ(q.z() + float(std::sin(M_PI * t) * (bulge ? 0.017 : 0.01)));
    return q;
}

// True where the jaw cell is cut open. Rows count up from the chin, and c is the distance from
// column 24. The first test keeps a closed margin around the pattern, whatever the vents number.
bool MaskProfiles::opening(const MaskProfile& p, int column, int row) {
    if (column < 3 || column > 44 || row < 2 || row > 10) return false;
    const int c = std::abs(column - 24);
    const int half = row / 2;
    // Plain C remainders: pattern 4's few negative cells stay closed.
    switch (p.vents) {
    case 0:
    case 3:
        return column % 3 == 1 && row > 3;
    // The band moves one column down for every two rows up, which gives diagonals: row 2 opens
    // columns 5 and 6, row 6 opens 3 and 4, each repeating every five columns. Rows 4 and 8 stay
    // closed as bars.
    case 1: {
        const int m = (column + half) % 5;
        return (m == 1 || m == 2) && row % 4 != 0;
    }
    // Open rows are 4, 7 and 10, with columns 21 to 27 left solid in the middle.
    case 2:
        return row % 3 == 1 && c > 3;
    // Leans the other way from pattern 1, as half is subtracted. Rows 2, 3, 6, 7 and 8 can open.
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
    // Using c instead of the column mirrors the pattern about column 24: row 4 opens columns 23
    // and 25, row 5 opens 24, 20 and 28.
    case 8:
        return (c + row) % 4 == 1 && row > 3;
    // The field widens upwards: row 2 reaches columns 21 to 27, row 10 columns 13 to 35.
    case 9: {
        const int m = column % 4;
        return c < row + 2 && (m == 1 || m == 2) && row % 3 != 0;
    }
    default:
        return false;
    }
}

std::array<render::MeshData, 5> MaskProfiles::build(const MaskProfile& p) {
    using render::MeshData;
    std::array<MeshData, 5> d;
    // The order lens, frame, foam, paint, rubber is fixed: reference_mask() matches materials to
    // it by index.
    MeshData &lens_s = d[0], &frame = d[1], &foam = d[2], &paint = d[3], &rubber = d[4];
    const auto quad = GearPieces::quad;
    // Margins of an opening as a share of its cell. With ix 0.3 the hole takes 0.4 of the cell's
    // width, with 0.2 it takes 0.6. An iy of 0.04 leaves 0.92 of the height, so holes stacked in a
    // column read as one slot.
    const double ix = p.vents == 0 || p.vents == 1 || p.vents == 5 ? 0.3 : 0.2;
    const double iy = p.vents == 0 || p.vents == 3 || p.vents == 5 ? 0.04 : 0.19;
    // Draws the jaw slightly in and back for the rubber layer. It is laid behind open cells too,
    // so the holes show rubber and not the face.
    auto liner = [](QVector3D q) { return QVector3D(q.x() * 0.982f, q.y(), q.z() - 0.006f); };
    for (int column = 0; column < COLUMNS; ++column)
        for (int row = 0; row < ROWS; ++row) {
            const double u0 = double(column) / COLUMNS, u1 = double(column + 1) / COLUMNS;
            const double t0 = double(row) / ROWS, t1 = double(row + 1) / ROWS;
            quad(lens_s, lens(p, u0, t0), lens(p, u1, t0), lens(p, u1, t1), lens(p, u0, t1));
            const QVector3D a = jaw(p, u0, t0), b = jaw(p, u1, t0), c = jaw(p, u1, t1), e = jaw(p, u0, t1);
            if (opening(p, column, row)) {
                const double iu0 = (column + ix) / COLUMNS, iu1 = (column + 1 - ix) / COLUMNS;
                const double it0 = (row + iy) / ROWS, it1 = (row + 1 - iy) / ROWS;
                const QVector3D ia = jaw(p, iu0, it0), ib = jaw(p, iu1, it0), ic = jaw(p, iu1, it1),
                                ie = jaw(p, iu0, it1);
                // Each side of the cell to the same side of the opening, one way round.
                quad(frame, a, b, ib, ia);
                quad(frame, b, c, ic, ib);
                quad(frame, c, e, ie, ic);
                quad(frame, e, a, ia, ie);
            } else {
                quad(frame, a, b, c, e);
            }
            quad(rubber, liner(a), liner(b), liner(c), liner(e));
        }
    // The border: foam walls back to the face and a frame ring in front of the lens.
    std::vector<std::pair<double, double>> ring;
    // Walks once round the lens edge. Each side skips the corner already added, giving 49 + 12 +
    // 48 + 11 = 120 points without a duplicate.
    for (int i = 0; i <= 48; ++i)
        ring.emplace_back(i / 48.0, 0.0);
    for (int j = 1; j <= 12; ++j)
        ring.emplace_back(1.0, j / 12.0);
    for (int i = 47; i >= 0; --i)
        ring.emplace_back(i / 48.0, 1.0);
    for (int j = 11; j >= 1; --j)
        ring.emplace_back(0.0, j / 12.0);
    struct Border {
        QVector3D outer, inner, back, back_inner;
    };
    std::vector<Border> border;
    for (const auto& [u, v] : ring) {
        const double a = angle(u);
        const double nose = 4.2 * std::sin(a);
        Border b;
        b.outer = forward(lens(p, u, v), -0.002);
        // Pulls the point in from every side: u from 0..1 to 0.025..0.975 and v to 0.105..0.895.
        b.inner = forward(lens(p, 0.025 + 0.95 * u, 0.105 + 0.79 * v), -0.002);
        // Keeps the outer point's height but follows the narrower curve of the face. The extra
        // 0.014 acts only near the nose and fades towards the top: at the middle z is 0.100 below
        // and 0.086 above.
        b.back = v3(0.071 * std::sin(a), b.outer.y(),
                    0.004 + std::cos(a) * (0.082 + 0.014 * std::exp(-nose * nose) * (1 - v)));
        // Moves towards the opening's centre: 6.5% in sideways, 0.006 up at the bottom edge and
        // 0.006 down at the top.
        b.back_inner = b.back + v3(-0.065 * b.back.x(), 0.006 - 0.012 * v, -0.002);
        border.push_back(b);
    }
    for (std::size_t i = 0; i < border.size(); ++i) {
        const Border& s = border[i];
        // The modulo joins the last point to the first and closes the ring.
        const Border& n = border[(i + 1) % border.size()];
        quad(foam, s.outer, n.outer, n.back, s.back);
        quad(foam, s.inner, s.back_inner, n.back_inner, n.inner);
        quad(foam, s.back, n.back, n.back_inner, s.back_inner);
        // The border points lie 0.002 behind the lens, so adding 0.004 puts the ring 0.002 in
        // front of it.
        quad(frame, forward(s.outer, 0.004), forward(n.outer, 0.004), forward(n.inner, 0.004),
             forward(s.inner, 0.004));
    }
    // Brow, peak and chin band along the lens top edge.
    for (int i = 0; i < 48; ++i) {
        const double u0 = i / 48.0, u1 = (i + 1) / 48.0;
        const QVector3D e0 = lens(p, u0, 1), e1 = lens(p, u1, 1);
        auto back = [&](double u, const QVector3D& edge) {
            const double a = angle(u);
            return v3(0.071 * std::sin(a), edge.y() + 0.003, 0.004 + 0.082 * std::cos(a));
        };
        quad(frame, e0, e1, back(u1, e1), back(u0, e0));
        // The peak's reach follows a sine, nothing at the sides and full in the middle: with peak
        // 0.031 it is 0.0155 at u = 1/6 and 0.031 at u = 0.5. A profile with peak 0 gets no strip
        // at all.
        if (p.peak > 0)
            quad(frame, e0, e1, e1 + v3(0, 0.004, p.peak * std::sin(M_PI * u1)),
                 e0 + v3(0, 0.004, p.peak * std::sin(M_PI * u0)));
        quad(rubber, forward(jaw(p, u0, 0.025), 0.002), forward(jaw(p, u1, 0.025), 0.002),
             forward(jaw(p, u1, 0.065), 0.002), forward(jaw(p, u0, 0.065), 0.002));
    }
    // Cheek inlays.
    const double thickness = p.inlay == 0 ? 0.055 : p.inlay == 1 ? 0.14 : 0.095;
    // The two bands cover u 0.04..0.36 and 0.64..0.96, mirrored about the middle. They end where
    // the chin ribs begin, so paint strips do not overlap.
    for (const double from : {0.04, 0.64})
        for (int i = 0; i < 24; ++i) {
            const double u0 = from + 0.32 * i / 24, u1 = from + 0.32 * (i + 1) / 24;
            const double shift = p.inlay == 2   ? 0.35 * std::sin(M_PI * u0)
                                 : p.inlay == 3 ? 0.12 * std::cos(2 * M_PI * u0)
                                                : 0.0;
            const double t = 0.45 + shift;
            quad(paint, forward(jaw(p, u0, t), 0.003), forward(jaw(p, u1, t), 0.003),
                 forward(jaw(p, u1, t + thickness), 0.003), forward(jaw(p, u0, t + thickness), 0.003));
        }
    // Chin ribs, each leaning out at its top.
    for (int k = 0; k < p.ribs; ++k) {
        // Ribs are stacked upwards from the chin 0.14 apart. With the table's largest count, 4,
        // the last starts at 0.60 and ends at 0.625, well below the lens.
        const double t = 0.18 + 0.14 * k;
        for (int i = 0; i < 16; ++i) {
            const double u0 = 0.36 + 0.28 * i / 16, u1 = 0.36 + 0.28 * (i + 1) / 16;
            quad(paint, forward(jaw(p, u0, t), 0.003), forward(jaw(p, u1, t), 0.003),
                 forward(jaw(p, u1, t + 0.025), 0.006), forward(jaw(p, u0, t + 0.025), 0.006));
        }
    }
    // Runs after the last quad, once each surface is complete.
    for (auto& s : d)
        GearPieces::smooth(s);
    return d;
}

// Builds on the first request for an index and returns the shared meshes afterwards. Only the
// index is the key, so a profile altered by hand under the same index still gets the meshes built
// first. A map does not move its entries when it grows, so returned references stay valid.
const std::array<std::shared_ptr<render::Mesh>, 5>& MaskProfiles::surfaces(const MaskProfile& p) {
    static std::map<int, std::array<std::shared_ptr<render::Mesh>, 5>> cache;
    auto it = cache.find(p.index);
    if (it == cache.end()) {
        auto data = build(p);
        std::array<std::shared_ptr<render::Mesh>, 5> meshes;
        for (std::size_t i = 0; i < 5; ++i)
            meshes[i] = std::make_shared<render::Mesh>(std::move(data[i]));
        it = cache.emplace(p.index, std::move(meshes)).first;
    }
    return it->second;
}

namespace {

// The light mask: a coarse lens, and a closed jaw with its peak in the frame surface.
const std::array<std::shared_ptr<render::Mesh>, 2>& light_surfaces(const MaskProfile& p) {
    // Separate from the cache in surfaces(), since the entries hold two meshes and not five.
    static std::map<int, std::array<std::shared_ptr<render::Mesh>, 2>> cache;
    auto it = cache.find(p.index);
    if (it != cache.end()) return it->second;
    render::MeshData lens_s, frame;
    // 12 by 3 cells for each surface. They sample the same lens() and jaw() as the full mask, so
    // outline and position agree, but no vents are cut.
    constexpr int ACROSS = 12, UP = 3;
    for (int i = 0; i < ACROSS; ++i) {
        const double u0 = double(i) / ACROSS, u1 = double(i + 1) / ACROSS;
        for (int j = 0; j < UP; ++j) {
            const double t0 = double(j) / UP, t1 = double(j + 1) / UP;
            GearPieces::quad(lens_s, MaskProfiles::lens(p, u0, t0), MaskProfiles::lens(p, u1, t0),
                             MaskProfiles::lens(p, u1, t1), MaskProfiles::lens(p, u0, t1));
            GearPieces::quad(frame, MaskProfiles::jaw(p, u0, t0), MaskProfiles::jaw(p, u1, t0),
                             MaskProfiles::jaw(p, u1, t1), MaskProfiles::jaw(p, u0, t1));
        }
        if (p.peak > 0) {
            const QVector3D e0 = MaskProfiles::lens(p, u0, 1), e1 = MaskProfiles::lens(p, u1, 1);
            GearPieces::quad(frame, e0, e1, e1 + v3(0, 0.004, p.peak * std::sin(M_PI * u1)),
                             e0 + v3(0, 0.004, p.peak * std::sin(M_PI * u0)));
        }
    }
    GearPieces::smooth(lens_s);
    GearPieces::smooth(frame);
    std::array<std::shared_ptr<render::Mesh>, 2> meshes = {std::make_shared<render::Mesh>(std::move(lens_s)),
                                                           std::make_shared<render::Mesh>(std::move(frame))};
    return cache.emplace(p.index, std::move(meshes)).first->second;
}

} // namespace

void MaskProfiles::reference_mask(render::Node* holder, const MaskProfile& p, const GearPieces::Mat& lens_mat,
                                  const GearPieces::Mat& frame, const GearPieces::Mat& paint,
                                  const GearPieces::Mat& rubber, const GearPieces::Mat& foam) {
    // The paint, rubber and foam materials go unused in light mode, where the jaw and peak share
    // the frame material.
    if (GearPieces::light()) {
        const auto& light = light_surfaces(p);
        GearPieces::node(holder, light[0], QVector3D(), lens_mat, "reference_mask_0");
        GearPieces::node(holder, light[1], QVector3D(), frame, "reference_mask_1");
        return;
    }
    const auto& meshes = surfaces(p);
    const GearPieces::Mat materials[5] = {lens_mat, frame, foam, paint, rubber};
    for (std::size_t i = 0; i < 5; ++i)
        GearPieces::node(holder, meshes[i], QVector3D(), materials[i], "reference_mask_" + std::to_string(i));
}

// Adds the strap and side pieces around the mask, in light mode as well as in full.
void MaskProfiles::assembly(render::Node* holder, const MaskProfile& p, const GearMaterials& m) {
    reference_mask(holder, p, m.lens_glass, m.shell_paint, m.inlay_paint, m.rubber, m.foam);
    GearPieces::retention_strap(holder, p.width, m.rubber);
    for (int s : {-1, 1}) {
        GearPieces::ellipsoid(holder, v3(0.095 * s, 1.675, -0.014), v3(0.014, 0.05, 0.043), m.rubber,
                              "padded_ear_wing");
        // Starts at the lens's side edge, where lens() gives z 0.019 at u = 0 and 1, and follows
        // the profile's width: 0.107 for a width of 0.108. The far end is the same for every
        // profile, as are the ear wings.
        GearPieces::tube(holder, v3(0.99 * p.width * s, 1.668, 0.019), v3(0.098 * s, 1.715, -0.017), 0.006,
                         m.shell_paint, "temple_frame");
        GearPieces::ellipsoid(holder, v3((p.width + 0.001) * s, 1.704, 0.017), v3(0.007, 0.018, 0.012),
                              m.shell_paint, "strap_latch");
    }
}

} // namespace velkora
