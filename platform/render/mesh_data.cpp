/*
 * Builds and edits indexed triangle geometry held in parallel arrays, one entry per vertex.
 * Optional arrays such as colours, second UVs, joints and weights stay empty while unused; once
 * filled, they must match positions in length. The shape builders pass their vertices through
 * add_vertex, then form triangles from the returned indices or from the row order of a grid.
 * Triangles run counter-clockwise seen from the side their normals point to. Positions are
 * repeated wherever normals or UVs have to differ.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <tuple>

namespace velkora::render {

// Returns the index to pass to add_triangle. Colours are stored only from the first non-white one
// on: after three white vertices, a red fourth first fills colors with three whites, then adds
// itself, and later white ones are stored too.
std::uint32_t MeshData::add_vertex(const QVector3D& p, const QVector3D& n, const QVector2D& uv,
                                   const QVector4D& color) {
    const auto index = std::uint32_t(positions.size());
    positions.push_back(p);
    normals.push_back(n);
    // Gives zero UVs to vertices that came in without them, so this pair lands at its own index.
    uvs.resize(index, {});
    uvs.push_back(uv);
    if (!colors.empty() || color != QVector4D(1, 1, 1, 1)) {
        colors.resize(index, {1, 1, 1, 1});
        colors.push_back(color);
    }
    return index;
}

void MeshData::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Indices of `other` shift by the vertex count held before the call: with 24 vertices here, its
// index 5 becomes 29. `other` must be a different object, as its arrays are read while these grow.
void MeshData::append(const MeshData& other) {
    const auto base = std::uint32_t(positions.size());
    const std::size_t n = other.positions.size();
    // Keeps an optional array in step with positions. It stays empty when both sides lack it;
    // otherwise the side without it gets the fill value, so 3 coloured plus 4 uncoloured vertices
    // give 7 colours, the last 4 white.
    auto pad = [](auto& dst, const auto& src, std::size_t old_size, std::size_t count, auto fill) {
        if (dst.empty() && src.empty()) return;
        dst.resize(old_size, fill);
        if (src.empty())
            dst.insert(dst.end(), count, fill);
        else
            dst.insert(dst.end(), src.begin(), src.end());
    };
    pad(colors, other.colors, base, n, QVector4D(1, 1, 1, 1));
    pad(uvs, other.uvs, base, n, QVector2D());
    pad(uv2s, other.uv2s, base, n, QVector2D());
    pad(joints, other.joints, base, n, QVector4D());
    pad(weights, other.weights, base, n, QVector4D());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    for (auto i : other.indices)
        indices.push_back(base + i);
}

// Vertices merge only when all compared floats are equal, with no tolerance, so hard edges and UV
// seams survive. Skinned meshes are left as they are, since joints and weights are not in the key.
// The number and order of triangles do not change.
void MeshData::merge_identical() {
    if (!weights.empty()) return;
    const std::size_t n = positions.size();
    using Key = std::array<float, 16>;
    std::map<Key, std::uint32_t> seen;
    std::vector<std::uint32_t> remap(n);
    MeshData out;
    for (std::size_t i = 0; i < n; ++i) {
        Key k{};
        const QVector4D c = colors.empty() ? QVector4D(1, 1, 1, 1) : colors[i];
        const QVector2D t = uvs.empty() ? QVector2D() : uvs[i];
        const QVector2D t2 = uv2s.empty() ? QVector2D() : uv2s[i];
        k = {positions[i].x(),
             positions[i].y(),
             positions[i].z(),
             normals[i].x(),
             normals[i].y(),
             normals[i].z(),
             c.x(),
             c.y(),
             c.z(),
             c.w(),
             t.x(),
             t.y(),
             t2.x(),
             t2.y(),
             0,
             0};
        // emplace offers the next free output index but keeps the stored one for a known key: if
        // vertices 0 and 2 match, remap becomes 0, 1, 0.
        auto [it, fresh] = seen.emplace(k, std::uint32_t(out.positions.size()));
        if (fresh) {
            out.positions.push_back(positions[i]);
            out.normals.push_back(normals[i]);
            if (!colors.empty()) out.colors.push_back(c);
            if (!uvs.empty()) out.uvs.push_back(t);
            if (!uv2s.empty()) out.uv2s.push_back(t2);
        }
        remap[i] = it->second;
    }
    for (auto i : indices)
        out.indices.push_back(remap[i]);
    *this = std::move(out);
}

// Three consecutive points make a triangle, with shared corners repeated: a box's 24 vertices and
// 36 indices give 36 points.
std::vector<QVector3D> MeshData::triangle_soup() const {
    std::vector<QVector3D> out;
    out.reserve(indices.size());
    for (auto i : indices)
        out.push_back(positions[i]);
    return out;
}

void MeshData::bounds(QVector3D& lo, QVector3D& hi) const {
    if (positions.empty()) {
        lo = hi = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    lo = hi = positions.front();
    for (const auto& p : positions) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
}

namespace shapes {

constexpr float PI = std::numbers::pi_v<float>;

// Faces share no vertices because each corner needs three different normals: 24 vertices, 12
// triangles.
MeshData box(const QVector3D& size) {
    MeshData m;
    const QVector3D h = size / 2;
    // Each face: normal, and two axes spanning it (right-handed so the winding faces out).
    const QVector3D faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const QVector3D n = f[0], u = f[1], v = f[2];
        std::uint32_t idx[4];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            // The product is per component. On the +X face the first corner is (1, -1, 1); a size
            // of (2, 4, 6) makes h (1, 2, 3) and the point (1, -2, 3).
            const QVector3D p = (n + u * corners[c][0] + v * corners[c][1]) * h;
            idx[c] = m.add_vertex(p, n, QVector2D((corners[c][0] + 1) / 2, (1 - corners[c][1]) / 2));
        }
        m.add_triangle(idx[0], idx[1], idx[2]);
        m.add_triangle(idx[0], idx[2], idx[3]);
    }
    return m;
}

// `height` is the full pole-to-pole extent, so anything but twice the radius gives an ellipsoid.
// With 8 segments and 4 rings there are 6 lines of 9 vertices and 64 triangles.
MeshData sphere(float radius, float height, int segments, int rings) {
    MeshData m;
    const float half_h = height / 2;
    // rings + 2 latitude lines from the top pole (v = 0) to the bottom pole (v = 1).
    const int lines = rings + 2;
    for (int j = 0; j < lines; ++j) {
        const float v = float(j) / float(lines - 1);
        const float theta = v * PI;
        const float y = std::cos(theta);
        const float r = std::sin(theta);
        // The extra column repeats the first position at u = 1; sharing it would squeeze the whole
        // texture backwards into the last segment.
        for (int i = 0; i <= segments; ++i) {
            const float u = float(i) / float(segments);
            const float phi = u * 2 * PI;
            const QVector3D unit(r * std::sin(phi), y, r * std::cos(phi));
            const QVector3D p(unit.x() * radius, unit.y() * half_h, unit.z() * radius);
            // Normal of the ellipsoid.
            QVector3D n(unit.x() / radius, unit.y() / std::max(half_h, 1e-6f), unit.z() / radius);
            m.add_vertex(p, n.normalized(), QVector2D(u, v));
        }
    }
    const int row = segments + 1;
    for (int j = 0; j < lines - 1; ++j)
        for (int i = 0; i < segments; ++i) {
            const std::uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // A pole's row is a single point, so the triangle with two corners on it would have no
            // area and is left out.
            if (j > 0) m.add_triangle(a, c, b);
            if (j < lines - 2) m.add_triangle(b, c, d);
        }
    return m;
}

// `rings` counts the cuts between the two end circles, so 0 still gives one band. The side uses v
// from 0 to 0.5; both caps share one disc in the other half of the texture.
MeshData cylinder(float top_radius, float bottom_radius, float height, int segments, int rings, bool caps) {
    MeshData m;
    const float half_h = height / 2;
    // Tilts the side normals to match the wall: top 0, bottom 1 and height 2 give 0.5, pointing
    // slightly up. Equal radii give level normals.
    const float slope = (bottom_radius - top_radius) / std::max(height, 1e-6f);
    const int lines = rings + 1;
    for (int j = 0; j <= lines; ++j) {
        const float v = float(j) / float(lines);
        const float y = half_h - v * height;
        const float r = top_radius + (bottom_radius - top_radius) * v;
        for (int i = 0; i <= segments; ++i) {
            const float u = float(i) / float(segments);
            const float phi = u * 2 * PI;
            const float sx = std::sin(phi), cz = std::cos(phi);
            m.add_vertex({sx * r, y, cz * r}, QVector3D(sx, slope, cz).normalized(), QVector2D(u, v * 0.5f));
        }
    }
    const int row = segments + 1;
    for (int j = 0; j < lines; ++j)
        for (int i = 0; i < segments; ++i) {
            const std::uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            m.add_triangle(a, c, b);
            m.add_triangle(b, c, d);
        }
    if (caps) {
        for (int side = 0; side < 2; ++side) {
            const float y = side == 0 ? half_h : -half_h;
            const float r = side == 0 ? top_radius : bottom_radius;
            // A cone's tip has no area to close.
            if (r <= 0) continue;
            const QVector3D n(0, side == 0 ? 1.f : -1.f, 0);
            const std::uint32_t centre = m.add_vertex({0, y, 0}, n, QVector2D(0.5f, 0.75f));
            std::vector<std::uint32_t> rim;
            for (int i = 0; i <= segments; ++i) {
                const float phi = float(i) / float(segments) * 2 * PI;
                // The rim repeats the side's end positions because a cap needs its own flat normal
                // and UVs.
                rim.push_back(
                    m.add_vertex({std::sin(phi) * r, y, std::cos(phi) * r}, n,
                                 QVector2D(0.5f + 0.25f * std::sin(phi), 0.75f + 0.25f * std::cos(phi))));
            }
            for (int i = 0; i < segments; ++i) {
                // The bottom is seen from below, where the same rim order would run clockwise, so
                // two corners swap.
                if (side == 0)
                    m.add_triangle(centre, rim[i], rim[i + 1]);
                else
                    m.add_triangle(centre, rim[i + 1], rim[i]);
            }
        }
    }
    return m;
}

// The radii reach to the hole's edge and to the outer edge: inner 1 and outer 3 put a tube of
// radius 1 around a circle of radius 2.
MeshData torus(float inner_radius, float outer_radius, int rings, int ring_segments) {
    MeshData m;
    const float major = (inner_radius + outer_radius) / 2;
    const float minor = (outer_radius - inner_radius) / 2;
    for (int i = 0; i <= rings; ++i) {
        const float u = float(i) / float(rings);
        const float a = u * 2 * PI;
        const QVector3D dir(std::sin(a), 0, std::cos(a));
        for (int j = 0; j <= ring_segments; ++j) {
            const float v = float(j) / float(ring_segments);
            const float b = v * 2 * PI;
            const QVector3D n = dir * std::cos(b) + QVector3D(0, std::sin(b), 0);
            m.add_vertex(dir * major + n * minor, n, QVector2D(u, v));
        }
    }
    const int row = ring_segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < ring_segments; ++j) {
            // `b` is the next point around the tube, `c` the same point on the next ring; the
            // duplicated end row and column spare any wrap-around.
            const std::uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            m.add_triangle(a, c, b);
            m.add_triangle(b, c, d);
        }
    return m;
}

// Lies flat in XZ around the origin, facing +Y, with v growing towards +Z.
MeshData plane(float size_x, float size_z) {
    MeshData m;
    const float hx = size_x / 2, hz = size_z / 2;
    const QVector3D n(0, 1, 0);
    auto a = m.add_vertex({-hx, 0, -hz}, n, {0, 0});
    auto b = m.add_vertex({hx, 0, -hz}, n, {1, 0});
    auto c = m.add_vertex({hx, 0, hz}, n, {1, 1});
    auto d = m.add_vertex({-hx, 0, hz}, n, {0, 1});
    m.add_triangle(a, c, b);
    m.add_triangle(a, d, c);
    return m;
}

// Stands upright in XY, facing +Z, with v = 0 along the top edge.
MeshData quad(float size_x, float size_y) {
    MeshData m;
    const float hx = size_x / 2, hy = size_y / 2;
    const QVector3D n(0, 0, 1);
    auto a = m.add_vertex({-hx, hy, 0}, n, {0, 0});
    auto b = m.add_vertex({hx, hy, 0}, n, {1, 0});
    auto c = m.add_vertex({hx, -hy, 0}, n, {1, 1});
    auto d = m.add_vertex({-hx, -hy, 0}, n, {0, 1});
    m.add_triangle(a, c, b);
    m.add_triangle(a, d, c);
    return m;
}

} // namespace shapes
} // namespace velkora::render
