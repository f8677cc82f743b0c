// Walking grid and field queries of the simulation.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/cover_aim.h"
#include "engine/memo_hash.h"
#include "engine/simulation.h"

namespace velkora {

// The grid's masks cover margins up to its padding only; a wider margin, or a grid not built yet,
// falls back to testing every module. Both ways give a yes as soon as one grown footprint holds
// the point.
bool Simulation::in_footprint_grown(Vec2 p, double margin) const {
    if (!point_grid.built() || margin > point_grid.pad) {
        for (const Obstacle& m : modules)
            if (Geo::ground_inside(p, m, margin)) return true;
        return false;
    }
    const LineGrid::Mask& mask = point_grid.at(p);
    const int count = static_cast<int>(modules.size());
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t bits = mask[w]; bits; bits &= bits - 1) {
            // Turns a bit position into a module index: bit 3 of word 1 is module 67. The loop
            // clears the lowest set bit each time, so indices rise and the first one past the
            // count ends the search.
            const int k = w * 64 + __builtin_ctzll(bits);
            if (k >= count) return false;
            if (Geo::ground_inside(p, modules[k], margin)) return true;
        }
    return false;
}

bool Simulation::is_free(Vec2 p) const {
    const double r = rules.rayon_m;
    // Written as a negated conjunction so that a NaN coordinate, for which each comparison fails,
    // is rejected as well.
    if (!(p.x >= r && p.x <= rules.largeur_m - r && p.y >= r && p.y <= rules.longueur_m - r)) return false;
    return !in_footprint_grown(p, r + 0.04);
}

// Must run again whenever the modules or field sizes change: shapes, grids and remembered answers
// all describe the modules present at this call. The point grid comes before the solid map, which
// queries it through is_free.
void Simulation::build_navigation() {
    crawl_rails_.clear();
    shapes_.clear();
    shapes_.reserve(modules.size());
    for (const Obstacle& m : modules)
        shapes_.push_back(Geo::shape(m));
    for (int i = 0; i < static_cast<int>(modules.size()); ++i)
        if (crawl_rail(modules[i])) crawl_rails_.push_back(i);
    // One bit per crawl rail, laid out like the grid masks so that the two can be combined: rail
    // 70 is bit 6 of word 1.
    crawl_mask_ = {0, 0};
    for (int i : crawl_rails_)
        if (i < LineGrid::MAX_OBSTACLES) crawl_mask_[i >> 6] |= 1ull << (i & 63);
    line_memo_.assign(LINE_MEMO, LineMemo{});
    sight_memo_.assign(SIGHT_MEMO, SightMemo{});
    spot_filters_.assign(SPOT_FILTERS, SpotFilter{});
    shelter_memo_.fill(ShelterMemo{});
    line_grid.build(modules, rules.largeur_m, rules.longueur_m, 0.3);
    point_grid.build(modules, rules.largeur_m, rules.longueur_m, 1.1);
    wide_grid.build(modules, rules.largeur_m, rules.longueur_m, 1.3);
    const double s = rules.navigation_pas_m;
    // The extra one counts the nodes on both edges: 36 m at a step of 0.5 gives 73 columns,
    // numbered 0 to 72.
    const int cols = static_cast<int>(std::floor(rules.largeur_m / s)) + 1;
    const int rows = static_cast<int>(std::floor(rules.longueur_m / s)) + 1;
    std::vector<std::uint8_t> solid(static_cast<std::size_t>(cols) * rows, 0);
    // Nodes keep a distance that grows with the step, on top of the body radius. is_free adds the
    // field borders, which the footprint test does not know.
    const double margin = rules.rayon_m + 0.4 * s;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const Vec2 p{i * s, j * s};
            solid[j * cols + i] = (!is_free(p) || in_footprint_grown(p, margin)) ? 1 : 0;
        }
    nav.build(cols, rows, s, std::move(solid));
    vault_navigation.build(*this);
}

// Returns p, clamped to the field, when it is usable, otherwise the first usable point on widening
// rings. Needs build_navigation first, because it reads the grid and its step; NO_POINT,
// recognised by a negative x, means failure.
Vec2 Simulation::free_spot(Vec2 p) const {
    if (!p.finite()) return NO_POINT;
    p.x = std::clamp(p.x, 0.6, rules.largeur_m - 0.6);
    p.y = std::clamp(p.y, 0.6, rules.longueur_m - 0.6);
    const double s = nav.step;
    // The point must be free and its nearest node open, so that a path search can start or end
    // there.
    auto usable = [&](Vec2 c) {
        const int i = static_cast<int>(std::lround(c.x / s)), j = static_cast<int>(std::lround(c.y / s));
        return nav.in_grid(i, j) && !nav.solid(i, j) && is_free(c);
    };
    if (usable(p)) return p;
    // The directions 2 pi i / 24, computed once.
    static const std::array<Vec2, 24> ways = [] {
        std::array<Vec2, 24> w;
        for (int i = 0; i < 24; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 24.0;
            w[i] = {std::cos(a), std::sin(a)};
        }
        return w;
    }();
    // Twelve rings of one step each: with a step of 0.25 the search reaches 3 m. Candidates off
    // the field are turned down by usable.
    for (int ring = 1; ring <= 12; ++ring)
        for (int i = 0; i < 24; ++i) {
            const Vec2 c{p.x + ways[i].x * ring * s, p.y + ways[i].y * ring * s};
            if (usable(c)) return c;
        }
    return NO_POINT;
}

// An empty result means no route. The search fills the shared cells_scratch_, so its cells last
// only until the next call.
std::vector<Vec2> Simulation::path_between(Vec2 a, Vec2 b) {
    std::vector<Vec2> out;
    const Vec2 sa = free_spot(a), sb = free_spot(b);
    if (sa.x < 0 || sb.x < 0) return out;
    const double s = nav.step;
    const int ai = static_cast<int>(std::lround(sa.x / s)), aj = static_cast<int>(std::lround(sa.y / s));
    const int bi = static_cast<int>(std::lround(sb.x / s)), bj = static_cast<int>(std::lround(sb.y / s));
    if (!nav.in_grid(ai, aj) || !nav.in_grid(bi, bj)) return out;
    if (!nav.find(ai, aj, bi, bj, cells_scratch_)) return out;
    std::size_t k = 0;
    // Skips leading nodes within 0.2 m of the start, which could otherwise send the player a
    // little backwards first.
    while (k < cells_scratch_.size()) {
        const int c = cells_scratch_[k];
        if (nav.point(c % nav.cols, c / nav.cols).distance_to(a) > 0.2) break;
        ++k;
    }
    for (; k < cells_scratch_.size(); ++k) {
        // A cell is row * cols + column: with 73 columns, cell 150 is column 4 of row 2.
        const int c = cells_scratch_[k];
        out.push_back(nav.point(c % nav.cols, c / nav.cols));
    }
    // Nodes lie on the grid, so the exact end is added when the last one is more than 2 cm away.
    // This also covers a path whose nodes were all skipped.
    if (out.empty() || out.back().distance_to(sb) > 0.02) out.push_back(sb);
    return out;
}

// Adds the legs in order, using its own copy of from as the moving start; an empty path gives 0.
double Simulation::route_length(Vec2 from, const PathList& path) {
    double total = 0;
    for (const Vec2& q : path) {
        total += from.distance_to(q);
        from = q;
    }
    return total;
}

double Simulation::route_length(Vec2 from, const std::vector<Vec2>& path) {
    double total = 0;
    for (const Vec2& q : path) {
        total += from.distance_to(q);
        from = q;
    }
    return total;
}

Route Simulation::vault_route(Vec2 a, Vec2 b) {
    return vault_navigation.route(*this, a, b);
}

bool Simulation::low_rail(const Obstacle& m) {
    return VaultNavigation::is_low(m);
}

// Works in each low rail's own frame, x across and y along, so that rotated rails need no special
// case. The closest rail within 1 m across wins, and on equal gaps the later one.
RailSpot Simulation::rail_destination(const SimPlayer& p, Vec2 click) const {
    RailSpot result;
    double best_gap = 1.0;
    for (int i = 0; i < static_cast<int>(modules.size()); ++i) {
        const Obstacle& m = modules[i];
        if (!low_rail(m)) continue;
        const VaultNavigation::Frame f = VaultNavigation::frame(m);
        const Vec2 c = f.to_frame(click);
        const double u = c.x, v = c.y;
        const double u0 = f.to_frame(p.pos).x;
        if (std::fabs(v) > f.length / 2) continue;
        const double gap = std::max(0.0, std::fabs(u) - f.width / 2);
        if (gap > best_gap) continue;
        double side = u > 0 ? 1.0 : (u < 0 ? -1.0 : 0.0);
        // A click on the rail itself means crossing it: the side opposite the player is taken.
        // With a width of 0.8, a click at 0.3 and the player at 2.0, the side becomes -1.
        if (std::fabs(u) <= f.width / 2 + 0.1) side = u0 > 0 ? -1.0 : (u0 < 0 ? 1.0 : 0.0);
        if (side == 0) side = 1.0;
        // Keeps places away from the rail's ends; a rail too short for that collapses to its
        // middle.
        const double range = std::max(0.0, f.length / 2 - f.width / 2 - 0.15);
        const double along = std::clamp(v, -range, range);
        const double across = side * (f.width / 2 + rules.rayon_m + 0.2);
        Vec2 spot = NO_POINT;
        static constexpr double OFFSETS[] = {0, 0.8, -0.8, 1.6, -1.6, 2.4, -2.4, 3.2, -3.2};
        // Tries places alternately on both sides of the click, clamped to the rail, until one is
        // free and not claimed by a teammate.
        for (double o : OFFSETS) {
            const Vec2 cand = f.to_world({across, std::clamp(along + o, -range, range)});
            if (is_free(cand) && !occupied_cover(cand, p.id, p.team)) {
                spot = cand;
                break;
            }
        }
        // Set even when no place was free, so found with a pos of NO_POINT means that a rail was
        // clicked but is full.
        result.found = true;
        result.pos = spot;
        result.cover = i;
        best_gap = gap;
    }
    return result;
}

bool Simulation::crawl_rail(const Obstacle& m) {
    return m.crawl;
}

// Stores the index of the closest crawl rail around the player, or -1. The modules are read only;
// crawl_cover is the one thing changed.
void Simulation::update_crawl_cover(SimPlayer& p) const {
    int best = -1;
    double best_gap = 0;
    const double margin = rules.rayon_m + 0.55;
    // Rails whose grown box cannot hold the player are skipped by the point grid's mask.
    static const LineGrid::Mask all{~0ull, ~0ull};
    const LineGrid::Mask& near = point_grid.built() && margin <= point_grid.pad ? point_grid.at(p.pos) : all;
    // The rails in increasing order, as listed in crawl_rails_.
    const int count = static_cast<int>(modules.size());
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t bits = near[w] & crawl_mask_[w]; bits; bits &= bits - 1) {
            const int i = w * 64 + __builtin_ctzll(bits);
            if (i >= count) break;
            const Obstacle& m = modules[i];
            if (!crawl_rail(m) || !Geo::ground_inside(p.pos, m, margin)) continue;
            const double g = CoverAim::gap(p.pos, m);
            // The strict comparison keeps the lower index when two rails are equally close.
            if (best < 0 || g < best_gap) {
                best = i;
                best_gap = g;
            }
        }
    p.crawl_cover = best;
}

// The stored index may date from before a move, so the distance is checked again with the margin
// used to store it.
bool Simulation::crawling(const SimPlayer& p) const {
    if (p.crawl_cover < 0 || p.crawl_cover >= static_cast<int>(modules.size()) || p.jumping()) return false;
    const Obstacle& m = modules[p.crawl_cover];
    return crawl_rail(m) && Geo::ground_inside(p.pos, m, rules.rayon_m + 0.55);
}

bool Simulation::walkable_segment(Vec2 a, Vec2 b) const {
    // One sample for a step clearly shorter than 0.15 m, without the root and the division.
    const Vec2 ab = b - a;
    // Samples are at most 0.15 m apart: 0.5 m gives 4, each 0.125 m from the next. The limit
    // 0.0224 sits just under 0.15 squared. The start a is not sampled, the end b is.
    const int n = ab.length_squared() < 0.0224 ? 1
                                               : std::max(1, static_cast<int>(std::ceil(a.distance_to(b) / 0.15)));
    for (int i = 1; i <= n; ++i)
        if (!is_free(a + (b - a) * (static_cast<double>(i) / n))) return false;
    return true;
}

// With hint_first false the caller must already have tested the last blocker, because the loop
// skips it either way. A newly found blocker becomes the hint for the next line.
bool Simulation::line_clear_in(const LineGrid::Mask& mask, Vec2 a, double ha, Vec2 b, double hb,
                               bool hint_first) const {
    const Vec3 p = at_height(a, ha), q = at_height(b, hb);
    const int count = static_cast<int>(modules.size());
    // The answer does not depend on the order: the last blocker first, as it often blocks again.
    const int hint = line_hint_;
    if (hint_first && hint >= 0 && hint < count && ((mask[hint >> 6] >> (hint & 63)) & 1ull)) {
        const Obstacle& m = modules[hint];
        if (Geo::may_touch(p, q, m) && obstacle_hit(p, q, hint) >= 0.0) return false;
    }
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t bits = mask[w]; bits; bits &= bits - 1) {
            const int k = w * 64 + __builtin_ctzll(bits);
            if (k >= count) return true;
            if (k == hint) continue;
            const Obstacle& m = modules[k];
            if (Geo::may_touch(p, q, m) && obstacle_hit(p, q, k) >= 0.0) {
                line_hint_ = k;
                return false;
            }
        }
    return true;
}

LineGrid::Mask Simulation::lines_near(const LineGrid::Mask& mask, Vec2 a, double ha, Vec2 b, double hb,
                                      double reach) const {
    // Every point of such a line lies within `reach` of the segment a-b, so a line can only touch
    // a bounding box that a-b passes within `reach` of (kept with a margin for rounding).
    const double g = reach + 0.05;
    const int count = std::min<int>(static_cast<int>(modules.size()), LineGrid::MAX_OBSTACLES);
    const double dx = b.x - a.x, dy = b.y - a.y;
    LineGrid::Mask out{0, 0};
    for (int w = 0; w < 2; ++w)
        for (std::uint64_t bits = mask[w]; bits; bits &= bits - 1) {
            const int k = w * 64 + __builtin_ctzll(bits);
            if (k >= count) break;
            const Obstacle& m = modules[k];
            // A line with both ends above the module's top, or both below the ground, cannot meet
            // it and is dropped before the clipping.
            if ((ha > m.h && hb > m.h) || (ha < 0.0 && hb < 0.0)) continue;
            // Each pair is a condition p * t <= q on the segment's parameter, one per side of the
            // grown box. With a.x 0, dx 10, a box centred at x 5, half_x 1 and g 0.55, the x sides
            // leave t between 0.345 and 0.655.
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {a.x - (m.x - m.half_x - g), (m.x + m.half_x + g) - a.x,
                                 a.y - (m.y - m.half_y - g), (m.y + m.half_y + g) - a.y};
            double t0 = 0.0, t1 = 1.0;
            if (Geo::clip_range(p, q, t0, t1)) out[w] |= 1ull << (k & 63);
        }
    return out;
}

namespace {
// The size must be a power of two, as the mask replaces a modulo. The tag keeps a plain line and a
// near line with the same ends apart.
std::size_t memo_slot(std::uint32_t tag, Vec2 a, double ha, Vec2 b, double hb, std::size_t size) {
    return static_cast<std::size_t>(line_hash(tag, a, ha, b, hb)) & (size - 1);
}
} // namespace

// Different lines can share a slot, so all six values and the tag are compared exactly. On false,
// clear is left unset and must not be read.
bool Simulation::remembered(std::size_t slot, std::uint32_t tag, Vec2 a, double ha, Vec2 b, double hb,
                            bool& clear) const {
    const LineMemo& m = line_memo_[slot];
    if (m.tag != tag || m.ax != a.x || m.ay != a.y || m.ha != ha || m.bx != b.x || m.by != b.y || m.hb != hb)
        return false;
    clear = m.clear;
    return true;
}

bool Simulation::line_clear_uncached(Vec2 a, double ha, Vec2 b, double hb) const {
    // The last blocker first, before the line's mask is worked out: an obstacle that blocks the
    // line is in its mask anyway.
    const int hint = line_hint_;
    if (hint >= 0 && hint < static_cast<int>(modules.size()) && hint < LineGrid::MAX_OBSTACLES) {
        const Vec3 p = at_height(a, ha), q = at_height(b, hb);
        if (Geo::may_touch(p, q, modules[hint]) && obstacle_hit(p, q, hint) >= 0.0) return false;
        return line_clear_in(line_grid.along(a, b), a, ha, b, hb, false);
    }
    return line_clear_in(line_grid.along(a, b), a, ha, b, hb);
}

// Before build_navigation the memo is empty and the line is computed directly. Afterwards each new
// answer replaces whatever its slot held, which stays valid only while the modules do not change.
bool Simulation::line_clear(Vec2 a, double ha, Vec2 b, double hb) const {
    if (line_memo_.empty()) return line_clear_uncached(a, ha, b, hb);
    const std::size_t slot = memo_slot(1, a, ha, b, hb, line_memo_.size());
    bool clear;
    if (remembered(slot, 1, a, ha, b, hb, clear)) return clear;
    clear = line_clear_uncached(a, ha, b, hb);
    line_memo_[slot] = {a.x, a.y, ha, b.x, b.y, hb, 1, clear};
    return clear;
}

bool Simulation::near_line_clear(Vec2 o, double h, Vec2 t, double ht) const {
    if (line_memo_.empty()) return near_line_clear_uncached(o, h, t, ht);
    const std::size_t slot = memo_slot(2, o, h, t, ht, line_memo_.size());
    bool clear;
    if (remembered(slot, 2, o, h, t, ht, clear)) return clear;
    clear = near_line_clear_uncached(o, h, t, ht);
    line_memo_[slot] = {o.x, o.y, h, t.x, t.y, ht, 2, clear};
    return clear;
}

bool Simulation::near_line_clear_uncached(Vec2 o, double h, Vec2 t, double ht) const {
    const double d = o.distance_to(t);
    const double f = std::min(1.0, 3.5 / std::max(d, 0.01));
    const Vec2 dir = d > 0 ? (t - o) / d : Vec2{0, 0};
    const Vec2 side{dir.y * 0.12, -dir.x * 0.12};
    const Vec2 end = o + (t - o) * f;
    const double he = h + (ht - h) * f;
    // The last blocker first, before the mask is worked out (it is in the mask when it blocks).
    const int hint = line_hint_;
    // When the hint was tried here on all three lines, line_clear_in is told not to test it again.
    // The hint cannot change between those calls, since finding a new blocker returns at once.
    const bool tried = hint >= 0 && hint < static_cast<int>(modules.size()) && hint < LineGrid::MAX_OBSTACLES;
    if (tried)
        for (int k = -1; k <= 1; ++k) {
            const Vec2 off = side * static_cast<double>(k);
            const Vec3 p = at_height(o + off, h), q = at_height(end + off, he);
            if (Geo::may_touch(p, q, modules[hint]) && obstacle_hit(p, q, hint) >= 0.0) return false;
        }
    // The side lines lie within the grid's padding of the middle one: one mask serves all three.
    const LineGrid::Mask mask = line_grid.along(o, end);
    for (int k = -1; k <= 1; ++k) {
        const Vec2 off = side * static_cast<double>(k);
        if (!line_clear_in(mask, o + off, h, end + off, he, !tried)) return false;
    }
    return true;
}

// Returns -1 when no module is closer than distance_couverture_m, which is both the limit and the
// starting best.
int Simulation::nearest_cover(Vec2 p) const {
    int best = -1;
    double best_d = rules.distance_couverture_m;
    for (int i = 0; i < static_cast<int>(modules.size()); ++i) {
        const double d = Geo::rect_gap(p, modules[i]);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Compares destinations rather than positions, so a place counts as taken as soon as a living
// teammate heads for it. The player's own id is left out.
bool Simulation::occupied_cover(Vec2 pos, int id, int team) const {
    for (const SimPlayer& q : players)
        if (q.alive && q.id != id && q.team == team && q.dest.distance_to(pos) < 0.7) return true;
    return false;
}

int Simulation::alive_count(int team) const {
    int n = 0;
    for (const SimPlayer& q : players)
        if (q.alive && q.team == team) ++n;
    return n;
}

// Also true for a coached team with nobody left alive. The count is raised only after the alive
// and team tests pass.
bool Simulation::manual_only(int team) const {
    if (!coached(team)) return false;
    int n = 0; // alive_count(team) <= 1, stopping at the second one alive
    for (const SimPlayer& q : players)
        if (q.alive && q.team == team && ++n > 1) return false;
    return true;
}

} // namespace velkora
