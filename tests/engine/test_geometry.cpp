// Obstacle shapes, footprints, player cylinders and the ball grid, against hand-worked cases.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/obstacle_index.h"

using namespace velkora;

namespace {
Obstacle make(const std::string& type, double x, double y, double w, double d, double h, double angle = 0) {
    Obstacle m;
    m.type = type;
    m.x = x;
    m.y = y;
    m.w = w;
    m.d = d;
    m.h = h;
    m.angle = angle;
    m.refresh();
    return m;
}
} // namespace

TEST(Geometry, BoxHitsRotatedAndFromInside) {
    const Obstacle box = make("box", 10, 10, 4, 1, 1);
    // Along x at 0.5 m: enters at u = -2, i.e. x = 8, a quarter of the way from 6 to 14.
    EXPECT_NEAR(Geo::bunker_hit({6, 0.5, 10}, {14, 0.5, 10}, box), 0.25, 1e-9);
    // Along y up to y = 9 misses the flat box, and hits it at y = 8 once turned by 90 degrees.
    EXPECT_LT(Geo::bunker_hit({10, 0.5, 5}, {10, 0.5, 9}, box), 0);
    const Obstacle turned = make("box", 10, 10, 4, 1, 1, 90);
    EXPECT_NEAR(Geo::bunker_hit({10, 0.5, 5}, {10, 0.5, 9}, turned), 0.75, 1e-9);
    EXPECT_LT(Geo::bunker_hit({11.5, 0.5, 5}, {11.5, 0.5, 15}, turned), 0);
    EXPECT_EQ(Geo::bunker_hit({10, 0.5, 10}, {20, 0.5, 10}, box), 0.0);
    // Over the top.
    EXPECT_LT(Geo::bunker_hit({6, 1.2, 10}, {14, 1.2, 10}, box), 0);
}

TEST(Geometry, SnakeRoundedTopIsGrazedNotHit) {
    // A beam 1 m wide and 0.8 m high: its section is a half-ellipse-like rounded top.
    const Obstacle snake = make("snake", 10, 10, 1.0, 6.0, 0.8);
    // Through the middle at half height: hit.
    EXPECT_GE(Geo::bunker_hit({8, 0.4, 10}, {12, 0.4, 10}, snake), 0);
    // Across the bounding box near the top corner, outside the rounded section: miss.
    EXPECT_LT(Geo::bunker_hit({9.52, 0.78, 8}, {9.52, 0.78, 12}, snake), 0);
    // Beyond the rounded end along the axis, within the bounding box corner.
    EXPECT_LT(Geo::bunker_hit({10.45, 0.05, 6.8}, {10.45, 0.05, 7.05}, snake), 0);
    EXPECT_TRUE(Geo::ground_inside({10, 12.9}, snake));
    EXPECT_FALSE(Geo::ground_inside({10.45, 7.05}, snake));
}

TEST(Geometry, DoritoRisesAndFallsAlongItsAxis) {
    const double w = 2, d = 2, h = 1.2;
    const Obstacle dorito = make("dorito", 10, 10, w, d, h);
    // From the point's side (v = -d/2) at h/2: enters at v = -d/4.
    const double t = Geo::bunker_hit({10, h / 2, 10 - 2}, {10, h / 2, 10 + 2}, dorito);
    EXPECT_NEAR(10 - 2 + 4 * t, 10 - d / 4, 1e-9);
    // Across the axis at v = 0.3 d, at h/2: misses.
    EXPECT_LT(Geo::bunker_hit({7, h / 2, 10 + 0.3 * d}, {13, h / 2, 10 + 0.3 * d}, dorito), 0);
    EXPECT_TRUE(Geo::ground_inside({10, 10.9}, dorito));
    EXPECT_FALSE(Geo::ground_inside({10.9, 9.2}, dorito));
}

TEST(Geometry, CrossArmsAndOpenCorner) {
    const Obstacle cross = make("cross", 10, 10, 3, 3, 1);
    EXPECT_GE(Geo::bunker_hit({6, 0.5, 10}, {14, 0.5, 10}, cross), 0);
    EXPECT_GE(Geo::bunker_hit({10, 0.5, 6}, {10, 0.5, 14}, cross), 0);
    // Through the corner between the arms (u, v = 1.2): misses.
    EXPECT_LT(Geo::bunker_hit({11.2, 0.5, 10.8}, {10.8, 0.5, 11.2}, cross), 0);
    EXPECT_FALSE(Geo::ground_inside({11.2, 11.2}, cross));
    EXPECT_TRUE(Geo::ground_inside({11.2, 10.1}, cross));
}

TEST(Geometry, CylinderCakeTempleWing) {
    for (const char* type : {"cylindre", "cake"}) {
        const Obstacle c = make(type, 10, 10, 2, 2, 1.5);
        EXPECT_TRUE(Geo::ground_inside({11.1, 10}, c, 0.2)) << type;
        EXPECT_FALSE(Geo::ground_inside({11.1, 10}, c, 0.0)) << type;
        // The box corner is outside the prism.
        EXPECT_LT(Geo::bunker_hit({10.95, 0.5, 8}, {10.95, 0.5, 9.1}, c), 0) << type;
        EXPECT_GE(Geo::bunker_hit({8, 0.5, 10}, {12, 0.5, 10}, c), 0) << type;
    }
    // Temple: top 0.65 w wide; near the top, a line over its edge zone misses.
    const Obstacle temple = make("temple", 10, 10, 2, 2, 1.2);
    EXPECT_LT(Geo::bunker_hit({10.8, 1.15, 8}, {10.8, 1.15, 12}, temple), 0);
    EXPECT_GE(Geo::bunker_hit({10.2, 1.15, 8}, {10.2, 1.15, 12}, temple), 0);
    // Wing: high at u = -w/2, flat at u = +w/2.
    const Obstacle wing = make("wing", 10, 10, 2, 2, 1.5);
    EXPECT_GE(Geo::bunker_hit({9.2, 1.2, 8}, {9.2, 1.2, 12}, wing), 0);
    EXPECT_LT(Geo::bunker_hit({10.8, 1.2, 8}, {10.8, 1.2, 12}, wing), 0);
}

TEST(Geometry, FieldEdgeAndTouchingFootprints) {
    const Obstacle edge = make("box", 0.5, 20, 1, 4, 1);
    EXPECT_TRUE(Geo::ground_inside({0.0, 20}, edge));
    EXPECT_TRUE(Geo::ground_inside({1.0, 21.9}, edge));
    EXPECT_FALSE(Geo::ground_inside({1.01, 20}, edge));
    // Two boxes touching along x = 5: the shared edge belongs to both.
    const Obstacle a = make("box", 4, 10, 2, 2, 1), b = make("box", 6, 10, 2, 2, 1);
    EXPECT_TRUE(Geo::ground_inside({5, 10}, a));
    EXPECT_TRUE(Geo::ground_inside({5, 10}, b));
    EXPECT_NEAR(Geo::rect_gap({8, 10}, a), 3.0, 1e-12);
    EXPECT_EQ(Geo::rect_gap({4.5, 10.5}, a), 0.0);
}

TEST(Geometry, PersonCylinder) {
    const Vec2 at{5, 5};
    // A ball falling straight down on his head reaches 1.8 m at 20 % of its way down from 2.3 m.
    EXPECT_NEAR(Geo::person_hit({5, 2.3, 5}, {5, -0.2, 5}, at, 0.3, 1.8), 0.2, 1e-9);
    EXPECT_LT(Geo::person_hit({6, 2.3, 5}, {6, -0.2, 5}, at, 0.3, 1.8), 0);
    EXPECT_LT(Geo::person_hit({0, 0.04, 5}, {10, 0.04, 5}, at, 0.3, 1.8), 0);
    EXPECT_NEAR(Geo::person_hit({0, 1.0, 5}, {10, 1.0, 5}, at, 0.3, 1.8), 0.47, 1e-9);
    EXPECT_NEAR(Geo::sphere_hit({0, 0, 0}, {4, 0, 0}, {2, 0, 0}, 1), 0.25, 1e-12);
    EXPECT_EQ(Geo::sphere_hit({2, 0, 0}, {4, 0, 0}, {2, 0, 0}, 1), 0.0);
}

TEST(Geometry, BallGridCandidatesSortedAndUnique) {
    std::vector<Obstacle> mods = {make("box", 18, 20, 10, 1, 1), make("box", 2, 2, 1, 1, 1),
                                  make("box", 19, 21, 1, 1, 1)};
    ObstacleIndex index;
    index.ensure(mods);
    const auto one_cell = index.candidates({1.1, 1, 1.1}, {2.9, 1, 2.9});
    EXPECT_EQ(one_cell, std::vector<int>({1}));
    const auto across = index.candidates({12, 1, 20.5}, {24, 1, 20.5});
    EXPECT_EQ(across, std::vector<int>({0, 2}));
    const auto sig = index.signature;
    index.ensure(mods);
    EXPECT_EQ(sig, index.signature);
    mods[1].x = 30;
    mods[1].refresh();
    index.ensure(mods);
    EXPECT_NE(sig, index.signature);
    EXPECT_TRUE(index.candidates({1.1, 1, 1.1}, {2.9, 1, 2.9}).empty());
}
