// Stance clearance: the push off each bunker type, the frame's work (airborne, nothing near, the
// eased release, the root left in place) and the real figure kneeling beside every type.
#include <gtest/gtest.h>

#include <cmath>

#include "view3d/athlete.h"
#include "view3d/figure_root.h"
#include "view3d/stance_clearance.h"

using namespace velkora;
using Sphere = StanceClearance::Sphere;
using Spheres = StanceClearance::Spheres;

namespace {

constexpr double DT = 1.0 / 60.0;

Obstacle make(const std::string& type, double x, double y, double w, double d, double h, double angle,
              const std::string& id = "o") {
    Obstacle o;
    o.id = id;
    o.type = type;
    o.x = x;
    o.y = y;
    o.w = w;
    o.d = d;
    o.h = h;
    o.angle = angle;
    o.refresh();
    return o;
}

// A scene written in the first obstacle's frame: the player's place and the spheres in local
// coordinates (x, height, y), turned with the obstacle.
struct Scene {
    std::vector<Obstacle> obstacles;
    Vec2 origin;
    Spheres spheres;
    Scene(std::vector<Obstacle> o, Vec2 local_origin) : obstacles(std::move(o)) {
        origin = obstacles[0].world(local_origin);
    }
    void sphere(double lx, double height, double ly, double r) {
        const Vec2 g = obstacles[0].world({lx, ly}) - origin;
        spheres.add({g.x, height, g.y, r});
    }
    Vec2 solve() const { return StanceClearance::solve(origin, spheres, obstacles); }
    // The shift written back in the first obstacle's frame.
    Vec2 local_shift() const {
        const Vec2 s = solve();
        const Obstacle& o = obstacles[0];
        return {s.x * o.cos_a + s.y * o.sin_a, -s.x * o.sin_a + s.y * o.cos_a};
    }
};

} // namespace

TEST(StanceClearance, SolveByTypeAtTwoAngles) {
    for (double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        const auto box = make("box", 10, 10, 2, 1, 1.2, angle);
        {
            // Deepest sphere 0.01 m into the side facing the player: 0.035 m out along it.
            Scene s({box}, {0.2, -0.8});
            s.sphere(0, 0.5, -0.59, 0.1);
            s.sphere(0.3, 0.5, -0.65, 0.1);
            const Vec2 out = s.local_shift();
            EXPECT_NEAR(out.x, 0, 1e-9);
            EXPECT_NEAR(out.y, -0.035, 1e-9);
        }
        {
            // Over the top (plus 0.015 m): no push; just under it, a push.
            Scene over({box}, {0, -0.8});
            over.sphere(0, 1.2 + 0.015 + 0.1, -0.3, 0.1);
            EXPECT_EQ(over.solve().length(), 0.0);
            Scene under({box}, {0, -0.8});
            under.sphere(0, 1.2 + 0.01 + 0.1, -0.3, 0.1);
            EXPECT_GT(under.solve().length(), 0.2);
        }
        {
            // A hand past the corner, off the footprint, does not push a body that is clear.
            Scene s({box}, {0, 0.7 + 0.15});
            s.sphere(0, 0.9, 0.7 + 0.15, 0.15);
            s.sphere(1.3, 0.9, 0.2, 0.075);
            EXPECT_EQ(s.solve().length(), 0.0);
        }
        {
            // On a snake's axis: to +x when local x ≥ 0, else to −x, clear by 0.025 m.
            const auto snake = make("snake", 10, 10, 0.6, 3, 0.7, angle);
            for (double lx : {0.0, 0.05, -0.05}) {
                Scene s({snake}, {lx, 0.2});
                s.sphere(lx, 0.3, 0.2, 0.1);
                const Vec2 out = s.local_shift();
                const double side = lx >= 0 ? 1 : -1;
                EXPECT_NEAR(out.x, side * (0.425 - std::fabs(lx)), 1e-9) << lx;
                EXPECT_NEAR(out.y, 0, 1e-9);
            }
            // Off the axis: the halving search moves it along the normal to the capsule's edge.
            Scene s({snake}, {0.3, 1.9});
            s.sphere(0.1, 0.3, 1.6, 0.1);
            const Vec2 out = s.local_shift();
            const Vec2 moved = Vec2{0.1, 1.6} + out;
            const double gap = (moved - Vec2{0, 1.2}).length() - 0.3 - 0.1;
            EXPECT_GE(gap, 0.025 - 1e-9);
            EXPECT_LT(gap, 0.035);
        }
        {
            // A dorito narrows with height: a high sphere gets less push than a low one.
            const auto dorito = make("dorito", 10, 10, 2, 1.5, 1.2, angle);
            Scene low({dorito}, {0, 1.2});
            low.sphere(0, 0.2, 0.4, 0.1);
            Scene high({dorito}, {0, 1.2});
            high.sphere(0, 0.8, 0.4, 0.1);
            const double pl = low.local_shift().y, ph = high.local_shift().y;
            EXPECT_NEAR(pl, 0.75 * (1 - 0.1 / 1.2) + 0.125 - 0.4, 1e-9);
            EXPECT_NEAR(ph, 0.75 * (1 - 0.7 / 1.2) + 0.125 - 0.4, 1e-9);
            EXPECT_LT(ph, pl);
        }
        {
            // Two close boxes: every sphere that overlapped ends at least 0.02 m out of both.
            const double c = std::cos(angle * M_PI / 180), sn = std::sin(angle * M_PI / 180);
            auto at = [&](double lx, double ly) { return Vec2{10 + lx * c - ly * sn, 10 + lx * sn + ly * c}; };
            const Vec2 b = at(2.1, 0.3);
            const auto second = make("box", b.x, b.y, 2, 1, 1.2, angle + 15, "p");
            Scene s({box, second}, {1.05, 0.9});
            const double spots[][3] = {{0.85, 0.45, 0.1}, {1.25, 0.75, 0.1}, {1.05, 0.6, 0.15}, {0.6, 0.5, 0.085}};
            for (auto& p : spots)
                s.sphere(p[0], 0.6, p[1], p[2]);
            const Vec2 shift = s.solve();
            int overlapped = 0;
            for (const Sphere& sp : s.spheres)
                for (const Obstacle& o : s.obstacles) {
                    const Vec2 g = s.origin + Vec2{sp.x, sp.z};
                    if (Geo::rect_gap(g, o) - sp.r >= 0) continue;
                    ++overlapped;
                    EXPECT_GE(Geo::rect_gap(g + shift, o) - sp.r, 0.02 - 1e-9);
                }
            EXPECT_GE(overlapped, 3);
        }
    }
}

namespace {

// A bare figure: root, body and cues over a small skeleton (no head, no hands).
struct Bare {
    render::Node stage;
    AthleteActor a;
    render::Skeleton* skeleton = nullptr;
    SimPlayer p;
    std::vector<Obstacle> obstacles;
    Bare() {
        a.root = stage.add_new<FigureRoot>("figure");
        a.body = a.root->add_new<render::Node>("body");
        a.shadow = a.root->add_new<render::Node>("shadow");
        a.ring = a.root->add_new<render::Node>("ring");
        skeleton = a.body->add_new<render::Skeleton>();
        render::BonePose rest;
        rest.position = {0, 1, 0};
        const int pelvis = skeleton->add_bone("pelvis", -1, rest);
        rest.position = {0, 0.3f, 0};
        skeleton->add_bone("spine_01", pelvis, rest);
        a.skeleton = skeleton;
        StanceClearance::prepare(a, skeleton);
        p.standing = p.height = 1.8;
    }
    void frame(double dt = DT) {
        a.root->position = QVector3D(float(p.pos.x), float(p.lift), float(p.pos.y));
        StanceClearance::fit(a, p, obstacles, dt);
    }
};

} // namespace

TEST(StanceClearance, FitAirborneFarAndReleasing) {
    Bare f;
    f.a.root->set_yaw(0.7f);
    f.obstacles = {make("box", 10, 10, 2, 1, 1.2, 0)};
    // Pelvis 0.05 m into the box's −y side.
    f.p.pos = {10, 10 - 0.5 - 0.15 + 0.05};
    f.frame();
    const double pushed = f.a.cover_shift.length();
    EXPECT_NEAR(f.a.cover_shift.y, -0.075, 1e-6);
    // The body and the cues move, in the root's frame; the root stays on the player's place.
    const QVector3D body_global = f.a.body->global_transform().map(QVector3D());
    EXPECT_NEAR(body_global.x(), 10, 1e-5);
    EXPECT_NEAR(body_global.z(), f.p.pos.y - 0.075, 1e-5);
    EXPECT_EQ(f.a.root->position, QVector3D(10, 0, float(f.p.pos.y)));
    EXPECT_EQ(f.a.ring->position, f.a.body->position);

    // Airborne: no shift at once, the nodes back on the root.
    for (auto air : {0, 1}) {
        f.p.jump_time = air ? 0.0 : 0.2;
        f.p.lift = air ? 0.03 : 0.0;
        f.frame();
        EXPECT_EQ(f.a.cover_shift.length(), 0.0);
        EXPECT_EQ(f.a.body->position.x(), 0.0f);
        EXPECT_EQ(f.a.shadow->position.z(), 0.0f);
        f.p.jump_time = f.p.lift = 0;
        f.frame();
        EXPECT_NEAR(f.a.cover_shift.length(), pushed, 1e-9);
    }

    // Walking off: the shift shrinks by dt · (speed + 2.5) a frame.
    f.p.speed = 1.5;
    f.p.pos.y -= 1.0;
    for (int i = 1; i <= 3; ++i) {
        f.frame();
        EXPECT_NEAR(f.a.cover_shift.length(), std::max(0.0, pushed - i * DT * 4.0), 1e-9) << i;
    }

    // Nothing in reach: the skeleton is not sampled.
    f.p.pos = {14, 4};
    for (int i = 0; i < 30; ++i)
        f.frame();
    const long before = StanceClearance::sampled;
    f.frame();
    EXPECT_EQ(StanceClearance::sampled, before);
    EXPECT_EQ(f.a.cover_shift.length(), 0.0);
}

TEST(StanceClearance, NearbyListIsKeptUntilTheFigureMoves) {
    Bare f;
    f.obstacles = {make("box", 10, 10, 2, 1, 1.2, 0)};
    f.p.pos = {10, 7.3}; // 1.6 + 0.35 reach misses the box, 3.2 + 0.35 does not
    f.frame();
    EXPECT_EQ(f.a.clearance_nearby_count, 0);
    f.p.height = 0.5; // lying: the longer reach
    f.frame();
    EXPECT_EQ(f.a.clearance_nearby_count, 1);
    f.p.height = 1.8;
    f.p.pos.y -= 0.2; // under 0.25 m of movement, and the reach is back: a new list
    f.frame();
    EXPECT_EQ(f.a.clearance_nearby_count, 0);
    f.obstacles.push_back(make("box", 10, 8.5, 1, 1, 1, 0)); // 0.9 m off
    f.frame(); // another obstacle list: made anew
    EXPECT_EQ(f.a.clearance_nearby_count, 1);
}

TEST(StanceClearance, KneelingFigureClearsEveryType) {
    render::Node stage;
    Athlete builder;
    AthleteActor a = builder.build(&stage, 0, 0, "21b9ab");
    ASSERT_TRUE(a.skeleton) << builder.error;
    a.visual_scale = Athlete::MATCH_SCALE;
    StanceClearance::prepare(a, a.skeleton);
    ASSERT_GE(StanceClearance::samples(a).count, 30);

    struct Case {
        const char* type;
        double w, d, h;
        bool side; // beside the long side (x) rather than in front (y)
    };
    const Case cases[] = {{"box", 2, 1, 1.2, false},      {"dorito", 2, 1.5, 1.2, false},
                          {"temple", 1.8, 1.2, 1.5, false}, {"cylindre", 1.2, 1.2, 1.4, false},
                          {"cake", 2, 2, 0.9, false},     {"snake", 0.6, 4, 0.7, true},
                          {"cross", 2, 2, 1.5, false},    {"wing", 2.5, 0.8, 1.7, false},
                          {"start", 3.1, 0.8, 0.9, false}};
    for (double angle : {0.0, 30.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " " + std::to_string(angle));
            const Obstacle o = make(c.type, 18, 20, c.w, c.d, c.h, angle, c.type == std::string("start") ? "base-proche" : "o");
            const std::vector<Obstacle> obstacles{o};
            SimPlayer p;
            const Vec2 local = c.side ? Vec2{c.w / 2 + 0.3, 0} : Vec2{0, c.d / 2 + 0.3};
            p.pos = o.world(local);
            p.standing = 1.8;
            p.height = 0.6 * 1.8;
            PoseSample s = PoseSample::of(p);
            s.face = (o.center() - p.pos).normalized();
            a.root->position = QVector3D(float(p.pos.x), 0, float(p.pos.y));
            a.root->set_yaw(float(std::atan2(-s.face.x, -s.face.y)));
            for (int i = 0; i < 20; ++i)
                builder.update(a, s, obstacles, DT);
            StanceClearance::fit(a, p, obstacles, 0);
            EXPECT_EQ(a.root->position, QVector3D(float(p.pos.x), 0, float(p.pos.y)));
            int low = 0;
            for (const Sphere& sp : StanceClearance::samples(a)) {
                if (sp.y - sp.r >= c.h) continue;
                ++low;
                const Vec2 g = p.pos + a.cover_shift + Vec2{sp.x, sp.z};
                EXPECT_FALSE(Geo::ground_inside(g, o)) << sp.x << " " << sp.y << " " << sp.z << " r " << sp.r;
            }
            EXPECT_GT(low, 10);
        }
}
