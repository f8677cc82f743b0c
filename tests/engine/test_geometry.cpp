// Obstacle shapes, footprints, player cylinders and the ball grid, against hand-worked cases.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/rng.h"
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

namespace {
// The plain definition: the ground trace clipped against the turned bounding box, heights apart.
bool trace_meets_box(Vec3 a, Vec3 b, const Obstacle& m) {
    if ((a.y > m.h && b.y > m.h) || (a.y < 0.0 && b.y < 0.0)) return false;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-(b.x - a.x), b.x - a.x, -(b.z - a.z), b.z - a.z};
    const double q[4] = {a.x - (m.x - m.half_x), (m.x + m.half_x) - a.x, a.z - (m.y - m.half_y),
                         (m.y + m.half_y) - a.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    return true;
}
} // namespace

TEST(Geometry, MayTouchAgreesWithTheClipOfTheBoundingBox) {
    const Obstacle boxes[] = {make("box", 10, 10, 4, 1, 1), make("box", 10, 10, 4, 1, 1, 30),
                              make("snake", 20, 15, 1, 6, 0.8, 90), make("dorito", 5, 30, 2, 2, 1.2, 45)};
    // Grazing the corner, along a face, a single point on the edge, and ends just short of the box.
    const Obstacle& flat = boxes[0];
    const Vec3 cases[][2] = {{{7, 0.5, 12}, {13, 0.5, 9}},      {{12, 0.5, 7}, {12, 0.5, 13}},
                             {{8, 0.5, 9.5}, {12, 0.5, 9.5}},  {{12, 0.5, 10.5}, {12, 0.5, 10.5}},
                             {{5, 0.5, 10}, {7.99, 0.5, 10}},  {{13, 0.5, 13}, {10, 0.5, 10.5}},
                             {{5, 0.5, 8.5}, {15, 0.5, 11.5}}, {{10, 0.5, 10}, {10, 0.5, 10}}};
    for (const auto& c : cases)
        EXPECT_EQ(Geo::may_touch(c[0], c[1], flat), trace_meets_box(c[0], c[1], flat))
            << c[0].x << "," << c[0].z << " -> " << c[1].x << "," << c[1].z;
    Rng rng(7);
    int touching = 0, missing = 0;
    for (int i = 0; i < 20000; ++i) {
        const Obstacle& m = boxes[i % 4];
        Vec3 a{m.x + rng.uniform(-6, 6), rng.uniform(-0.5, 1.5), m.y + rng.uniform(-6, 6)};
        // Some segments short, some axis-aligned.
        Vec3 b{a.x + rng.uniform(-8, 8), rng.uniform(-0.5, 1.5), a.z + rng.uniform(-8, 8)};
        if (i % 7 == 0) b.x = a.x;
        if (i % 11 == 0) b.z = a.z;
        if (i % 13 == 0) b = {a.x + 1e-9, a.y, a.z - 1e-9};
        if (i % 3 == 0) {
            // Through a corner of the box, moved off it by up to 5 cm either way.
            const double cx = m.x + (i % 2 ? m.half_x : -m.half_x), cz = m.y + (i % 5 < 2 ? m.half_y : -m.half_y);
            const double angle = rng.uniform(0, 6.3), off = rng.uniform(-0.05, 0.05);
            const Vec3 through{cx - std::sin(angle) * off, a.y, cz + std::cos(angle) * off};
            const double back = rng.uniform(-3, 0.5), ahead = rng.uniform(-0.5, 3);
            a = {through.x + std::cos(angle) * back, a.y, through.z + std::sin(angle) * back};
            b = {through.x + std::cos(angle) * ahead, b.y, through.z + std::sin(angle) * ahead};
        }
        const bool plain = trace_meets_box(a, b, m);
        ASSERT_EQ(Geo::may_touch(a, b, m), plain) << i;
        (plain ? touching : missing) += 1;
    }
    EXPECT_GT(touching, 2000);
    EXPECT_GT(missing, 2000);
}
