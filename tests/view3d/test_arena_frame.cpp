/*
 * Checks how layout coordinates, 36 across and 45 deep, map to the arena's centred ones and back.
 * Most cases pass modules through framed(), which runs frame_layout() alone, without a full setup.
 * The strips outside the obstacles are drawn at half width, so the mapping across has up to three
 * straight pieces.
 */
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "view3d/arena.h"

using namespace velkora;

namespace {
std::unique_ptr<Arena> framed(const json& modules) {
    auto a = std::make_unique<Arena>();
    a->field_layout = {{"modules", modules}};
    a->frame_layout();
    return a;
}
void expect_near(const QVector3D& a, const QVector3D& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}
} // namespace

TEST(ArenaFrame, LayoutWithoutObstaclesFramesTheFullWidth) {
    auto pa = framed(json::array());
    Arena& a = *pa;
    EXPECT_DOUBLE_EQ(a.outside_left, 0);
    EXPECT_DOUBLE_EQ(a.outside_right, 36);
    EXPECT_DOUBLE_EQ(a.field_width, 36);
    expect_near(a.world(0, 0), {-18, 0, -22.5f});
    // Never set up: the same identity framing, so a preview bunker at (18, 22.5) sits at the origin.
    Arena bare;
    // frame_layout() has not run here, so this rests on the default values of Arena.
    expect_near(bare.world(18, 22.5), {0, 0, 0});
}

TEST(ArenaFrame, OuterStripsAreHalved) {
    // Obstacles spanning x 5..31 (a rotated one included: its across extent uses w and d).
    auto pa =
        framed(json::array({test::obstacle("box", 6, 10, 2, 1, 1), test::obstacle("box", 30, 30, 1, 2, 1, 90),
                            test::obstacle("snake", 18, 22, 1, 4, 0.8)}));
    Arena& a = *pa;
    EXPECT_NEAR(a.outside_left, 5, 1e-9);
    EXPECT_NEAR(a.outside_right, 31, 1e-9);
    // 36 less half of both strips: 36 - (5 + 5) / 2 = 31, which puts the edges at ±15.5.
    EXPECT_NEAR(a.field_width, 31, 1e-9);
    EXPECT_NEAR(a.world(0, 0).x(), -15.5f, 1e-5);
    // The strip of 5 takes up 2.5: -15.5 + 2.5 = -13.
    EXPECT_NEAR(a.world(5, 0).x(), -13.0f, 1e-5);
    EXPECT_NEAR(a.world(36, 45).x(), 15.5f, 1e-5);
    EXPECT_NEAR(a.world(36, 45).z(), 22.5f, 1e-5);

    auto pleft =
        framed(json::array({test::obstacle("box", 4, 10, 2, 1, 1), test::obstacle("box", 12, 30, 2, 1, 1)}));
    Arena& left = *pleft;
    // The rightmost obstacle ends at 13, yet the bound stays at the centre line, 18.
    EXPECT_DOUBLE_EQ(left.outside_right, 18);
    EXPECT_NEAR(left.outside_left, 3, 1e-9);
}

TEST(ArenaFrame, LayoutPointInvertsWorldEverywhere) {
    auto pa =
        framed(json::array({test::obstacle("box", 6, 10, 2, 1, 1), test::obstacle("box", 30, 30, 2, 1, 1)}));
    Arena& a = *pa;
    for (double x = 0; x <= 36; x += 0.75)
        for (double y = 0; y <= 45; y += 4.5) {
            const QVector3D back = a.layout_point(a.world(x, y, 1.3));
            EXPECT_NEAR(back.x(), x, 1e-4);
            EXPECT_NEAR(back.y(), 1.3, 1e-6);
            EXPECT_NEAR(back.z(), y, 1e-4);
            // The straight ray mapping agrees only inside the central band.
            const QVector3D ray = a.layout_ray_point(a.world(x, y, 1.3));
            // The nearest samples outside, 4.5 and 31.5, are off by 0.25; a finer step closer to
            // the bounds could fall under 0.1.
            if (x >= a.outside_left && x <= a.outside_right)
                EXPECT_NEAR(ray.x(), x, 1e-4);
            else
                EXPECT_GT(std::abs(ray.x() - x), 0.1);
        }
}
