// The arena following a simulation: nothing before the figures exist, yaw and facing, marks and
// veil, eliminations, pods, balls and the frozen point end.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "view3d/arena.h"
#include "view3d/player_marker.h"

using namespace velkora;

namespace {

struct Match {
    MatchData data;
    Simulation sim;
    Arena arena;
    Match() {
        data.load_all();
        data.layouts = LayoutStore::prepare_all(data.layouts);
        EXPECT_TRUE(sim.setup(data, 0, 1, 11));
    }
    SimPlayer& player(int id) { return sim.players[std::size_t(id)]; }
    AthleteActor& figure(int id) { return arena.actors[std::size_t(id)]; }
};

} // namespace

TEST(ArenaSync, NothingHappensBeforeTheFiguresExist) {
    Match m;
    m.arena.sync(m.sim, 0, 1.0); // never set up
    EXPECT_TRUE(m.arena.actors.empty());
    m.arena.begin_setup(m.data, 0);
    while (m.arena.actors.size() < 3)
        m.arena.setup_step();
    ASSERT_FALSE(m.arena.built());
    m.arena.sync(m.sim, 0, 1.0);
    EXPECT_EQ(m.figure(0).root->position, QVector3D());
    EXPECT_FALSE(m.figure(0).has_yaw);
}

TEST(ArenaSync, FiguresFaceTurnAndShowTheirMarks) {
    Match m;
    ASSERT_TRUE(m.arena.setup(m.data, 0));
    // The prep phase: team 0 faces its own base, whatever its facing.
    m.sim.phase = "prep";
    m.player(1).pos = {20, 43};
    m.player(1).face = {1, 0};
    m.arena.sync(m.sim, 0, 1.0);
    EXPECT_NEAR(m.figure(1).yaw, std::atan2(2.0, -0.7), 1e-9);
    EXPECT_EQ(m.figure(1).pose, "Accroupi"); // crouched behind the base
    EXPECT_FLOAT_EQ(m.arena.ground_material->get<float>("grid_opacity"), 0.14f);
    // Live: a player facing layout +x turns to yaw −π/2; the first call after the build snapped it.
    m.sim.phase = "live";
    m.player(1).face = {1, 0};
    m.arena.sync(m.sim, 0, 1.0);
    EXPECT_NEAR(m.figure(1).yaw, -M_PI / 2, 1e-9);
    EXPECT_FLOAT_EQ(m.arena.ground_material->get<float>("grid_opacity"), 0.0f); // snapped by dt 1
    const QVector3D forward = m.figure(1).root->global_transform().mapVector({0, 0, -1}).normalized();
    EXPECT_NEAR(forward.x(), 1, 1e-5); // turned, not squeezed, in the rendered frame
    EXPECT_NEAR(forward.z(), 0, 1e-5);
    // Eased along the shorter arc: a small step moves part of the way.
    m.player(1).face = {0, -1};
    m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_NEAR(m.figure(1).yaw, -M_PI / 2 * (1 - 0.25), 1e-9);

    // Selected local player: selection mark and veil, no ring. Other local players: ring.
    EXPECT_TRUE(m.figure(0).selected->visible);
    EXPECT_TRUE(m.figure(0).selection_veil->visible);
    EXPECT_FALSE(m.figure(0).ring->visible);
    EXPECT_TRUE(m.figure(2).ring->visible);
    EXPECT_EQ(m.figure(2).ring->material,
              m.arena.character_builder.shapes.marker_material(PlayerMarker::COLORS[2]));
    EXPECT_FALSE(m.figure(7).ring->visible);
    // Anyone in the reload window: the pulsing ring and the veil.
    m.player(7).reload_total = 2;
    m.player(7).reload = 1.4;
    m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_TRUE(m.figure(7).ring->visible);
    EXPECT_TRUE(m.figure(7).selection_veil->visible);
    // Position: the root stands on the player, raised by the lift.
    m.player(3).pos = {10, 30};
    m.player(3).lift = 0.4;
    m.arena.sync(m.sim, 0, 1.0 / 60);
    const QVector3D w = m.arena.world(10, 30, 0.4);
    EXPECT_NEAR((m.figure(3).root->position - w).length(), 0, 1e-5);
}

TEST(ArenaSync, EliminationsPodsBallsAndThePointEnd) {
    Match m;
    ASSERT_TRUE(m.arena.setup(m.data, 0));
    m.sim.phase = "live";
    m.arena.sync(m.sim, 0, 1.0);
    // A reload passing 82 % drops a pod, which flies 0.4 s and then lies still.
    SimPlayer& p = m.player(2);
    p.reload_total = 2;
    p.reload = 0.5;
    m.arena.sync(m.sim, 0, 1.0 / 60);
    p.reload = 0.3;
    m.arena.sync(m.sim, 0, 1.0 / 60);
    ASSERT_EQ(m.arena.ground_pods.size(), 1u);
    for (int i = 0; i < 30; ++i)
        m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_DOUBLE_EQ(m.arena.ground_pods[0].age, 0.4);
    EXPECT_NEAR((m.arena.ground_pods[0].node->position - m.arena.ground_pods[0].landing).length(), 0, 1e-5);
    // Eliminated during a reload: no pod, and the figure disappears at once.
    SimPlayer& q = m.player(6);
    q.reload_total = 2;
    q.reload = 0.5;
    m.arena.sync(m.sim, 0, 1.0 / 60);
    q.alive = false;
    q.reload = 0.3;
    m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_EQ(m.arena.ground_pods.size(), 1u);
    EXPECT_FALSE(m.figure(6).root->visible);

    // Balls: one instance each, never more than the drawer holds.
    const std::size_t capacity = m.arena.rounds->multimesh->transforms.size();
    ASSERT_GT(capacity, 0u);
    Ball b;
    b.pos = {18, 22.5};
    b.h = 1.2;
    m.sim.bullets.assign(3, b);
    m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_EQ(m.arena.rounds->multimesh->visible_count, 3);
    EXPECT_NEAR(
        (m.arena.rounds->multimesh->transforms[0].map(QVector3D()) - m.arena.world(18, 22.5, 1.2)).length(),
        0, 1e-5);
    m.sim.bullets.assign(capacity + 5, b);
    m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_EQ(m.arena.rounds->multimesh->visible_count, int(capacity));

    // The point's end freezes facings and clips while positions still snap.
    m.sim.phase = "point_end";
    const double yaw = m.figure(4).yaw;
    const double clip_time = m.figure(4).animation->position();
    m.player(4).face = {-1, 0};
    m.player(4).pos = {5, 5};
    m.arena.sync(m.sim, 0, 1.0 / 60);
    EXPECT_DOUBLE_EQ(m.figure(4).yaw, yaw);
    EXPECT_DOUBLE_EQ(m.figure(4).animation->position(), clip_time);
    EXPECT_NEAR((m.figure(4).root->position - m.arena.world(5, 5, m.player(4).lift)).length(), 0, 1e-5);
    // The referees stand in the arena, ten of them.
    ASSERT_TRUE(m.arena.referees);
    EXPECT_EQ(m.arena.referees->children().size(), 10u);
}
