// The peek solver: the spot beside a cover from which the target is seen, its short route, and
// the side-steps out and back.
#include <gtest/gtest.h>

#include "engine/cover_aim.h"
#include "stage_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::module;
using velkora::test::Stage;

namespace {
// A high wall at (18, 25) and a low rail on the left side with a high box beyond it.
json peek_modules() {
    return json::array({module("box", 18, 25, 4, 1, 2.5), module("snake", 5, 22.5, 0.8, 8.0, 0.8),
                        module("box", 7, 22.5, 1.0, 1.5, 2.0), module("box", 30, 12, 2, 1, 1.3),
                        module("box", 30, 33, 2, 1, 1.3)});
}

SimPlayer& anchored(Stage& st, int id, Vec2 at, int cover) {
    SimPlayer& p = st.put(id, at);
    p.cover = cover;
    p.crawl_cover = -1;
    p.peek_age = 0;
    return p;
}
} // namespace

TEST(CoverAim, AnchorThatSeesStays) {
    Stage st(peek_modules());
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = anchored(st, 0, {18, 26}, 0);
    const PeekSolution s = sim.cover_aim.solve(sim, p, {28, 30}, 1.2); // beside the wall
    EXPECT_TRUE(s.clear);
    EXPECT_EQ(s.goal, p.anchor);
    EXPECT_TRUE(s.route.empty());
    EXPECT_DOUBLE_EQ(p.peek_age, 0.55);
    sim.cover_aim.step_toward(sim, p, s, 1.0 / 60.0, sim.rules.vitesse_decalage);
    EXPECT_EQ(p.pos, p.anchor);
}

TEST(CoverAim, StepsOutBesideTheWallAndBack) {
    Stage st(peek_modules());
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = anchored(st, 0, {18, 26}, 0);
    const Vec2 target{18, 14};
    const PeekSolution s = sim.cover_aim.solve(sim, p, target, 1.2);
    ASSERT_TRUE(s.clear);
    EXPECT_LE(s.goal.distance_to(p.anchor), CoverAim::RADIUS + 1e-9);
    EXPECT_TRUE(sim.near_line_clear(s.goal, 0.88 * s.height, target, 1.2));
    EXPECT_LE(CoverAim::gap(s.goal, sim.modules[0]), 0.95 + 1e-9);
    EXPECT_EQ(p.peek, s.goal);
    EXPECT_EQ(p.peek_target, target);
    // The same search again within its window is the cached answer.
    p.peek = {0, 0};
    const PeekSolution again = sim.cover_aim.solve(sim, p, {18.2, 14}, 1.2);
    EXPECT_EQ(again.goal, s.goal);
    EXPECT_EQ(p.peek, Vec2(0, 0)); // nothing written
    // He steps out at the side-step speed, never farther than the radius, and back again.
    double farthest = 0;
    for (int i = 0; i < 120; ++i) {
        sim.cover_aim.step_toward(sim, p, s, 1.0 / 60.0, sim.rules.vitesse_decalage);
        farthest = std::max(farthest, p.pos.distance_to(p.anchor));
    }
    EXPECT_LT(p.pos.distance_to(s.goal), 0.05);
    EXPECT_LE(farthest, CoverAim::RADIUS + 0.01);
    EXPECT_EQ(p.stance, "Sortie d’obstacle");
    for (int i = 0; i < 120; ++i)
        sim.cover_aim.return_to_cover(sim, p, 1.0 / 60.0, sim.rules.vitesse_decalage);
    EXPECT_LT(p.pos.distance_to(p.anchor), 1e-9);
}

TEST(CoverAim, NothingFoundKeepsTheAnchor) {
    // A target deep behind a long high wall: no spot within 2.5 m sees him.
    Stage st(json::array({module("box", 18, 25, 16, 1, 3.0), module("box", 30, 12, 2, 1, 1.3),
                          module("box", 30, 33, 2, 1, 1.3)}));
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = anchored(st, 0, {18, 26}, 0);
    const PeekSolution s = sim.cover_aim.solve(sim, p, {18, 20}, 0.5);
    EXPECT_FALSE(s.clear);
    EXPECT_EQ(s.goal, p.anchor);
    EXPECT_DOUBLE_EQ(p.peek_age, 0.35);
    sim.cover_aim.step_toward(sim, p, s, 0.5, sim.rules.vitesse_decalage);
    EXPECT_EQ(p.pos, p.anchor);
    // Without a cover there is nothing to search.
    p.cover = -1;
    p.peek_age = 0;
    const PeekSolution none = sim.cover_aim.solve(sim, p, {18, 20}, 0.5);
    EXPECT_FALSE(none.clear);
    EXPECT_DOUBLE_EQ(p.peek_age, 0.0);
}

TEST(CoverAim, TheOuterSideOfASnakeRailIsKept) {
    Stage st(peek_modules());
    st.go();
    Simulation& sim = st.sim;
    // On the rail's outer side (x < 5), aiming past the high box beyond the rail.
    SimPlayer& p = anchored(st, 0, {4.05, 22.5}, 1);
    const PeekSolution s = sim.cover_aim.solve(sim, p, {12, 22.5}, 0.9);
    ASSERT_TRUE(s.clear);
    const double half = 0.4;
    EXPECT_LE(s.goal.x, 5 - (half + sim.rules.rayon_m + 0.04) + 1e-9);
    EXPECT_GT(std::fabs(s.goal.y - 22.5), 0.5);
}

TEST(CoverAim, RoutesAroundTheObstacleStayNear) {
    Stage st(peek_modules());
    st.go();
    Simulation& sim = st.sim;
    const Obstacle& wall = sim.modules[0];
    // Round the corner of the wall with one bend.
    const auto r = CoverAim::local_route(sim, {19, 26}, {20.7, 24.4}, wall, {0, 0});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(sim.walkable_segment({19, 26}, r[0]));
    EXPECT_TRUE(sim.walkable_segment(r[0], r[1]));
    // To the far side of the 4 m wall from its middle: every bend lies beyond 2.5 m.
    EXPECT_TRUE(CoverAim::local_route(sim, {18, 26}, {18, 23.9}, wall, {0, 0}).empty());
    // A straight walkable line needs no bend.
    const auto straight = CoverAim::local_route(sim, {17, 26}, {19, 26}, wall, {0, 0});
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(straight[0], Vec2(19, 26));
}

TEST(CoverAim, NeverStepsOntoAMate) {
    Stage st(peek_modules());
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = anchored(st, 0, {18, 26}, 0);
    const Vec2 target{18, 14};
    const PeekSolution s = sim.cover_aim.solve(sim, p, target, 1.2);
    ASSERT_TRUE(s.clear);
    SimPlayer& mate = st.put(1, s.goal);
    mate.mode = "hold";
    const double limit = 2 * sim.rules.rayon_m + 0.06;
    for (int i = 0; i < 120; ++i) {
        sim.cover_aim.step_toward(sim, p, s, 1.0 / 60.0, sim.rules.vitesse_decalage);
        EXPECT_GE(p.pos.distance_to(mate.pos), limit - 1e-9);
    }
    EXPECT_TRUE(CoverAim::occupied(sim, p, s.goal));
    // With the mate there, a new search picks another spot.
    p.pos = p.anchor;
    p.peek_age = 0;
    const PeekSolution other = sim.cover_aim.solve(sim, p, target, 1.2);
    if (other.clear) {
        EXPECT_GE(other.goal.distance_to(mate.pos), limit);
    }
}
