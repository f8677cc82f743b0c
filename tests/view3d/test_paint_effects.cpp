// Paint effects: pooled droplets and flecks, the splat cap, bunker splats facing the ball, power
// arcs, clearing between points and the warm-up's show and hide.
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "view3d/arena.h"

using namespace velkora;

namespace {

struct Effects {
    Arena arena;
    PaintEffects& fx = arena.effects;
    explicit Effects(int particles = 12, int impacts = 6) {
        MatchData data = test::match_data(json::array({test::obstacle("box", 18, 22.5, 2, 1, 1.2)}));
        data.rules["visuel"]["max_particules"] = particles;
        data.rules["visuel"]["max_impacts"] = impacts;
        EXPECT_TRUE(arena.setup(data, 0));
    }
    std::size_t stage_children() const { return arena.stage->children().size(); }
    int visible_stains() const {
        int n = 0;
        for (auto* s : fx.stains)
            n += s->visible ? 1 : 0;
        return n;
    }
    QVector3D splat_normal(const render::Node* s) const { return s->rotation.rotatedVector({0, 0, 1}); }
};

} // namespace

TEST(PaintEffects, PoolsAreFilledOnceAndReusedWithoutNewNodes) {
    Effects e;
    ASSERT_EQ(e.fx.particle_pool.size(), 12u);
    ASSERT_EQ(e.fx.stains.size(), 6u);
    EXPECT_EQ(e.fx.paint_meshes.size(), 12u);
    for (auto* s : e.fx.stains)
        EXPECT_FALSE(s->visible);
    const std::size_t nodes = e.stage_children();
    e.arena.prepare_effects(); // a second call adds nothing
    EXPECT_EQ(e.stage_children(), nodes);

    // Five droplets per impact until the cap: the third gets two, the fourth none.
    for (int i = 0; i < 3; ++i)
        e.fx.impact({10, 1, 10}, 0);
    EXPECT_EQ(e.fx.particles.size(), 12u);
    EXPECT_TRUE(e.fx.particle_pool.empty());
    e.fx.impact({10, 1, 10}, 1);
    EXPECT_EQ(e.fx.particles.size(), 12u);
    e.fx.turf_contact({10, 10}, {0, -1}, 6); // no room for flecks either
    EXPECT_EQ(e.fx.particles.size(), 12u);
    EXPECT_EQ(e.stage_children(), nodes);

    // They fall and go back to the pool, hidden.
    for (int i = 0; i < 40; ++i)
        e.fx.step_particles(1.0 / 60);
    EXPECT_TRUE(e.fx.particles.empty());
    ASSERT_EQ(e.fx.particle_pool.size(), 12u);
    for (auto* n : e.fx.particle_pool)
        EXPECT_FALSE(n->visible);
    // Flecks fly backward from the facing, from the same pool.
    e.fx.turf_contact({10, 10}, {0, -1}, 4);
    ASSERT_EQ(e.fx.particles.size(), 4u);
    for (const auto& p : e.fx.particles) {
        EXPECT_GT(p.v.z(), -0.05f); // −direction · U(0.45, 1.1) + 2 · offset, offset ≤ 0.25
        EXPECT_DOUBLE_EQ(p.life, PaintEffects::FLECK_LIFE);
    }
    EXPECT_EQ(e.stage_children(), nodes);
}

TEST(PaintEffects, SplatCapMovesTheOldestAndResetStartsOver) {
    Effects e;
    const std::size_t nodes = e.stage_children();
    // A ball on the turf or a player: a flat splat at 0.025 m, facing up, in its side's paint.
    e.fx.impact({12, 1.4, 30}, 1);
    render::Node* first = e.fx.stains[0];
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(e.fx.stain_index, 1);
    EXPECT_NEAR(first->position.y(), 0.025 + 0.015, 1e-5);
    EXPECT_NEAR(first->position.z(), 30 - 22.5, 1e-5);
    EXPECT_NEAR((e.splat_normal(first) - QVector3D(0, 1, 0)).length(), 0, 1e-5);
    EXPECT_EQ(first->material, e.fx.paint_material("bcffe5"));
    EXPECT_NEAR(first->material->roughness, 0.23, 1e-6);
    EXPECT_TRUE(first->material->double_sided);
    for (int i = 0; i < 6; ++i)
        e.fx.impact({12, 1, 20}, 0);
    EXPECT_EQ(e.visible_stains(), 6);
    EXPECT_EQ(e.fx.stain_index, 7);
    EXPECT_NEAR(first->position.z(), 20 - 22.5, 1e-5); // the 7th moved the oldest
    EXPECT_EQ(first->material, e.fx.paint_material("f4ef5b"));
    EXPECT_EQ(e.stage_children(), nodes);

    // Clearing: pods and arcs freed, particles pooled, splats hidden; the next impact reuses the first.
    e.arena.drop_pod({18, 30}, 2);
    e.fx.power_trace({18, 1, 30}, {18, 1, 10});
    ASSERT_EQ(e.fx.power_traces.size(), 1u);
    e.arena.reset_effects();
    EXPECT_TRUE(e.arena.ground_pods.empty());
    EXPECT_TRUE(e.fx.power_traces.empty());
    EXPECT_TRUE(e.fx.particles.empty());
    EXPECT_EQ(e.fx.particle_pool.size(), 12u);
    EXPECT_EQ(e.visible_stains(), 0);
    EXPECT_EQ(e.fx.stain_index, 0);
    EXPECT_EQ(e.stage_children(), nodes);
    e.fx.impact({12, 1, 25}, 0);
    EXPECT_TRUE(first->visible);
    EXPECT_NEAR(first->position.z(), 25 - 22.5, 1e-5);
}

TEST(PaintEffects, BunkerSplatsFaceTheBallAndMissesLeaveDropletsOnly) {
    Effects e;
    // The box spans layout y 22..23. A ball from the local end strikes its near face.
    e.fx.impact({18, 0.6, 23}, 0, 0, {0, 0, -1});
    ASSERT_EQ(e.fx.stain_index, 1);
    render::Node* front = e.fx.stains[0];
    EXPECT_GT(e.splat_normal(front).z(), 0.9f);
    EXPECT_NEAR(front->position.z(), 0.5 + 0.015, 0.05);
    // A ball inside the skin meets its far face from behind: the normal still turns toward it.
    e.fx.impact({18, 0.6, 22.1}, 0, 0, {0, 0, -1});
    ASSERT_EQ(e.fx.stain_index, 2);
    render::Node* back = e.fx.stains[1];
    EXPECT_GT(e.splat_normal(back).z(), 0.9f);
    EXPECT_NEAR(back->position.z(), -0.5 + 0.015, 0.05);
    // Named bunker, but the ray passes beside it: droplets only.
    const std::size_t live = e.fx.particles.size();
    e.fx.impact({30, 0.6, 23}, 0, 0, {0, 0, -1});
    EXPECT_EQ(e.fx.stain_index, 2);
    EXPECT_EQ(e.fx.particles.size(), std::min<std::size_t>(12, live + 5));
}

TEST(PaintEffects, PowerArcRisesAndAgesAway) {
    Effects e;
    e.fx.power_trace({10, 1, 40}, {10, 1, 20});
    ASSERT_EQ(e.fx.power_traces.size(), 1u);
    render::Node* arc = e.fx.power_traces[0].node;
    ASSERT_EQ(arc->children().size(), std::size_t(PaintEffects::ARC_SEGMENTS));
    // Segments join end to end; the middle ones ride about 4 m above the line.
    float top = 0;
    for (const auto& seg : arc->children())
        top = std::max(top, seg->position.y());
    EXPECT_GT(top, 4.5f);
    EXPECT_LT(top, 5.0f);
    e.fx.age_traces(0.3);
    EXPECT_EQ(e.fx.power_traces.size(), 1u);
    e.fx.age_traces(0.3);
    EXPECT_TRUE(e.fx.power_traces.empty());
}

TEST(PaintEffects, WarmupShowsEachEffectOnceThenHidesThem) {
    Effects e;
    e.arena.prepare_animation_bindings();
    e.arena.show_warmup_effects();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(e.fx.particle_pool[i]->visible);
    EXPECT_FALSE(e.fx.particle_pool[4]->visible);
    EXPECT_EQ(e.fx.particle_pool[3]->material, e.fx.particle_pool[2]->material); // the turf colour
    EXPECT_EQ(e.visible_stains(), 2);
    EXPECT_EQ(e.arena.rounds->multimesh->visible_count, 1);
    for (const auto& a : e.arena.actors) {
        EXPECT_TRUE(a.aura->visible);
        EXPECT_TRUE(a.power_ring->visible);
        EXPECT_TRUE(a.selection_veil->visible);
    }
    e.arena.finish_warmup();
    for (auto* n : e.fx.particle_pool)
        EXPECT_FALSE(n->visible);
    EXPECT_EQ(e.visible_stains(), 0);
    EXPECT_EQ(e.arena.rounds->multimesh->visible_count, 0);
    for (const auto& a : e.arena.actors) {
        EXPECT_FALSE(a.aura->visible);
        EXPECT_FALSE(a.power_ring->visible);
        EXPECT_FALSE(a.selection_veil->visible);
        if (a.reload_pod) {
            EXPECT_FALSE(a.reload_pod->visible);
        }
    }
}

TEST(PaintEffects, CapsAreWholeNumbersUpTo4096) {
    const std::pair<double, std::size_t> table[] = {{0, 0}, {3, 3}, {600, 600}, {5000, 4096}, {2.5, 2}, {1e12, 4096}};
    for (auto [value, size] : table) {
        SCOPED_TRACE(value);
        MatchData data = test::match_data(json::array());
        data.rules["visuel"]["max_particules"] = value;
        data.rules["visuel"]["max_impacts"] = value;
        Arena arena;
        ASSERT_TRUE(arena.setup(data, 0));
        EXPECT_EQ(arena.effects.particle_pool.size(), size);
        EXPECT_EQ(arena.effects.stains.size(), size);
    }
    // No splats at all: impacts still throw droplets.
    Effects e(12, 0);
    e.fx.impact({10, 1, 10}, 0);
    e.fx.impact({18, 0.6, 22.5}, 1, 0, {0, 0, 1});
    EXPECT_EQ(e.fx.particles.size(), 10u);
    EXPECT_TRUE(e.fx.stains.empty());
}

TEST(PaintEffects, SixtyFirstPodFreesTheFirstAndPodsStartInTheHand) {
    Effects e;
    ASSERT_EQ(e.arena.actors.size(), 10u);
    render::Node* held = e.arena.actors[3].reload_pod;
    ASSERT_TRUE(held);
    e.arena.drop_pod({20, 30}, 3);
    const render::Node* shape = held->children().empty() ? held : held->children().front().get();
    const QVector3D hand =
        e.arena.stage->global_transform().inverted().map(shape->global_transform().map(QVector3D()));
    EXPECT_LT((e.arena.ground_pods[0].start - hand).length(), 1e-4f);
    EXPECT_LT((e.arena.ground_pods[0].landing - e.arena.world(20 - 0.45, 30.3, 0.07)).length(), 1e-5f);
    // No figure with that id: 1.2 m over the place.
    e.arena.drop_pod({12, 8}, 40);
    EXPECT_LT((e.arena.ground_pods[1].start - e.arena.world(12, 8, 1.2)).length(), 1e-5f);

    render::Node* second = e.arena.ground_pods[1].node;
    for (int i = 2; i < 60; ++i)
        e.arena.drop_pod({10, 10}, i % 10);
    ASSERT_EQ(e.arena.ground_pods.size(), 60u);
    e.arena.drop_pod({10, 10}, 4);
    ASSERT_EQ(e.arena.ground_pods.size(), 60u);
    EXPECT_EQ(e.arena.ground_pods.front().node, second);
    int lying = 0;
    for (const auto& c : e.arena.stage->children())
        lying += c->name == "ground_pod" ? 1 : 0;
    EXPECT_EQ(lying, 60);
}
