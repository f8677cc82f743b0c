/*
 * Turns a slot number into a flat outline mark lying on the ground under a figure. The slot picks
 * a closed list of corner points, the points become a mesh of straight bands with round joints,
 * and a node joins that mesh to an unlit material. Meshes are shared through the render cache by
 * slot and width, while materials are kept per colour text in each Characters object.
 */
#include "view3d/characters.h"

#include <cmath>

#include "platform/render/color.h"
#include "view3d/player_marker.h"

namespace velkora {

using render::MeshData;

std::vector<QVector2D> Characters::outline(int slot) {
    switch (PlayerMarker::slot_of(slot)) {
    case 0: {
        std::vector<QVector2D> pts;
        // The points are 7.5° apart and the last is not a repeat of the first, because
        // `marker_mesh` closes the outline itself.
        for (int i = 0; i < 48; ++i) {
            const double a = 2 * M_PI * i / 48.0;
            pts.emplace_back(float(0.76 * std::cos(a)), float(0.76 * std::sin(a)));
        }
        return pts;
    }
    case 1:
        return {{0, -0.93f}, {0.83f, 0.66f}, {-0.83f, 0.66f}};
    case 2:
        return {{-0.68f, -0.68f}, {0.68f, -0.68f}, {0.68f, 0.68f}, {-0.68f, 0.68f}};
    case 3:
        return {{0, -0.92f}, {0.83f, 0}, {0, 0.92f}, {-0.83f, 0}};
    default:
        return {{-0.28f, -0.83f}, {0.28f, -0.83f}, {0.28f, -0.28f},  {0.83f, -0.28f},
                {0.83f, 0.28f},   {0.28f, 0.28f},  {0.28f, 0.83f},   {-0.28f, 0.83f},
                {-0.28f, 0.28f},  {-0.83f, 0.28f}, {-0.83f, -0.28f}, {-0.28f, -0.28f}};
    }
}

MeshData Characters::marker_mesh(int slot, float width) {
    MeshData m;
    const float line = width * 1.1f;
    const float half = line / 2;
    const QVector3D up(0, 1, 0);
    const auto pts = outline(slot);
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QVector2D a = pts[i], b = pts[(i + 1) % n];
        QVector2D dir = b - a;
        // A repeated corner gives an edge without direction, so it gets no band; the joints below
        // still cover the point.
        if (dir.lengthSquared() < 1e-12f) continue;
        dir.normalize();
        const QVector2D perp(-dir.y(), dir.x());
        const QVector2D p0 = a + perp * half, p1 = a - perp * half, p2 = b - perp * half,
                        p3 = b + perp * half;
        const auto i0 = m.add_vertex({p0.x(), 0, p0.y()}, up);
        const auto i1 = m.add_vertex({p1.x(), 0, p1.y()}, up);
        const auto i2 = m.add_vertex({p2.x(), 0, p2.y()}, up);
        const auto i3 = m.add_vertex({p3.x(), 0, p3.y()}, up);
        m.add_triangle(i0, i1, i2);
        m.add_triangle(i0, i2, i3);
    }
    // Bands end square at each corner and would leave a wedge open on the outer side. A disc of
    // half the line width, 0.02475 for width 0.045, fills it. The loop runs to k = 8 so that the
    // last of the eight triangles returns to the starting angle.
    for (const auto& p : pts) {
        const auto centre = m.add_vertex({p.x(), 0, p.y()}, up);
        std::uint32_t prev = 0;
        for (int k = 0; k <= 8; ++k) {
            const double a = 2 * M_PI * k / 8.0;
            const auto idx =
                m.add_vertex({p.x() + half * float(std::cos(a)), 0, p.y() + half * float(std::sin(a))}, up);
            if (k > 0) m.add_triangle(centre, prev, idx);
            prev = idx;
        }
    }
    // Every normal points up, so sharing coincident vertices cannot change the shading.
    m.merge_identical();
    return m;
}

// The returned material is shared: changing it recolours every mark this object made with the same
// text. The key is the text itself, so two spellings of one colour give two materials.
std::shared_ptr<render::Material> Characters::marker_material(const std::string& color) {
    auto it = materials_.find(color);
    if (it != materials_.end()) return it->second;
    auto mat = std::make_shared<render::Material>();
    mat->albedo = render::parse_color(color);
    mat->unlit = true;
    mat->double_sided = true;
    materials_.emplace(color, mat);
    return mat;
}

render::Node* Characters::ground_marker(render::Node* parent, int slot, float width,
                                        const std::string& color) {
    const int s = PlayerMarker::slot_of(slot);
    auto* node = parent->add_new<render::Node>("ground_marker");
    // The key must name everything the mesh depends on. With five slots, ids 2 and 7 both give
    // "ground-marker:2:0.045000" and share one mesh; to_string keeps six decimals, so widths that
    // differ by less would share too.
    node->mesh = render::Mesh::cached("ground-marker:" + std::to_string(s) + ":" + std::to_string(width),
                                      [&] { return marker_mesh(s, width); });
    node->material = marker_material(color);
    node->cast_shadow = false;
    // Higher than the blob shadow's 0.018, so the mark lies above it.
    node->position = QVector3D(0, 0.045f, 0);
    return node;
}

} // namespace velkora
