/*
 * Builds head and mask geometry from formulas, in the body's own coordinates with the face toward
 * +z. The lens, seal, shell and trim are sheets sampled over u across the face, and they share
 * edges taken from lens_point, so changing that curve moves them together. Sheets are laid down as
 * loose quads, then given normals and joined at their corners. A shared light flag picks coarser
 * grids or leaves pieces out, and callers switch it with a scoped guard.
 */
#include "view3d/gear_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace velkora {

using render::Mesh;
using render::MeshData;
using render::Node;

namespace {

constexpr double PI = M_PI;

// Builders read this at the moment of the call. A cached mesh that depends on it needs the flag,
// or a count derived from it, in its key; otherwise the first caller's detail would be handed to
// both builds.
bool g_light = false;

// Maps u from 0 to 1 onto -1.48 to 1.48 radians, about 85 degrees to each side, with 0.5 at the
// middle of the face. retention_strap covers the rest of the circle with the same limits.
double angle(double u) {
    return -1.48 + 2.96 * u;
}

// Fixed-precision text of the numbers that define a cached piece.
std::string key(const char* kind, std::initializer_list<double> values) {
    std::string k = kind;
    char buf[32];
    for (double v : values) {
        std::snprintf(buf, sizeof buf, ":%.6f", v);
        k += buf;
    }
    return k;
}

QVector3D v3(double x, double y, double z) {
    return QVector3D(float(x), float(y), float(z));
}

std::shared_ptr<Mesh> made(MeshData d) {
    GearPieces::smooth(d);
    return std::make_shared<Mesh>(std::move(d));
}

// Closed loop of quads between consecutive points of two rails.
void band(MeshData& d, const std::vector<QVector3D>& lower, const std::vector<QVector3D>& upper,
          bool closed) {
    // The rails must have equal lengths, as only `lower` is measured. Closed, n points give n
    // quads and the last joins point n - 1 to point 0; open, they give n - 1.
    const std::size_t n = lower.size();
    for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        const std::size_t j = (i + 1) % n;
        GearPieces::quad(d, lower[i], lower[j], upper[j], upper[i]);
    }
}

// The perimeter of the unit (u, v) square: the bottom edge, the right edge, the top edge back and
// the left edge down, `cols` steps across and `rows` up.
std::vector<std::pair<double, double>> perimeter(int cols, int rows) {
    // No point is repeated: the left edge stops at j = 1 because (0, 0) opened the list, and the
    // caller closes the loop. With 32 by 8 steps that makes 33 + 8 + 32 + 7 = 80 points.
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i <= cols; ++i)
        p.emplace_back(double(i) / cols, 0.0);
    for (int j = 1; j <= rows; ++j)
        p.emplace_back(1.0, double(j) / rows);
    for (int i = cols - 1; i >= 0; --i)
        p.emplace_back(double(i) / cols, 1.0);
    for (int j = rows - 1; j >= 1; --j)
        p.emplace_back(0.0, double(j) / rows);
    return p;
}

} // namespace

// Keeping the former value lets guards nest: when an inner one ends, the flag stays on for the
// outer one.
GearPieces::Light::Light() : previous_(g_light) {
    g_light = true;
}

GearPieces::Light::~Light() {
    g_light = previous_;
}

bool GearPieces::light() {
    return g_light;
}

Node* GearPieces::node(Node* parent, std::shared_ptr<Mesh> mesh, const QVector3D& at, const Mat& mat,
                       const std::string& tag) {
    auto* n = parent->add_new<Node>(tag);
    n->mesh = std::move(mesh);
    n->material = mat;
    n->position = at;
    return n;
}

// One unit sphere serves all sizes, since `scale` holds the half axes and goes onto the node:
// 0.052 in y makes a piece 0.104 tall.
Node* GearPieces::ellipsoid(Node* parent, const QVector3D& at, const QVector3D& scale, const Mat& mat,
                            const std::string& tag) {
    static const auto sphere =
        Mesh::cached("gear-sphere", [] { return render::shapes::sphere(1.0f, 2.0f, 24, 12); });
    static const auto coarse =
        Mesh::cached("gear-sphere-light", [] { return render::shapes::sphere(1.0f, 2.0f, 8, 3); });
    Node* n = node(parent, g_light ? coarse : sphere, at, mat, tag);
    n->scale = scale;
    return n;
}

// The node sits at the midpoint of a and b and turns the mesh's y axis onto the line between them.
// A negative r2 means one radius for both ends.
Node* GearPieces::tube(Node* parent, const QVector3D& a, const QVector3D& b, double r, const Mat& mat,
                       const std::string& tag, double r2) {
    const QVector3D d = b - a;
    const float length = d.length();
    // Written this way round the test also catches NaN. The result is then null, so a caller that
    // uses the returned node has to check it.
    if (!(length > 1e-7f)) return nullptr;
    const double low = r2 < 0 ? r : r2;
    const int segments = g_light ? 6 : 20;
    auto mesh = Mesh::cached(key("gear-tube", {r, low, length, double(segments)}), [&] {
        return render::shapes::cylinder(float(r), float(low), length, segments);
    });
    Node* n = node(parent, mesh, (a + b) / 2, mat, tag);
    const QVector3D dir = d / length;
    if (QVector3D::dotProduct(dir, QVector3D(0, 1, 0)) < -0.999999f)
        n->rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, 180.0f); // straight down: half a turn about x
    else
        n->rotation = QQuaternion::rotationTo(QVector3D(0, 1, 0), dir);
    return n;
}

// Joins the outline of each section to that of the next, so n sections give n - 1 bands. No cap is
// added; an end closes only if its section shrinks to zero size. Angular hulls have eight points
// in both builds, which is why their key carries no count.
std::shared_ptr<Mesh> GearPieces::hull_mesh(const std::vector<Section>& sections, bool angular) {
    const int round = g_light ? 8 : 24;
    std::string k = angular ? "gear-hull-angular" : "gear-hull-" + std::to_string(round);
    for (const Section& s : sections)
        k += key("", {s.z, s.y, s.half_width, s.half_height});
    return Mesh::cached(k, [&] {
        static const std::array<std::pair<double, double>, 8> octagon = {
            {{1, 0.6}, {0.6, 1}, {-0.6, 1}, {-1, 0.6}, {-1, -0.6}, {-0.6, -1}, {0.6, -1}, {1, -0.6}}};
        std::vector<std::pair<double, double>> ring;
        if (angular) {
            ring.assign(octagon.begin(), octagon.end());
        } else {
            for (int j = 0; j < round; ++j)
                ring.emplace_back(std::cos(2 * PI * j / round), std::sin(2 * PI * j / round));
        }
        MeshData d;
        std::vector<QVector3D> previous;
        for (const Section& s : sections) {
            std::vector<QVector3D> points;
            for (const auto& [p, q] : ring)
                points.push_back(v3(p * s.half_width, s.y + q * s.half_height, s.z));
            if (!previous.empty()) band(d, previous, points, true);
            previous = std::move(points);
        }
        smooth(d);
        return d;
    });
}

Node* GearPieces::hull(Node* parent, const std::vector<Section>& sections, const Mat& mat,
                       const std::string& tag, bool angular) {
    return node(parent, hull_mesh(sections, angular), QVector3D(), mat, tag);
}

// Corners go round the edge in order and are split into a, b, c and a, c, e. Each quad gets four
// vertices of its own with a provisional upward normal; smooth or cap_data later sets the real one
// and merges the corners.
void GearPieces::quad(MeshData& d, const QVector3D& a, const QVector3D& b, const QVector3D& c,
                      const QVector3D& e) {
    const auto i = std::uint32_t(d.positions.size());
    for (const QVector3D& p : {a, b, c, e}) {
        d.positions.push_back(p);
        d.normals.push_back(QVector3D(0, 1, 0));
    }
    d.indices.insert(d.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

// Sums face normals by position rather than by index, because neighbouring quads share no
// vertices. Positions are matched exactly, so a shared corner must come out the same on both
// sides. The cross product is twice the area long: a triangle of area 2 facing x and one of area 1
// facing y add up to (4, 2, 0), giving (0.894, 0.447, 0).
void GearPieces::smooth(MeshData& d) {
    using Key = std::array<float, 3>;
    std::map<Key, QVector3D> sums;
    auto at = [&](std::uint32_t i) {
        return Key{d.positions[i].x(), d.positions[i].y(), d.positions[i].z()};
    };
    for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
        const std::uint32_t a = d.indices[t], b = d.indices[t + 1], c = d.indices[t + 2];
        const QVector3D n =
            QVector3D::crossProduct(d.positions[b] - d.positions[a], d.positions[c] - d.positions[a]);
        // Area-weighted: slivers and collapsed ends barely count.
        for (std::uint32_t i : {a, b, c})
            sums[at(i)] += n;
    }
    d.normals.resize(d.positions.size());
    for (std::size_t i = 0; i < d.positions.size(); ++i) {
        const auto it = sums.find(at(std::uint32_t(i)));
        const QVector3D n = it == sums.end() ? QVector3D() : it->second;
        // A corner touched only by triangles without area has no direction and gets the up vector.
        d.normals[i] = n.lengthSquared() > 1e-20f ? n.normalized() : QVector3D(0, 1, 0);
    }
    d.merge_identical();
}

// v runs from the lower edge to the upper. In the middle the nose term lifts the lower edge to
// 1.677 under a top of 1.746; at the sides it has faded out and the edges lie near 1.658 and
// 1.738. Height scales around 1.698, and 0.082 leaves the curve as it is. Width stretches x only.
QVector3D GearPieces::lens_point(double width, double height, double z0, double u, double v) {
    const double a = angle(u);
    const double s = std::abs(std::sin(a));
    const double nose = 4.2 * std::sin(a);
    const double bottom = 1.65 + 0.027 * std::exp(-nose * nose) + 0.008 * std::pow(s, 1.4);
    const double top = 1.746 - 0.008 * std::pow(s, 1.5);
    return v3(width * std::sin(a), 1.698 + (bottom + (top - bottom) * v - 1.698) * height / 0.082,
              z0 + 0.109 * std::cos(a));
}

QVector3D GearPieces::seal_back(double width, double height, double u, double v) {
    QVector3D p = lens_point(width, height, 0.009, u, v);
    const double a = angle(u);
    const double nose = 4.2 * std::sin(a);
    p.setX(float(std::sin(a) * (0.068 + 0.002 * v)));
    p.setZ(float(0.004 + std::cos(a) * (0.081 + 0.002 * (1 - v) + 0.016 * std::exp(-nose * nose) * (1 - v))));
    return p;
}

std::shared_ptr<Mesh> GearPieces::visor(double width, double height, double z0) {
    const int across = g_light ? 8 : 32, up = g_light ? 2 : 8;
    return Mesh::cached(key("gear-visor", {width, height, z0, double(across)}), [&] {
        MeshData d;
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < up; ++j) {
                const double u0 = double(i) / across, u1 = double(i + 1) / across, w0 = double(j) / up,
                             w1 = double(j + 1) / up;
                quad(d, lens_point(width, height, z0, u0, w0), lens_point(width, height, z0, u1, w0),
                     lens_point(width, height, z0, u1, w1), lens_point(width, height, z0, u0, w1));
            }
        smooth(d);
        return d;
    });
}

// Numbers refer to the 32 by 9 grid of the full shell, where the two bottom rows and the top one
// stay solid. Column 7, row 2 opens on the generic shell, as 7 % 3 is 1, but not on flex, where 7
// % 4 is 3.
bool GearPieces::vent_open(const std::string& id, int column, int row) {
    if (column <= 3 || column >= 28) return false;
    bool row_open;
    if (id == "sentinel")
        row_open = row == 2 || row == 4 || row == 6;
    else if (id == "flex")
        row_open = row == 2 || row == 3 || row == 5 || row == 6 || row == 7;
    else
        row_open = row == 2 || row == 3 || row == 4 || row == 6 || row == 7;
    const bool column_open = id == "flex" ? (column % 4 == 1 || column % 4 == 2) : column % 3 == 1;
    return row_open && column_open;
}

MeshData GearPieces::lower_mask_data(double width, bool vented, const std::string& id) {
    // The light shell: a closed coarse grid.
    const int columns = g_light ? 8 : 32, rows = g_light ? 3 : 9;
    // t climbs from the chin curve at 0 to the lower lens edge at 1, in a straight line plus a
    // forward bow that is zero at both ends, so the vented shell meets the lens whatever the id
    // does to the chin.
    auto corner = [&](int column, int row) {
        const double u = double(column) / columns, t = double(row) / rows;
        const QVector3D upper = lens_point(width, 0.082, 0.009, u, 0);
        const double a = angle(u);
        double x = 0.84 * width * std::sin(a), y = 1.563 + 0.035 * std::abs(std::sin(a)),
               z = 0.013 + 0.087 * std::cos(a);
        if (id == "flex") {
            y -= 0.023;
            x *= 1.09;
            z += 0.008;
        } else if (id == "sentinel") {
            y -= 0.012;
            x *= 1.06;
            // The fourth power keeps the push near the middle: 0.018 straight ahead, a quarter of
            // that at 45 degrees.
            z += 0.018 * std::pow(std::cos(a), 4);
        }
        QVector3D p = v3(x, y, z) + (upper - v3(x, y, z)) * float(t);
        p.setZ(p.z() + float(0.012 * std::sin(PI * t)));
        // The unvented form is the liner; it is drawn in a little so that it lies behind the
        // vented shell instead of on it.
        if (!vented) {
            p.setZ(p.z() - 0.004f);
            p.setX(p.x() * 0.985f);
        }
        return p;
    };
    MeshData d;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            if (vented && !g_light && vent_open(id, column, row)) continue;
            quad(d, corner(column, row), corner(column + 1, row), corner(column + 1, row + 1),
                 corner(column, row + 1));
        }
    smooth(d);
    return d;
}

std::shared_ptr<Mesh> GearPieces::lower_mask(double width, bool vented, const std::string& id) {
    // Only "flex" and "sentinel" shape the shell by their id; the others share one mesh per width.
    const std::string shape = id == "flex" || id == "sentinel" ? id : std::string("generic");
    // The light flag belongs in the key, as the grid is chosen when the mesh is made.
    return Mesh::cached(
        key(("gear-lower-mask-" + shape).c_str(), {width, vented ? 1.0 : 0.0, g_light ? 1.0 : 0.0}),
        [&] { return lower_mask_data(width, vented, shape); });
}

// Each of the 80 steps round the lens adds four sides of a foam tube: outer wall, inner wall, the
// back toward the face and the front. A fifth quad forms the narrow frame rim.
void GearPieces::eye_seal(Node* parent, double width, double height, const Mat& foam, const Mat& frame) {
    if (g_light) return;
    const auto ring = perimeter(32, 8);
    const std::size_t n = ring.size();
    MeshData seal, rim;
    // Shrinks the outline toward the middle to get the opening: u 0 becomes 0.035 and 1 becomes
    // 0.965, v 0 becomes 0.14 and 1 becomes 0.86.
    auto inner = [](double u, double v) {
        return std::pair<double, double>(0.035 + 0.93 * u, 0.14 + 0.72 * v);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto [u0, w0] = ring[i];
        const auto [u1, w1] = ring[(i + 1) % n];
        const auto [iu0, iw0] = inner(u0, w0);
        const auto [iu1, iw1] = inner(u1, w1);
        const QVector3D fo0 = lens_point(width, height, 0.007, u0, w0),
                        fo1 = lens_point(width, height, 0.007, u1, w1);
        const QVector3D fi0 = lens_point(width, height, 0.007, iu0, iw0),
                        fi1 = lens_point(width, height, 0.007, iu1, iw1);
        const QVector3D bo0 = seal_back(width, height, u0, w0), bo1 = seal_back(width, height, u1, w1);
        const QVector3D bi0 = seal_back(width, height, iu0, iw0), bi1 = seal_back(width, height, iu1, iw1);
        quad(seal, fo0, fo1, bo1, bo0);
        quad(seal, fi0, bi0, bi1, fi1);
        quad(seal, bo0, bo1, bi1, bi0);
        quad(seal, fo0, fi0, fi1, fo1);
        quad(rim, lens_point(width, height, 0.012, u0, w0), lens_point(width, height, 0.012, u1, w1),
             lens_point(width, height, 0.011, 0.01 + 0.98 * u1, 0.055 + 0.89 * w1),
             lens_point(width, height, 0.011, 0.01 + 0.98 * u0, 0.055 + 0.89 * w0));
    }
    node(parent, made(std::move(seal)), QVector3D(), foam, "facial_contact_foam");
    node(parent, made(std::move(rim)), QVector3D(), frame, "sealed_lens_rim");
}

void GearPieces::moulded_trim(Node* parent, double width, const Mat& paint) {
    if (g_light) return;
    MeshData brow;
    // The brow roofs the gap from the upper lens edge back to the seal, then adds a lip 0.004 deep
    // below that edge.
    for (int i = 0; i < 48; ++i) {
        const double u0 = i / 48.0, u1 = (i + 1) / 48.0;
        const QVector3D e0 = lens_point(width, 0.082, 0.014, u0, 1),
                        e1 = lens_point(width, 0.082, 0.014, u1, 1);
        const QVector3D lift(0, 0.004f, 0.004f);
        quad(brow, e0, e1, seal_back(width, 0.082, u1, 1) + lift, seal_back(width, 0.082, u0, 1) + lift);
        const QVector3D down(0, 0.004f, 0);
        quad(brow, e0 - down, e1 - down, e1, e0);
    }
    node(parent, made(std::move(brow)), QVector3D(), paint, "moulded_brow");
    // The two spans mirror each other, 0.02 to 0.17 and 0.83 to 0.98, one on each cheek.
    for (const double from : {0.02, 0.83}) {
        MeshData inlay;
        auto at = [&](double u, double f) {
            const double a = angle(u);
            const QVector3D upper = lens_point(width, 0.082, 0.012, u, 0);
            const QVector3D low = v3(0.84 * width * std::sin(a), 1.563 + 0.035 * std::abs(std::sin(a)),
                                     0.016 + 0.087 * std::cos(a));
            return upper + (low - upper) * float(f);
        };
        for (int i = 0; i < 16; ++i) {
            const double u0 = from + 0.15 * i / 16, u1 = from + 0.15 * (i + 1) / 16;
            quad(inlay, at(u0, 0.28), at(u1, 0.28), at(u1, 0.44), at(u0, 0.44));
        }
        node(parent, made(std::move(inlay)), QVector3D(), paint, "embedded_cheek_inlay");
    }
}

void GearPieces::retention_strap(Node* parent, double width, const Mat& mat) {
    std::vector<QVector3D> lower, upper;
    const int segments = g_light ? 12 : 48;
    for (int i = 0; i <= segments; ++i) {
        const double s = double(i) / segments;
        const double a = 1.48 + (2 * PI - 2.96) * s;
        // The tenth power is 1 at both ends and soon small, about 0.107 a tenth of the way in, so
        // only the ends flare from 0.092 to the lens width and meet it at the temples.
        const double end = std::pow(std::abs(2 * (s - 0.5)), 10);
        const double x = std::sin(a) * (0.092 + (width - 0.092) * end), y = 1.713 - 0.009 * end,
                     z = -0.004 + 0.103 * std::cos(a);
        lower.push_back(v3(x, y - 0.013, z));
        upper.push_back(v3(x, y + 0.013, z));
    }
    MeshData d;
    band(d, lower, upper, false);
    node(parent, made(std::move(d)), QVector3D(), mat, "continuous_retention_strap");
}

// The rim tilts, 1.742 in front and 1.722 behind. The top is 1.702 + 0.117 = 1.819, where e
// reaches 1 and the radius 0, so the last row closes to a point; the max guards the root against
// rounding just past 1.
MeshData GearPieces::cap_data(int around, int up) {
    MeshData d;
    auto point = [&](int i, int j) {
        const double a = 2 * PI * i / around;
        const double rim = 1.732 + 0.01 * std::cos(a);
        const double y = rim + (1.819 - rim) * j / up;
        const double e = (y - 1.702) / 0.117;
        const double r = std::sqrt(std::max(0.0, 1 - e * e));
        return v3(0.089 * r * std::sin(a), y, -0.005 + 0.11 * r * std::cos(a));
    };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < up; ++j)
            quad(d, point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1));
    // The ellipsoid's own normals.
    for (std::size_t k = 0; k < d.positions.size(); ++k) {
        const QVector3D& p = d.positions[k];
        d.normals[k] = QVector3D(float(p.x() / (0.089 * 0.089)), float((p.y() - 1.702) / (0.117 * 0.117)),
                                 float((p.z() + 0.005) / (0.11 * 0.11)))
                           .normalized();
    }
    d.merge_identical();
    return d;
}

// The fabric shader sways only what lies at z -0.105 or further back and below 1.733, which holds
// for these tails from just under the knot. The longer one, side -1, ends at 1.645 and reaches
// full sway; the other ends at 1.66, at about 0.86 of it. A tail moved forward of that plane would
// hang stiff.
MeshData GearPieces::tail_data(int side, int segments) {
    const double length = side < 0 ? 0.09 : 0.075;
    std::vector<QVector3D> left, right;
    for (int k = 0; k <= segments; ++k) {
        const double t = double(k) / segments;
        const double x = side * (0.009 + 0.01 * std::sin(1.7 * t));
        const double half = 0.007 + (0.005 - 0.007) * t;
        const double y = 1.735 - length * t, z = -0.109 - 0.011 * std::sin(PI * t) - 0.002 * t;
        left.push_back(v3(x - half, y, z));
        right.push_back(v3(x + half, y, z));
    }
    MeshData d;
    band(d, left, right, false);
    smooth(d);
    return d;
}

void GearPieces::fitted_headwear(Node* parent, const Mat& cap, const Mat& band_mat) {
    node(parent, std::make_shared<Mesh>(g_light ? cap_data(16, 4) : cap_data()), QVector3D(), cap,
         "fitted_cap");
    std::vector<QVector3D> lower, upper;
    const int around = g_light ? 16 : 64;
    for (int i = 0; i < around; ++i) {
        const double a = 2 * PI * i / around;
        // At 0.092 by 0.112 the band lies just outside the cap's 0.089 by 0.11, which keeps the
        // cap from showing through it.
        const double x = 0.092 * std::sin(a), z = -0.005 + 0.112 * std::cos(a);
        lower.push_back(v3(x, 1.747 - 0.014, z));
        upper.push_back(v3(x, 1.747 + 0.014, z));
    }
    MeshData headband;
    band(headband, lower, upper, true);
    node(parent, made(std::move(headband)), QVector3D(), band_mat, "separate_headband");
    ellipsoid(parent, v3(0, 1.735, -0.108), v3(0.023, 0.01, 0.009), band_mat, "headband_knot");
    for (int side : {-1, 1})
        node(parent, std::make_shared<Mesh>(tail_data(side, g_light ? 3 : 12)), QVector3D(), band_mat,
             "soft_headband_tail");
}

// These are half widths, since lens_point multiplies them by a sine; an unknown id gets 0.107.
double GearPieces::mask_width(const std::string& id) {
    if (id == "panorama") return 0.113;
    if (id == "aero") return 0.101;
    if (id == "flex") return 0.118;
    if (id == "sentinel") return 0.11;
    if (id == "shade") return 0.106;
    return 0.107;
}

void GearPieces::generic_mask(Node* holder, const std::string& id, const GearMaterials& m) {
    const double w = mask_width(id);
    node(holder, visor(w, 0.082, 0.009), QVector3D(), m.lens_glass, "mask_lens");
    eye_seal(holder, w, 0.082, m.foam, m.dark);
    moulded_trim(holder, w, m.trim_paint);
    node(holder, lower_mask(w, true, id), QVector3D(), m.shell_paint, "ventilated_shell");
    // The liner is what shows through the vents; the light shell has none, so it would be hidden
    // there.
    if (!g_light) node(holder, lower_mask(0.97 * w, false, id), QVector3D(), m.liner, "ventilated_shell");
    retention_strap(holder, w, m.rubber);
    if (id == "shade") {
        MeshData peak;
        const int segments = g_light ? 6 : 24;
        for (int i = 0; i < segments; ++i) {
            const double u0 = double(i) / segments, u1 = double(i + 1) / segments;
            const QVector3D e0 = lens_point(w, 0.082, 0.012, u0, 1), e1 = lens_point(w, 0.082, 0.012, u1, 1);
            // The sine makes the peak deepest in the middle, 0.032, and brings it to nothing at
            // the temples.
            quad(peak, e0, e1, e1 + v3(0, 0.003, 0.032 * std::sin(PI * u1)),
                 e0 + v3(0, 0.003, 0.032 * std::sin(PI * u0)));
        }
        node(holder, made(std::move(peak)), QVector3D(), m.dark, "sun_peak");
    }
    if (id == "sentinel")
        for (int s : {-1, 1})
            for (int k = 0; k < 3; ++k) {
                const double y = 1.594 + 0.014 * k;
                tube(holder, v3(0.04 * s, y, 0.108), v3(0.075 * s, y + 0.008, 0.078), 0.0035, m.chrome,
                     "cheek_rib");
            }
    if (id == "flex") {
        auto hem = [&](int k) {
            const double a = -1.35 + 2.7 * k / 24;
            return v3(0.91 * w * std::sin(a), 1.54 + 0.035 * std::abs(std::sin(a)),
                      0.02 + 0.095 * std::cos(a));
        };
        // The step has to divide 24, so that the last tube ends at the far side: 24 tubes, or 6 in
        // the light build.
        const int step = g_light ? 4 : 1;
        for (int k = 0; k < 24; k += step)
            tube(holder, hem(k), hem(k + step), 0.004, m.rubber, "flexible_chin_hem");
    }
    // Side parts are mirrored by the sign in x. The temple frame starts near the lens edge, so it
    // follows `w`, and ends by the ear wing at a fixed 0.096.
    for (int s : {-1, 1}) {
        ellipsoid(holder, v3(0.092 * s, 1.675, -0.014), v3(0.011, 0.052, 0.042), m.rubber, "padded_ear_wing");
        tube(holder, v3(0.99 * w * s, 1.662, 0.019), v3(0.096 * s, 1.715, -0.017), 0.006, m.dark,
             "temple_frame");
        ellipsoid(holder, v3((w + 0.001) * s, 1.701, 0.017), v3(0.006, 0.018, 0.012),
                  id == "aero" ? m.chrome : m.dark, "strap_latch");
    }
}

} // namespace velkora
