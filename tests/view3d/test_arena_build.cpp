#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "view3d/arena.h"
#include "view3d/player_marker.h"

using namespace velkora;

namespace {
int count_named(const render::Node& n, const std::string& name) {
    int c = n.name == name ? 1 : 0;
    for (const auto& ch : n.children())
        c += count_named(*ch, name);
    return c;
}
} // namespace

TEST(ArenaBuild, BunkerTagsAndTabsByType) {
    EXPECT_EQ(Arena::bunker_tag_font_size(0.8), 20u);
    EXPECT_EQ(Arena::bunker_tag_font_size(3.0), 42u);
    EXPECT_EQ(Arena::bunker_tag_font_size(1.8), 32u);
    struct Case {
        const char* type;
        int labels;
        int boxes;
    };
    const Case cases[] = {
        {"snake", 0, 0}, {"cross", 0, 2}, {"wing", 0, 2}, {"start", 2, 2}, {"dorito", 2, 2}};
    for (const auto& c : cases) {
        Arena a;
        auto* root = a.build_bunker(test::obstacle(c.type, 18, 22.5, 1.6, 1.6, 1.2));
        EXPECT_EQ(count_named(*root, "label"), c.labels) << c.type;
        EXPECT_EQ(count_named(*root, "box"), c.boxes) << c.type;
        EXPECT_EQ(count_named(*root, "inflatable"), 1) << c.type;
        EXPECT_EQ(count_named(*root, "contact_shadow"), 1) << c.type;
        // One root, appended last under the stage.
        EXPECT_EQ(a.stage->children().back().get(), root);
        // A bare arena registers its surfaces at once: the inflatable and its tabs.
        EXPECT_EQ(a.physics.body_count(), 1 + c.boxes) << c.type;
    }
}

TEST(ArenaBuild, ContactShadowShapeFollowsType) {
    Arena a;
    render::Node parent;
    EXPECT_FLOAT_EQ(a.contact_shadow(&parent, 1, 1, "cake")->material->get<float>("shadow_shape"), 1.0f);
    EXPECT_FLOAT_EQ(a.contact_shadow(&parent, 1, 1, "cylindre")->material->get<float>("shadow_shape"), 1.0f);
    EXPECT_FLOAT_EQ(a.contact_shadow(&parent, 1, 1, "cross")->material->get<float>("shadow_shape"), 2.0f);
    auto* plain = a.contact_shadow(&parent, 2, 1, "temple");
    EXPECT_FLOAT_EQ(plain->material->get<float>("shadow_shape"), 0.0f);
    EXPECT_FLOAT_EQ(plain->position.y(), 0.009f);
    EXPECT_FALSE(plain->cast_shadow);
}

TEST(ArenaBuild, SetupBuildsStageAndSqueezesIt) {
    MatchData data = test::match_data(json::array({test::obstacle("box", 30, 22.5, 2, 1, 1.2)}));
    Arena a;
    ASSERT_TRUE(a.setup(data, 0));
    EXPECT_TRUE(a.built());
    EXPECT_FLOAT_EQ(a.stage->scale.x(), float(Arena::PRESENTATION_WIDTH));
    ASSERT_NE(a.camera, nullptr);
    EXPECT_EQ(a.camera->parent(), &a); // not squeezed
    EXPECT_EQ(a.actors.size(), 10u);
    ASSERT_NE(a.rounds, nullptr);
    EXPECT_EQ(a.rounds->multimesh->transforms.size(), 900u);
    EXPECT_EQ(a.rounds->multimesh->visible_count, 0);
    EXPECT_FALSE(a.rounds->cast_shadow);
    EXPECT_FLOAT_EQ(a.ground_material->get<float>("grid_opacity"), 0.14f);
    // One box spanning x 29..31: the left strip is halved from 18, the right one from 31.
    EXPECT_NEAR(a.field_width, 36 - (18 + 5) / 2.0, 1e-9);
}

TEST(ArenaBuild, BunkerCollisionLiesInTheRenderedFrame) {
    // A box far from the centre, where the squeeze moves it most.
    MatchData data = test::match_data(json::array({test::obstacle("box", 30, 22.5, 2, 1, 1.2)}));
    Arena a;
    a.setup(data, 0);
    const QVector3D stage_pos = a.world(30, 22.5, 0.6);
    const QVector3D rendered = a.stage_transform().map(stage_pos);
    EXPECT_NEAR(rendered.x(), stage_pos.x() * Arena::PRESENTATION_WIDTH, 1e-4);
    // A paint ray aimed in the rendered frame hits; one aimed at the unsqueezed place misses.
    const QVector3D dir(0, 0, -1);
    auto hit = a.ray_bunkers(rendered - dir * 2.0f, rendered + dir * 2.0f);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.z(), 0.5f, 0.03f);
    const QVector3D unsqueezed(stage_pos.x(), 0.6f, 0);
    EXPECT_FALSE(a.ray_bunkers(unsqueezed - dir * 2.0f, unsqueezed + dir * 2.0f).hit);
    // Back faces count: a ray leaving the skin from inside still hits it, its normal facing the ray.
    auto inside = a.ray_bunkers(rendered, rendered + QVector3D(0, 0, 2));
    ASSERT_TRUE(inside.hit);
    EXPECT_LT(QVector3D::dotProduct(inside.normal, QVector3D(0, 0, 1)), 0.0f);
}

TEST(ArenaBuild, CooperativeSetupSpreadsOverSteps) {
    json modules = json::array();
    for (int i = 0; i < 9; ++i)
        modules.push_back(test::obstacle("box", 4 + 3 * i, 20, 1, 1, 1));
    Arena a;
    a.begin_setup(test::match_data(modules), 0);
    int steps = 1;
    while (!a.setup_step())
        ++steps;
    // Three steps of bunkers (4 + 4 + 1, the ball drawer with the last), ten figures, the finish.
    EXPECT_EQ(steps, 3 + 10 + 1);
    EXPECT_TRUE(a.built());
    EXPECT_EQ(a.physics.body_count(), 9 * 3);
}

TEST(ArenaBuild, FigureSlotsTakeTheSidesLook) {
    MatchData data = test::match_data(json::array());
    data.outfit = {{"kit", "112233"}, {"players", {{"2", {{"kit", "445566"}}}}}};
    data.enemy_outfit = {{"mask", "000000"}};
    Arena a;
    a.setup(data, 0);
    EXPECT_EQ(a.actors[0].kit, "112233");
    EXPECT_EQ(a.actors[2].kit, "445566");
    EXPECT_FALSE(a.actors[2].look.contains("players"));
    EXPECT_EQ(a.actors[7].kit, "e35469"); // no kit in the outfit: the rules' side colour
    EXPECT_EQ(a.actors[7].team, 1);
    EXPECT_DOUBLE_EQ(a.actors[3].visual_scale, Arena::MATCH_SCALE);
    // Slot marks of slot 2 for id 7; cue nodes start hidden.
    EXPECT_EQ(a.actors[7].ring->mesh, a.actors[2].ring->mesh);
    EXPECT_NE(a.actors[7].ring->mesh, a.actors[3].ring->mesh);
    EXPECT_FALSE(a.actors[0].selection_veil->visible);
    EXPECT_FALSE(a.actors[0].power_ring->visible);
    EXPECT_FALSE(a.actors[0].aura->visible);
    EXPECT_EQ(a.actors[0].sparks.size(), 10u);
    EXPECT_TRUE(a.actors[0].ring->visible);
}
