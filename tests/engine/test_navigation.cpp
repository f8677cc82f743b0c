// Walking grid, free spots, grid paths, the walk-and-vault graph and the snake rule.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/snake_cover.h"
#include "sim_fixture.h"

using namespace velkora;
using velkora::test::data_with_modules;
using velkora::test::module;
using velkora::test::official_count;
using velkora::test::official_data;

namespace {
bool inside_any(const Simulation& sim, Vec2 p) {
    for (const Obstacle& m : sim.modules)
        if (Geo::ground_inside(p, m)) return true;
    return false;
}
} // namespace

// No free spot, grid path point or smoothed route ever lies inside an obstacle footprint, and
// every straight leg of a route is walkable.
TEST(Navigation, NothingLiesInsideAFootprintOnOfficialLayouts) {
    ASSERT_GT(official_count(), 0);
    for (int l = 0; l < official_count(); ++l) {
        Simulation sim;
        ASSERT_TRUE(sim.setup(official_data(), l, 1, 5));
        Rng rng(l + 1);
        int routes = 0, jumps = 0;
        for (int i = 0; i < 150; ++i) {
            const Vec2 a{rng.uniform(0, 36), rng.uniform(0, 45)}, b{rng.uniform(0, 36), rng.uniform(0, 45)};
            const Vec2 fa = sim.free_spot(a), fb = sim.free_spot(b);
            ASSERT_GE(fa.x, 0) << "layout " << l;
            EXPECT_FALSE(inside_any(sim, fa)) << "layout " << l;
            EXPECT_TRUE(sim.is_free(fa));
            for (const Vec2& p : sim.path_between(a, b))
                EXPECT_FALSE(inside_any(sim, p)) << "layout " << l;
            const Route r = sim.vault_route(fa, fb);
            if (r.empty()) continue;
            ++routes;
            Vec2 from = fa;
            std::size_t v = 0;
            for (const Vec2& p : r.path) {
                EXPECT_FALSE(inside_any(sim, p)) << "layout " << l;
                const bool jump = v < r.vaults.size() && r.vaults[v].from.distance_to(from) < 1e-9 &&
                                  r.vaults[v].to.distance_to(p) < 1e-9;
                if (jump) {
                    ++v;
                    ++jumps;
                } else {
                    EXPECT_TRUE(sim.walkable_segment(from, p)) << "layout " << l;
                }
                from = p;
            }
            EXPECT_EQ(v, r.vaults.size());
            EXPECT_LT(r.path.back().distance_to(fb), 1e-9);
        }
        EXPECT_GT(routes, 100) << "layout " << l;
        (void)jumps;
    }
}

TEST(Navigation, FreeSpotClampsAndGivesUp) {
    const MatchData d =
        data_with_modules({module("box", 18, 22.5, 16, 18, 2), module("box", 18, 8, 2, 2, 1)});
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 1));
    EXPECT_EQ(sim.free_spot({0, 0}), Vec2(0.6, 0.6));
    EXPECT_EQ(sim.free_spot({18, 22.5}), NO_POINT); // nothing free within 12 grid steps
    const Vec2 spot = sim.free_spot({18, 8});       // inside the small box: first ring with a free spot
    ASSERT_GE(spot.x, 0);
    EXPECT_TRUE(sim.is_free(spot));
    EXPECT_LT(spot.distance_to({18, 8}), 13 * sim.rules.navigation_pas_m);
    // A grid path to a point inside an obstacle ends at that point's free spot.
    const auto path = sim.path_between({4, 40}, {18, 8});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), spot);
    // A start within 0.2 m of the first grid point does not repeat it.
    const auto from_cell = sim.path_between({4.05, 40.0}, {4, 30});
    ASSERT_FALSE(from_cell.empty());
    EXPECT_GT(from_cell.front().distance_to({4.05, 40.0}), 0.2);
    EXPECT_TRUE(sim.walkable_segment({4, 40}, {4, 40}));
    EXPECT_FALSE(sim.walkable_segment({18, 8}, {18, 8}));
}

TEST(Navigation, RoutesAreTheSameEveryTime) {
    Simulation a, b;
    ASSERT_TRUE(a.setup(official_data(), 0, 1, 3));
    ASSERT_TRUE(b.setup(official_data(), 0, 2, 9));
    Rng rng(4);
    for (int i = 0; i < 40; ++i) {
        const Vec2 p = a.free_spot({rng.uniform(0, 36), rng.uniform(0, 45)});
        const Vec2 q = a.free_spot({rng.uniform(0, 36), rng.uniform(0, 45)});
        EXPECT_EQ(a.vault_route(p, q).path, b.vault_route(p, q).path);
        EXPECT_EQ(a.vault_route(p, q).path, a.vault_route(p, q).path);
        EXPECT_EQ(a.path_between(p, q), b.path_between(p, q));
    }
}

TEST(Navigation, VaultsOverLowRails) {
    // A long snake rail 0.8 m high across the field's middle third: going round is longer.
    const MatchData d =
        data_with_modules({module("snake", 18, 22.5, 0.8, 14, 0.8, 90), module("box", 8, 10, 1.2, 1.2, 0.8)});
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 1));
    const Route r = sim.vault_route({18, 26}, {18, 19});
    ASSERT_FALSE(r.empty());
    ASSERT_EQ(r.vaults.size(), 1u);
    EXPECT_NEAR(r.vaults[0].height, 1.45, 1e-9);
    const double off = std::fabs(r.vaults[0].from.y - 22.5) - 0.4 - sim.rules.rayon_m;
    EXPECT_TRUE(std::fabs(off - 0.45) < 1e-6 || std::fabs(off - 0.2) < 1e-6 || std::fabs(off - 0.8) < 1e-6)
        << off;
    // The low box is jumped both ways, the snake only across.
    int across_box = 0, along_box = 0, snake_jumps = 0;
    for (const auto& [key, jump] : sim.vault_navigation.jumps) {
        const Vec2 mid = (jump.from + jump.to) * 0.5;
        if (mid.distance_to({8, 10}) < 1.0) {
            if (std::fabs(jump.from.x - jump.to.x) > 0.1) ++across_box;
            if (std::fabs(jump.from.y - jump.to.y) > 0.1) ++along_box;
        } else {
            ++snake_jumps;
            EXPECT_NEAR(jump.from.x, jump.to.x, 1e-9);
        }
    }
    EXPECT_GT(across_box, 0);
    EXPECT_GT(along_box, 0);
    EXPECT_GT(snake_jumps, 10);
    // A destination inside an obstacle footprint has no route.
    EXPECT_TRUE(sim.vault_route({18, 26}, {8, 10}).empty());
}

TEST(Navigation, HighObstacleBehindALowOneRemovesThePortal) {
    const MatchData open =
        data_with_modules({module("box", 10, 20, 1.2, 1.2, 0.8), module("box", 30, 30, 1, 1, 1)});
    const MatchData blocked =
        data_with_modules({module("box", 10, 20, 1.2, 1.2, 0.8), module("box", 11.25, 20, 0.4, 4, 1.8)});
    Simulation a, b;
    ASSERT_TRUE(a.setup(open, 0, 1, 1));
    ASSERT_TRUE(b.setup(blocked, 0, 1, 1));
    EXPECT_GT(a.vault_navigation.portals.size(), b.vault_navigation.portals.size());
}

TEST(Navigation, SnakeRuleAndRailSpots) {
    const MatchData d =
        data_with_modules({module("snake", 11.9, 22.5, 0.8, 10, 0.8),
                           module("snake", 24.1, 30, 0.8, 6, 0.8, 90), module("box", 20, 15, 2, 2, 1.2)});
    Simulation sim;
    ASSERT_TRUE(sim.setup(d, 0, 1, 1));
    const Obstacle& rail = sim.modules[0];
    EXPECT_TRUE(SnakeCover::is_outer(rail));
    Obstacle at12 = rail;
    at12.x = 12;
    at12.refresh();
    EXPECT_FALSE(SnakeCover::is_outer(at12));
    EXPECT_EQ(SnakeCover::outside_sign(rail), -1);
    EXPECT_EQ(SnakeCover::outside_sign(sim.modules[1]), 0); // lies across the field
    EXPECT_EQ(SnakeCover::destination(sim, sim.modules[1], {24, 30}), NO_POINT);
    // A click beyond the rail's end comes back to 0.15 m short of its straight part.
    const Vec2 end = SnakeCover::destination(sim, rail, {11.9, 40});
    ASSERT_GE(end.x, 0);
    EXPECT_NEAR(end.y, 22.5 + (10 - 0.8) / 2 - 0.15, 1e-9);
    EXPECT_LT(end.x, 11.9);
    // Tapping on the rail gives the far side from the player; beside it, the tapped side.
    SimPlayer p;
    p.id = 0;
    p.team = 0;
    p.pos = {14, 22};
    const RailSpot on = sim.rail_destination(p, {11.9, 22.5});
    ASSERT_TRUE(on.found);
    EXPECT_LT(on.pos.x, 11.9);
    const RailSpot beside = sim.rail_destination(p, {12.6, 22.5});
    EXPECT_GT(beside.pos.x, 11.9);
    EXPECT_FALSE(sim.rail_destination(p, {14, 22.5}).found);
    EXPECT_EQ(sim.nearest_cover({20, 16 + sim.rules.distance_couverture_m + 1e-9}), -1);
    EXPECT_EQ(sim.nearest_cover({20, 16 + sim.rules.distance_couverture_m - 0.01}), 2);
}
