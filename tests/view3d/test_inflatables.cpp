/*
 * Checks the inflatable obstacles from their plain numbers up to the finished nodes. Settings and
 * outlines are compared with fixed values, then the meshes built for the same types are tested for
 * winding, height and unit normals. Two shapes with special ends, the short snake and the dorito,
 * get tests of their own. The last test goes through an Inflatables object, whose caches hand the
 * same mesh and material to obstacles of equal type and size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view3d/inflatables.h"

using namespace velkora;
using nlohmann::json;

TEST(Inflatables, TypeSettingsAndSnakeRings) {
    // A snake's seam count follows the second argument: 6.0 gives 4 and 2.0 gives 2.
    EXPECT_EQ(Inflatables::settings("snake", 6.0).seam_repeat, 4);
    EXPECT_EQ(Inflatables::settings("snake", 2.0).seam_repeat, 2);
    EXPECT_EQ(Inflatables::settings("snake", 6.0).tube, 1);
    EXPECT_EQ(Inflatables::settings("cylindre", 1).seam_repeat, 6);
    EXPECT_FLOAT_EQ(Inflatables::settings("cake", 1).cap_start, 0.86f);
    // The panel setting has more than two values: 1 for a box, 2 for a wing and 0 for none, so it
    // can't be treated as a yes or no.
    EXPECT_EQ(Inflatables::settings("box", 1).angular_panel, 1);
    EXPECT_EQ(Inflatables::settings("wing", 1).angular_panel, 2);
    // A base of type start: a box without panels, red up to 95 % of its height.
    const auto start = Inflatables::settings("start", 1);
    EXPECT_EQ(start.angular_panel, 0);
    EXPECT_FLOAT_EQ(start.cap_start, 0.95f);
}

TEST(Inflatables, OutlinesHaveTheirPointCounts) {
    EXPECT_EQ(Inflatables::outline(2, 1, "box").size(), 48u);
    EXPECT_EQ(Inflatables::outline(2, 1, "cylindre").size(), 48u);
    EXPECT_EQ(Inflatables::outline(1.6, 1.4, "dorito").size(), 24u);
    EXPECT_EQ(Inflatables::outline(1.6, 1.6, "cross").size(), 48u);
    // The ellipse passes through its half axes; the dorito's apex points to −z.
    const auto e = Inflatables::outline(2, 1, "cake");
    // The points start on the +x axis, at half the width of 2. Of 48 points, number 12 is a
    // quarter turn on, at half the depth of 1.
    EXPECT_NEAR(e[0].x(), 1.0, 1e-6);
    EXPECT_NEAR(e[12].y(), 0.5, 1e-6);
    float min_z = 0;
    for (const auto& p : Inflatables::outline(1.6, 1.4, "dorito"))
        min_z = std::min(min_z, p.y());
    // Half the depth of 1.4 is 0.7, so the tip may fall up to 0.1 short.
    EXPECT_LT(min_z, -0.6f);
}

TEST(Inflatables, MeshesCloseWithOutwardNormals) {
    for (const char* type :
         {"box", "temple", "dorito", "cylindre", "cake", "snake", "cross", "wing", "start"}) {
        // The snake gets a long depth here, because a short one becomes an ellipsoid and is tested
        // separately.
        const double d = std::string(type) == "snake" ? 4.0 : 1.4;
        const auto m = Inflatables::mesh_data(1.6, d, 1.2, type);
        ASSERT_GT(m.triangle_count(), 100u) << type;
        int against = 0;
        // The cross product gives the side a triangle faces by its winding. If it points against
        // the sum of the three vertex normals, the triangle is turned inwards. One without area
        // gives 0 and isn't counted.
        for (std::size_t t = 0; t < m.triangle_count(); ++t) {
            const auto a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
            const QVector3D fn =
                QVector3D::crossProduct(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            if (QVector3D::dotProduct(fn, m.normals[a] + m.normals[b] + m.normals[c]) < 0) ++against;
        }
        // Winding follows the normals (a few sliver triangles at the dorito apex aside).
        EXPECT_LE(against, 4) << type;
        QVector3D lo, hi;
        m.bounds(lo, hi);
        // The obstacle stands exactly on the ground and ends exactly at its height, so rounding
        // the shape must not push it past either.
        EXPECT_NEAR(lo.y(), 0.0, 1e-5) << type;
        EXPECT_NEAR(hi.y(), 1.2, 1e-5) << type;
        for (const auto& n : m.normals)
            EXPECT_NEAR(n.length(), 1.0, 1e-3) << type;
    }
}

TEST(Inflatables, ShortSnakeIsAClosedEllipsoid) {
    const double w = 1.0, d = 1.0, h = 0.8;
    const auto m = Inflatables::mesh_data(w, d, h, "snake");
    for (const auto& p : m.positions) {
        // Each coordinate is divided by its half size, which turns the ellipsoid into a unit
        // sphere. Height is shifted first, as the base is at 0: the top at 0.8 gives (0.8 - 0.4) /
        // 0.4 = 1.
        const double x = p.x() / (w / 2), y = (p.y() - h / 2) / (h / 2), z = p.z() / (d / 2);
        const double r = x * x + y * y + z * z;
        // Points on the surface; the two cap centres sit on the axis.
        EXPECT_TRUE(std::abs(r - 1.0) < 0.02 || (std::abs(x) < 1e-6 && std::abs(y) < 1e-6)) << r;
    }
}

TEST(Inflatables, DoritoApexStaysATinyTriangle) {
    const auto m = Inflatables::mesh_data(1.6, 1.4, 1.4, "dorito");
    // The widest x among the vertices at full height. Above 0 the tip has not collapsed into a
    // single point, and below 0.01 it still looks like one.
    float top_spread = 0;
    for (const auto& p : m.positions)
        if (std::abs(p.y() - 1.4f) < 1e-5f) top_spread = std::max(top_spread, std::abs(p.x()));
    EXPECT_GT(top_spread, 0.0f);
    EXPECT_LT(top_spread, 0.01f);
    for (const auto& n : m.normals)
        EXPECT_FALSE(std::isnan(n.x()) || std::isnan(n.y()) || std::isnan(n.z()));
}

TEST(Inflatables, CachesSharePerSize) {
    Inflatables b;
    // Declared after the builder, so the nodes it owns are destroyed first.
    render::Node parent;
    const json box = {{"type", "box"}, {"w", 1.8}, {"d", 1.0}, {"h", 1.2}};
    json taller = box;
    taller["h"] = 1.5;
    auto* n1 = b.build(&parent, box);
    auto* n2 = b.build(&parent, box);
    auto* n3 = b.build(&parent, taller);
    EXPECT_EQ(n1->mesh, n2->mesh);
    EXPECT_EQ(n1->material, n2->material);
    EXPECT_NE(n1->mesh, n3->mesh);
    // Height is part of the material's key as well as the mesh's, so the taller box can't share
    // either.
    EXPECT_NE(n1->material, n3->material);
    EXPECT_EQ(b.material("box", 1.2, 1.0), b.material("box", 1.2, 1.0));
    EXPECT_NE(b.material("box", 1.2, 1.0), b.material("box", 1.5, 1.0));
    // The parameters are read as floats, including the panel setting, which is a whole number in
    // the settings.
    EXPECT_FLOAT_EQ(n1->material->template get<float>("obstacle_width"), 1.8f);
    EXPECT_FLOAT_EQ(n1->material->template get<float>("angular_panel"), 1.0f);
    EXPECT_TRUE(n1->material->double_sided);
    EXPECT_FLOAT_EQ(n1->material->clearcoat, 0.24f);
}
