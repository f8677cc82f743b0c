#pragma once
// Triangle lists built in code: positions, normals, colours, two UV sets, indices.
#include <cstdint>
#include <vector>

#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

namespace velkora::render {

struct MeshData {
    std::vector<QVector3D> positions;
    std::vector<QVector3D> normals;
    std::vector<QVector4D> colors; // empty: white
    std::vector<QVector2D> uvs;    // empty: zero
    std::vector<QVector2D> uv2s;   // empty: zero
    // Skinning: four joint indices (as floats) and their weights per vertex; empty: not skinned.
    std::vector<QVector4D> joints;
    std::vector<QVector4D> weights;
    std::vector<std::uint32_t> indices;

    std::size_t vertex_count() const { return positions.size(); }
    std::size_t triangle_count() const { return indices.size() / 3; }
    // Appends one vertex and returns its index; missing optional arrays are filled as needed.
    std::uint32_t add_vertex(const QVector3D& p, const QVector3D& n, const QVector2D& uv = {},
                             const QVector4D& color = {1, 1, 1, 1});
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Appends another mesh (its indices shifted).
    void append(const MeshData& other);
    // Merges vertices whose every attribute is identical (skinned meshes are left as they are).
    void merge_identical();
    // Flat triangles world-space, three points per triangle (collision shapes).
    std::vector<QVector3D> triangle_soup() const;
    void bounds(QVector3D& lo, QVector3D& hi) const;
};

// Primitive shapes with the usual engine conventions (centred, y up; sphere and cylinder UV v = 0 at the
// top).
namespace shapes {
MeshData box(const QVector3D& size);
MeshData sphere(float radius, float height, int segments, int rings);
MeshData cylinder(float top_radius, float bottom_radius, float height, int segments, int rings = 1,
                  bool caps = true);
MeshData torus(float inner_radius, float outer_radius, int rings, int ring_segments);
// A flat plane in xz facing +y, UV (0, 0) at (-x, -z).
MeshData plane(float size_x, float size_z);
// A quad in xy facing +z, UV (0, 0) at the top left.
MeshData quad(float size_x, float size_y);
} // namespace shapes

} // namespace velkora::render
