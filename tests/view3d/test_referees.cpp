// Referee spots clear of the bunkers, bone aiming with full local poses, the referee model's pose.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "arena_fixture.h"
#include "engine/layout_store.h"
#include "platform/render/mesh_surface.h"
#include "view3d/athlete.h"
#include "view3d/referees.h"

using namespace velkora;

namespace {

std::vector<Obstacle> obstacles(const json& modules) {
    return obstacles_from_json(modules);
}

bool off_field(const Referees::Spot& s) {
    return s.pos.x < 0 || s.pos.x > 36;
}

} // namespace

TEST(Referees, SpotsOnAnEmptyFieldAreThePreferredOnes) {
    const auto spots = Referees::positions({});
    ASSERT_EQ(spots.size(), 10u);
    const Vec2 expected[10] = {{13, 16.5},   {23, 16.5}, {13, 28.5},  {23, 28.5},    {0.65, 11},
                               {0.65, 22.5}, {0.65, 34}, {35.35, 11}, {35.35, 22.5}, {35.35, 34}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(spots[std::size_t(i)].pos, expected[i]) << i;
        EXPECT_EQ(spots[std::size_t(i)].prone, i < 4) << i;
    }
}

TEST(Referees, BunkersMoveRefereesAndBlockedSidelinesSendThemOut) {
    // A box on referee 0's spot: (11.5, 16.5), (14.5, 16.5), (13, 15) and (13, 18) stay within
    // 1.8 m of it; (10, 16.5) is the first free candidate.
    auto spots = Referees::positions(obstacles(json::array({test::obstacle("box", 13, 16.5, 2, 2, 1.2)})));
    EXPECT_EQ(spots[0].pos, Vec2(10, 16.5));
    EXPECT_EQ(spots[1].pos, Vec2(23, 16.5));
    // A long wall along the left line covers all seven candidates of referee 4.
    spots = Referees::positions(obstacles(json::array({test::obstacle("box", 1, 11, 1, 14, 1.2)})));
    EXPECT_EQ(spots[4].pos, Vec2(-1, 11));
    EXPECT_EQ(spots[5].pos, Vec2(0.65, 22.5));

    // On every official layout: clear of the footprints and 2.8 m apart, fallbacks aside.
    MatchData data;
    data.load_all();
    ASSERT_FALSE(data.layouts.empty());
    for (const auto& raw : data.layouts) {
        const json layout = LayoutStore::prepare(raw);
        const auto obs = obstacles(layout["modules"]);
        const auto s = Referees::positions(obs);
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (off_field(s[i])) continue;
            for (const auto& m : obs)
                EXPECT_FALSE(Geo::ground_inside(s[i].pos, m, s[i].prone ? 1.8 : 0.9)) << i;
            for (std::size_t j = 0; j < i; ++j) {
                if (off_field(s[j])) continue;
                EXPECT_GE(s[i].pos.distance_to(s[j].pos), 2.8) << i << " " << j;
            }
        }
    }
}

TEST(Referees, AimBoneWorksWithFullLocalPoses) {
    // clavicle (turned 90° about y) → upperarm at (0.2, 0, 0), rest turned 90° about z → lowerarm 0.3
    // along the upper arm. The elbow starts at (0, 0, 0.1), straight behind the shoulder at (0, 0, −0.2).
    render::Skeleton s;
    const int clavicle =
        s.add_bone("clavicle", -1, {{0, 0, 0}, QQuaternion::fromAxisAndAngle(0, 1, 0, 90), {1, 1, 1}});
    const int upper = s.add_bone("upperarm", clavicle,
                                 {{0.2f, 0, 0}, QQuaternion::fromAxisAndAngle(0, 0, 1, 90), {1, 1, 1}});
    const int lower = s.add_bone("lowerarm", upper, {{0, 0.3f, 0}, {}, {1, 1, 1}});
    EXPECT_NEAR((s.bone_global_origin(lower) - QVector3D(0, 0, 0.1f)).length(), 0, 1e-6);
    Referees::aim_bone(s, "upperarm", "lowerarm", {0, -0.3f, -0.2f});
    // Hand-worked: the arm turns 90° about global x; in the clavicle's frame that is 90° about z,
    // so the full local pose is 180° about z (90° past its rest).
    EXPECT_NEAR((s.bone_global_origin(lower) - QVector3D(0, -0.3f, -0.2f)).length(), 0, 1e-5);
    const QQuaternion pose = s.bone_pose(upper).rotation;
    EXPECT_NEAR(std::abs(QQuaternion::dotProduct(pose, QQuaternion::fromAxisAndAngle(0, 0, 1, 180))), 1,
                1e-5);
    const QQuaternion from_rest = s.bone_pose_rotation_from_rest(upper);
    EXPECT_NEAR(std::abs(QQuaternion::dotProduct(from_rest, QQuaternion::fromAxisAndAngle(0, 0, 1, 90))), 1,
                1e-5);
    // Missing bones change nothing.
    Referees::aim_bone(s, "upperarm", "hand", {1, 1, 1});
    EXPECT_NEAR((s.bone_global_origin(lower) - QVector3D(0, -0.3f, -0.2f)).length(), 0, 1e-5);
}

TEST(Referees, StandingRefereesLowerTheirArmsInStripes) {
    render::Node parent;
    Referees referees;
    auto* standing = referees.build(&parent, false);
    auto* prone = referees.build(&parent, true);
    render::Skeleton* s = Athlete::find_skeleton(standing);
    ASSERT_TRUE(s);
    for (const auto& [side, sign] : {std::pair<std::string, float>{"l", 1}, {"r", -1}}) {
        const QVector3D shoulder = s->bone_global_origin(s->find_bone("upperarm_" + side));
        const QVector3D elbow = s->bone_global_origin(s->find_bone("lowerarm_" + side));
        const QVector3D wrist = s->bone_global_origin(s->find_bone("hand_" + side));
        const QVector3D to_elbow = (QVector3D(0.22f * sign, 0.91f, 0.015f) - shoulder).normalized();
        const QVector3D to_wrist = (QVector3D(0.21f * sign, 0.72f, 0.04f) - elbow).normalized();
        EXPECT_GT(QVector3D::dotProduct((elbow - shoulder).normalized(), to_elbow), 0.9999f) << side;
        EXPECT_GT(QVector3D::dotProduct((wrist - elbow).normalized(), to_wrist), 0.9999f) << side;
    }
    // The prone referee keeps the clip's arms; both hold one frame and wear the shared stripes.
    render::Skeleton* p = Athlete::find_skeleton(prone);
    ASSERT_TRUE(p);
    EXPECT_LT(p->bone_global_origin(p->find_bone("Head")).y(), 0.6f);
    EXPECT_GT(s->bone_global_origin(s->find_bone("Head")).y(), 1.4f);
    EXPECT_EQ(Athlete::find_animation(standing)->current_clip(), "");
    std::vector<render::MeshSurface*> striped;
    std::function<void(render::Node*)> walk = [&](render::Node* n) {
        if (auto* m = dynamic_cast<render::MeshSurface*>(n))
            if (m->override_material()) striped.push_back(m);
        for (const auto& c : n->children())
            walk(c.get());
    };
    walk(&parent);
    ASSERT_EQ(striped.size(), 2u);
    EXPECT_EQ(striped[0]->override_material(), striped[1]->override_material());
    EXPECT_EQ(striped[0]->material_name(), "Sublimated technical jersey");
    EXPECT_TRUE(striped[0]->override_material()->get<std::shared_ptr<render::Texture>>("garment"));
}
