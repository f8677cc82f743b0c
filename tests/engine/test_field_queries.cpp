// The fast field queries (cell masks, the last-blocker hint, the line memo) answer as their plain
// definitions do: every obstacle tested, in order, with no cache.
#include <gtest/gtest.h>

#include "engine/rng.h"
#include "sim_fixture.h"

namespace velkora::test {
namespace {

bool plain_free(const Simulation& sim, Vec2 p) {
    const double r = sim.rules.rayon_m;
    if (p.x < r || p.x > sim.rules.largeur_m - r || p.y < r || p.y > sim.rules.longueur_m - r) return false;
    for (const Obstacle& m : sim.modules)
        if (Geo::ground_inside(p, m, r + 0.04)) return false;
    return true;
}

bool plain_line(const Simulation& sim, Vec2 a, double ha, Vec2 b, double hb) {
    for (const Obstacle& m : sim.modules)
        if (Geo::bunker_hit(at_height(a, ha), at_height(b, hb), m) >= 0.0) return false;
    return true;
}

bool plain_near_line(const Simulation& sim, Vec2 o, double h, Vec2 t, double ht) {
    const double d = o.distance_to(t);
    const double f = std::min(1.0, 3.5 / std::max(d, 0.01));
    const Vec2 dir = d > 0 ? (t - o) / d : Vec2{0, 0};
    const Vec2 side{dir.y * 0.12, -dir.x * 0.12};
    for (int k = -1; k <= 1; ++k) {
        const Vec2 off = side * static_cast<double>(k);
        if (!plain_line(sim, o + off, h, o + (t - o) * f + off, h + (ht - h) * f)) return false;
    }
    return true;
}

// Points spread over the field and its margins, half of them close to an obstacle so that the
// edges of footprints and shapes are crossed often.
Vec2 draw_point(Rng& rng, const Simulation& sim) {
    if (rng.below(2) == 0 || sim.modules.empty())
        return {rng.uniform(-1.0, sim.rules.largeur_m + 1.0), rng.uniform(-1.0, sim.rules.longueur_m + 1.0)};
    const Obstacle& m = sim.modules[rng.below(static_cast<int>(sim.modules.size()))];
    const double reach = std::max(m.w, m.d) * 0.5 + 1.5;
    return {m.x + rng.uniform(-reach, reach), m.y + rng.uniform(-reach, reach)};
}

TEST(FieldQueries, FastQueriesAgreeWithThePlainDefinitionsOnEveryOfficialLayout) {
    ASSERT_GT(official_count(), 0);
    for (int layout = 0; layout < official_count(); ++layout) {
        Simulation sim;
        ASSERT_TRUE(sim.setup(official_data(), layout, 1, 11)) << layout;
        Rng rng(1000 + layout);
        int blocked = 0, clear = 0, solid = 0;
        for (int i = 0; i < 4000; ++i) {
            const Vec2 p = draw_point(rng, sim);
            const bool free = sim.is_free(p);
            ASSERT_EQ(free, plain_free(sim, p))
                << "layout " << layout << " is_free(" << p.x << ", " << p.y << ")";
            solid += !free;

            const Vec2 a = draw_point(rng, sim), b = draw_point(rng, sim);
            const double ha = rng.uniform(0.1, 2.2), hb = rng.uniform(0.1, 2.2);
            const bool want = plain_line(sim, a, ha, b, hb);
            // Twice: the second answer comes from the memo.
            for (int k = 0; k < 2; ++k)
                ASSERT_EQ(sim.line_clear(a, ha, b, hb), want)
                    << "layout " << layout << " line_clear((" << a.x << ", " << a.y << ", " << ha << "), ("
                    << b.x << ", " << b.y << ", " << hb << "))";
            (want ? clear : blocked) += 1;

            // Short shots too, where the 3.5 m test covers the whole line.
            const Vec2 t = rng.below(2) ? b : a + (b - a).normalized() * rng.uniform(0.0, 4.0);
            ASSERT_EQ(sim.near_line_clear(a, ha, t, hb), plain_near_line(sim, a, ha, t, hb))
                << "layout " << layout << " near_line_clear((" << a.x << ", " << a.y << "), (" << t.x << ", "
                << t.y << "))";
        }
        // The draw reaches both answers of every query, or the comparison would prove little.
        EXPECT_GT(blocked, 400) << layout;
        EXPECT_GT(clear, 400) << layout;
        EXPECT_GT(solid, 200) << layout;
    }
}

// Whether the ground segment a-b crosses m's bounding box grown by g.
bool crosses_box(Vec2 a, Vec2 b, const Obstacle& m, double g) {
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {m.x - m.half_x - g, m.y - m.half_y - g}, hi[2] = {m.x + m.half_x + g, m.y + m.half_y + g};
    const double from[2] = {a.x, a.y};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (from[k] < lo[k] || from[k] > hi[k]) return false;
            continue;
        }
        double ta = (lo[k] - from[k]) / d[k], tb = (hi[k] - from[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// A line's mask holds every obstacle whose box, grown by the grid's padding, the line crosses:
// steep, flat, axis-aligned and diagonal lines, lines along cell edges and through cell corners
// (the 2 m cells' corners lie on even field coordinates), and lines leaving the field.
TEST(FieldQueries, LineMasksHoldEveryObstacleTheLineCanReach) {
    ASSERT_GT(official_count(), 0);
    for (int layout = 0; layout < official_count(); ++layout) {
        Simulation sim;
        ASSERT_TRUE(sim.setup(official_data(), layout, 1, 11)) << layout;
        Rng rng(500 + layout);
        const double w = sim.rules.largeur_m, l = sim.rules.longueur_m;
        auto corner = [&] { return Vec2{2.0 * rng.below(static_cast<int>(w / 2) + 1), 2.0 * rng.below(static_cast<int>(l / 2) + 1)}; };
        long long reached = 0;
        for (int i = 0; i < 6000; ++i) {
            Vec2 a = draw_point(rng, sim), b = draw_point(rng, sim);
            switch (i % 6) {
            case 1: b.x = a.x; break;                              // along y
            case 2: b.y = a.y; break;                              // along x
            case 3: a = corner(); b = a + Vec2{1, 1} * (2.0 * (1 + rng.below(8))); break; // corner to corner
            case 4: a = corner(); b = corner(); break;
            case 5: b = a; break;                                  // a point
            default: break;
            }
            for (const LineGrid* grid : {&sim.line_grid, &sim.wide_grid}) {
                const LineGrid::Mask mask = grid->along(a, b);
                for (int k = 0; k < static_cast<int>(sim.modules.size()); ++k) {
                    if (!crosses_box(a, b, sim.modules[k], grid->pad)) continue;
                    ++reached;
                    ASSERT_TRUE((mask[k >> 6] >> (k & 63)) & 1ull)
                        << "layout " << layout << " pad " << grid->pad << " obstacle " << k << " line (" << a.x
                        << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
                }
            }
        }
        EXPECT_GT(reached, 5000) << layout;
    }
}

} // namespace
} // namespace velkora::test
