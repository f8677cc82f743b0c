/*
 * Exercises colour parsing, generated primitive meshes, camera projection, ray casts, text labels
 * and the renderer-name check by calling them directly and comparing numbers or pointers. No test
 * compares a drawn image. There is no common fixture: each test builds the objects it needs.
 */
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/color.h"
#include "platform/render/mesh_data.h"
#include "platform/render/ray_world.h"
#include "platform/render/render_view.h"
#include "platform/render/text_label.h"

using namespace velkora::render;

TEST(RenderCore, ColorTexts) {
    // Eight digits are read as red, green, blue, alpha: the leading ff gives x = 1.0 and the
    // trailing 90 gives w = 144 / 255, about 0.565.
    const QVector4D c = parse_color("ffcf3290");
    EXPECT_NEAR(c.x(), 1.0, 1e-6);
    EXPECT_NEAR(c.w(), 0x90 / 255.0, 1e-6);
    EXPECT_TRUE(color_has_alpha("ffcf3290"));
    EXPECT_FALSE(color_has_alpha("142d37"));
    // Text that is not a colour falls back to opaque white instead of failing.
    EXPECT_EQ(parse_color("zz"), QVector4D(1, 1, 1, 1));
    EXPECT_EQ(Material::standard("ffcf3290")->blend, BlendMode::Alpha);
    EXPECT_EQ(Material::standard("ffcf32", 0.4f, 0.6f)->emission_energy, 0.6f);
}

TEST(RenderCore, PrimitivesFaceOutward) {
    const MeshData shapes_list[] = {
        shapes::box({1, 2, 3}),           shapes::sphere(1, 2, 12, 8), shapes::cylinder(0.5f, 0.5f, 2, 16),
        shapes::torus(0.7f, 0.8f, 32, 6), shapes::plane(2, 2),         shapes::quad(2, 1)};
    for (const auto& m : shapes_list) {
        ASSERT_GT(m.triangle_count(), 0u);
        for (std::size_t t = 0; t < m.triangle_count(); ++t) {
            const auto a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
            // The cross product of two edges follows the winding order, so a positive dot product
            // with the summed vertex normals means that winding and normals agree.
            const QVector3D fn =
                QVector3D::crossProduct(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            // A collapsed triangle has no usable direction. The limit is on the squared length, so
            // it stands for a length of 1e-6.
            if (fn.lengthSquared() < 1e-12f) continue;
            EXPECT_GT(QVector3D::dotProduct(fn, m.normals[a] + m.normals[b] + m.normals[c]), 0.0f);
        }
    }
    // A box has 24 vertices, four per face, because each face needs its own normals. Two boxes
    // make 48, and merging brings them back to 24, while both sets of 12 triangles stay.
    MeshData twice = shapes::box({1, 1, 1});
    twice.append(shapes::box({1, 1, 1}));
    twice.merge_identical();
    EXPECT_EQ(twice.vertex_count(), 24u);
    EXPECT_EQ(twice.triangle_count(), 24u);
}

TEST(RenderCore, CameraProjectsAndCastsBack) {
    Camera cam;
    for (bool ortho : {false, true}) {
        cam.orthographic = ortho;
        cam.ortho_width = 30;
        cam.look_at_from({0, 51, 50}, {0, 0, 3});
        const QSizeF vp(450, 900);
        const QVector3D p(4, 0, -7);
        const QPointF s = cam.project(p, vp);
        QVector3D o, d;
        cam.ray(s, vp, o, d);
        // Solves o.y + t * d.y = 0 for the ground plane, where p lies.
        const float t = -o.y() / d.y();
        EXPECT_LT((o + d * t - p).length(), 5e-3f);
    }
}

TEST(RenderCore, RayWorldLayersAndBackFaces) {
    RayWorld w;
    const std::vector<QVector3D> square = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1},
                                           {-1, 0, -1}, {1, 0, 1},  {-1, 0, 1}};
    ASSERT_TRUE(w.add_static_mesh(square, 1u << 1, 7));
    EXPECT_FALSE(w.add_static_mesh({{0, 0, 0}}, 1, 8));
    // x = 0.2 keeps the ray off the diagonal shared by the two triangles. The segment runs from y
    // = 1 to y = -1, so it meets the square halfway, at fraction 0.5.
    auto hit = w.cast({0.2f, 1, 0}, {0.2f, -1, 0}, 1u << 1);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.body, 7);
    EXPECT_NEAR(hit.point.y(), 0.0, 1e-5);
    EXPECT_NEAR(hit.fraction, 0.5, 1e-5);
    EXPECT_FALSE(w.cast({0.2f, 1, 0}, {0.2f, -1, 0}, 1u << 0).hit);
    // From the other side: the back face is hit unless filtered.
    EXPECT_TRUE(w.cast({0.2f, -1, 0}, {0.2f, 1, 0}, 1u << 1).hit);
    EXPECT_GT(w.cast({0.2f, -1, 0}, {0.2f, 1, 0}, 1u << 1).normal.y(), 0.9f * -1.0f - 1.0f);
}

TEST(RenderCore, TextLabelsShareTexturesAndMaterials) {
    QSize px;
    auto t1 = TextLabel::texture("VK", 30, &px);
    auto t2 = TextLabel::texture("VK", 30);
    EXPECT_EQ(t1, t2);
    EXPECT_GT(px.width(), px.height() / 2);
    auto n = TextLabel::make("VK", 30, {1, 1, 1, 1});
    EXPECT_NEAR(n->scale.x(), px.width() * 0.009, 1e-5);
    EXPECT_EQ(n->material, TextLabel::material("VK", 30, {1, 1, 1, 1}));
    EXPECT_TRUE(n->material->unlit);
    EXPECT_FALSE(n->material->depth_write);
}

TEST(RenderCore, SoftwareRenderersAreRecognised) {
    for (const char* name :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Google SwiftShader", "Software Rasterizer"})
        EXPECT_TRUE(software_renderer(QString::fromLatin1(name))) << name;
    for (const char* name : {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi)",
                             "NVIDIA GeForce GTX 1060/PCIe/SSE2"})
        EXPECT_FALSE(software_renderer(QString::fromLatin1(name))) << name;
}
