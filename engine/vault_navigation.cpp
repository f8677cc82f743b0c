/*
 * Finds walking routes that may vault over low modules. build() lays a grid of free points, adds a
 * pair of portal nodes for each possible vault and links them all into one graph. route() tries
 * the straight line first, then attaches both ends to the graph as temporary nodes, runs an A*
 * search and smooths the result between vaults. Links are collected in links_ and become visible
 * to the search only after lay_out_links(). Walk tests and attachments are cached, and the caches
 * are dropped when the graph is rebuilt.
 */
#include "engine/vault_navigation.h"
#include "engine/search_heap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/simulation.h"

namespace velkora {

namespace {
// Hashes the bit pattern rather than the numeric value, so fractions are not lost in a conversion
// to integer.
std::uint64_t mix(std::uint64_t h, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return h ^ (bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}
std::size_t slot_hash(double ax, double ay, double bx, double by) {
    std::uint64_t h = 1469598103934665603ull;
    h = mix(h, ax);
    h = mix(h, ay);
    h = mix(h, bx);
    h = mix(h, by);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}
} // namespace

bool VaultNavigation::is_low(const Obstacle& m) {
    return m.low;
}

// Gives the module axes in which local x crosses the narrow side and local y follows the long one.
// A module with w 3 and d 1 gets a quarter turn added, width 1 and length 3, so a vault always
// runs along local x.
VaultNavigation::Frame VaultNavigation::frame(const Obstacle& m) {
    Frame f;
    f.center = m.center();
    f.angle = m.angle * std::numbers::pi / 180.0 + (m.w > m.d ? std::numbers::pi / 2 : 0.0);
    f.width = std::min(m.w, m.d);
    f.length = std::max(m.w, m.d);
    return f;
}

bool VaultNavigation::present(int id) const {
    return id >= 0 && id < static_cast<int>(present_.size()) && present_[id] != 0;
}

Vec2 VaultNavigation::position(int id) const {
    // The two ids after the last graph node belong to the ends of the current route and have no
    // entry in pos_.
    if (id == next_id) return temp_pos_[0];
    if (id == next_id + 1) return temp_pos_[1];
    return pos_[id];
}

void VaultNavigation::link(int a, int b) {
    links_.emplace_back(a, b);
}

// Among the links laid out last.
bool VaultNavigation::linked(int a, int b) const {
    const auto n = neighbours(a);
    return std::find(n.begin(), n.end(), b) != n.end();
}

// Each node's neighbours in the order its links were made (as if each link had been appended
// to both ends' own lists), in a few reused arrays rather than one list per node.
void VaultNavigation::lay_out_links() {
    const std::size_t n = pos_.size();
    // Counts are stored one place ahead, so the running sum turns them into start offsets. Links
    // (0,1) and (0,2) over three nodes give offsets 0, 2, 3, 4 and targets 1, 2, 0, 0.
    first_.assign(n + 1, 0);
    for (const auto& [a, b] : links_) {
        ++first_[static_cast<std::size_t>(a) + 1];
        ++first_[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t i = 0; i < n; ++i)
        first_[i + 1] += first_[i];
    targets_.resize(2 * links_.size());
    // A separate write cursor per node leaves first_ intact for reading the ranges later.
    fill_.assign(first_.begin(), first_.end() - 1);
    for (const auto& [a, b] : links_) {
        targets_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(a)]++)] = b;
        targets_[static_cast<std::size_t>(fill_[static_cast<std::size_t>(b)]++)] = a;
    }
}

void VaultNavigation::clear_caches() {
    walk_cache_.assign(WALK_SLOTS, WalkSlot{});
    walk_count_ = 0;
    walk_gen_ = 1;
    attachment_cache_.clear();
    attachment_cache_.reserve(ATTACH_MAX);
}

// Looks the segment up in an open-addressed table and asks the simulation only on a miss.
// Direction is part of the key, so a to b and b to a are separate entries.
bool VaultNavigation::can_walk(const Simulation& sim, Vec2 a, Vec2 b) {
    if (walk_cache_.empty()) return sim.walkable_segment(a, b);
    // The mask replaces a modulo and needs WALK_SLOTS to be a power of two.
    std::size_t i = slot_hash(a.x, a.y, b.x, b.y) & (WALK_SLOTS - 1);
    for (;;) {
        WalkSlot& s = walk_cache_[i];
        // A slot of another generation counts as free and ends the probe. WALK_CACHE_MAX must stay
        // below WALK_SLOTS, or a missing key in a full table would be probed for ever.
        if (s.gen != walk_gen_) break;
        if (s.ax == a.x && s.ay == a.y && s.bx == b.x && s.by == b.y) return s.value;
        i = (i + 1) & (WALK_SLOTS - 1);
    }
    const bool value = sim.walkable_segment(a, b);
    if (walk_count_ >= WALK_CACHE_MAX) {
        // Full: start again with an empty cache.
        if (++walk_gen_ == 0) {
            walk_cache_.assign(WALK_SLOTS, WalkSlot{});
            walk_gen_ = 1;
        }
        walk_count_ = 0;
        // The probe above may have moved i away from its home slot. In the emptied table a later
        // lookup would stop at the home slot and miss an entry stored further on.
        i = slot_hash(a.x, a.y, b.x, b.y) & (WALK_SLOTS - 1);
    }
    walk_cache_[i] = {a.x, a.y, b.x, b.y, walk_gen_, value};
    ++walk_count_;
    return value;
}

// Samples 31 points between takeoff and landing and compares the height of the feet with each
// module underneath. Module k and other low modules may be crossed if the feet are high enough;
// any other module in the way refuses the vault.
bool VaultNavigation::clear_vault(const Simulation& sim, Vec2 a, Vec2 b, int k, double jump_height) const {
    if (!sim.is_free(a) || !sim.is_free(b)) return false;
    const double margin = sim.rules.rayon_m + 0.04;
    for (int i = 1; i <= 31; ++i) {
        const double t = i / 32.0;
        const Vec2 p = a + (b - a) * t;
        // The square root makes the curve rise steeply: with a jump height of 1.65 the feet are
        // already at about 0.52 on the first sample and reach 1.65 halfway. The clamp keeps a
        // rounding error below zero out of the root.
        const double feet = std::sqrt(std::max(0.0, std::sin(std::numbers::pi * t))) * jump_height;
        for (int j = 0; j < static_cast<int>(sim.modules.size()); ++j) {
            const Obstacle& m = sim.modules[j];
            if (!Geo::ground_inside(p, m, margin)) continue;
            if ((j != k && !is_low(m)) || m.h > feet - 0.02) return false;
        }
    }
    return true;
}

// Links a point to at most eight grid nodes it can walk to, nearest first. With temp set, the ids
// go into that list and id is not used; otherwise permanent links are made.
void VaultNavigation::connect_ground(const Simulation& sim, int id, Vec2 p,
                                     FixedVec<int, MAX_TEMP_LINKS>* temp) {
    const int ci = std::clamp(static_cast<int>(std::lround(p.x / cell_size)), 0, width - 1);
    const int cj = std::clamp(static_cast<int>(std::lround(p.y / cell_size)), 0, height - 1);
    struct Cand {
        double d;
        int id;
    };
    // Three cells each way from the centre is a 7 by 7 window, hence 49 entries; a wider window
    // needs a larger array.
    Cand cands[49];
    int n = 0;
    for (int j = std::max(0, cj - 3); j <= std::min(height - 1, cj + 3); ++j)
        for (int i = std::max(0, ci - 3); i <= std::min(width - 1, ci + 3); ++i) {
            const int g = j * width + i;
            if (present(g)) cands[n++] = {pos_[g].distance_squared_to(p), g};
        }
    // Breaking ties by id fixes the order, which std::sort does not do for equal elements.
    std::sort(cands, cands + n,
              [](const Cand& x, const Cand& y) { return x.d < y.d || (x.d == y.d && x.id < y.id); });
    int links = 0;
    for (int k = 0; k < n && links < 8; ++k) {
        if (!can_walk(sim, p, pos_[cands[k].id])) continue;
        if (temp)
            temp->push_back(cands[k].id);
        else
            link(id, cands[k].id);
        ++links;
    }
}

void VaultNavigation::build(const Simulation& sim) {
    std::uint64_t h = ObstacleIndex::hash(sim.modules);
    h = mix(h, sim.rules.rayon_m);
    h = mix(h, sim.rules.navigation_pas_m);
    const std::int64_t sig = static_cast<std::int64_t>(h & 0x7FFFFFFFFFFFFFFFull);
    // The graph is kept while the modules, rayon_m and the grid step hash to the same value.
    if (built && sig == signature) return;
    signature = sig;
    built = true;
    portals.clear();
    jumps.clear();
    clear_caches();

    cell_size = sim.rules.navigation_pas_m;
    // The extra one includes the far edge: 36 m at a step of 0.5 gives 73 columns.
    width = static_cast<int>(std::floor(sim.rules.largeur_m / cell_size)) + 1;
    height = static_cast<int>(std::floor(sim.rules.longueur_m / cell_size)) + 1;
    const int grid = width * height;
    pos_.assign(grid, Vec2{});
    present_.assign(grid, 0);
    links_.clear();
    links_.reserve(static_cast<std::size_t>(grid) * 4 + 4096);
    const double margin = sim.rules.rayon_m + 0.4 * cell_size;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const Vec2 p{i * cell_size, j * cell_size};
            pos_[j * width + i] = p;
            present_[j * width + i] = (sim.is_free(p) && !sim.in_footprint_grown(p, margin)) ? 1 : 0;
        }
    // Half of the eight directions is enough, because a link serves both ends; using all eight
    // would create every link twice.
    static constexpr int DI[4] = {1, 0, 1, -1};
    static constexpr int DJ[4] = {0, 1, 1, 1};
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const int a = j * width + i;
            if (!present_[a]) continue;
            for (int k = 0; k < 4; ++k) {
                const int ni = i + DI[k], nj = j + DJ[k];
                if (ni < 0 || nj < 0 || ni >= width || nj >= height) continue;
                const int b = nj * width + ni;
                if (!present_[b]) continue;
                // A diagonal needs both cells beside it, so that a step does not cut the corner of
                // an obstacle.
                if (k >= 2 && (!present(j * width + ni) || !present(nj * width + i))) continue;
                link(a, b);
            }
        }
    next_id = grid;

    for (int k = 0; k < static_cast<int>(sim.modules.size()); ++k) {
        const Obstacle& m = sim.modules[k];
        if (!is_low(m)) continue;
        Frame frames[2];
        int nf = 0;
        frames[nf++] = frame(m);
        // A small module can be vaulted along either axis, so a second frame is turned by a
        // quarter with its sides swapped.
        if (m.type != "snake" && std::max(m.w, m.d) <= 1.6) {
            Frame t = frames[0];
            t.angle += std::numbers::pi / 2;
            std::swap(t.width, t.length);
            frames[nf++] = t;
        }
        for (int fi = 0; fi < nf; ++fi) {
            const Frame& f = frames[fi];
            // Crossings stop 0.15 m before each end, and a snake loses half its width as well. A
            // module 3 m long has a limit of 1.35, giving 6 steps and seven crossings 0.45 m
            // apart.
            const double limit = std::max(0.0, f.length / 2 - (m.type == "snake" ? f.width / 2 : 0.0) - 0.15);
            const int count = std::max(1, static_cast<int>(std::ceil(2 * limit / 0.5)));
            for (int s = 0; s <= count; ++s) {
                const double along = -limit + (2 * limit) * s / count;
                // The aprons are tried in order of preference and the first that clears is kept,
                // so a crossing yields at most one pair of portals.
                for (double apron : {0.45, 0.2, 0.8}) {
                    const double reach = f.width / 2 + sim.rules.rayon_m + apron;
                    // A vault longer than 3.6 m is refused, but the next apron may be shorter, so
                    // the loop goes on.
                    if (2 * reach > 3.6) continue;
                    const Vec2 a = f.to_world({-reach, along}), b = f.to_world({reach, along});
                    const double jh = m.h + 0.65;
                    if (!clear_vault(sim, a, b, k, jh)) continue;
                    const int ia = next_id, ib = next_id + 1;
                    // Ids are positions in pos_ and present_, so the counter and the two pairs of
                    // pushes must stay in step.
                    next_id += 2;
                    pos_.push_back(a);
                    pos_.push_back(b);
                    present_.push_back(1);
                    present_.push_back(1);
                    connect_ground(sim, ia, a, nullptr);
                    connect_ground(sim, ib, b, nullptr);
                    link(ia, ib);
                    // Both directions are stored, since route() looks a vault up by the ordered
                    // pair of nodes it travels.
                    jumps[{ia, ib}] = {a, b, jh};
                    jumps[{ib, ia}] = {b, a, jh};
                    portals.push_back(ia);
                    portals.push_back(ib);
                    break;
                }
            }
        }
    }
    // Portals near each other are joined unless already linked; a pair comes up once, so the
    // links made here are never asked about again.
    lay_out_links();
    for (std::size_t x = 0; x < portals.size(); ++x)
        for (std::size_t y = x + 1; y < portals.size(); ++y) {
            const int a = portals[x], b = portals[y];
            if (linked(a, b) || pos_[a].distance_to(pos_[b]) > 3.0) continue;
            if (can_walk(sim, pos_[a], pos_[b])) link(a, b);
        }
    // The second layout adds the portal links, which the search would otherwise not see.
    lay_out_links();

    // The two extra places are for the ends of a route. Sizing everything here lets each search
    // reuse the same arrays.
    const std::size_t n = static_cast<std::size_t>(next_id) + 2;
    temp_mark_.assign(n, 0);
    g_.assign(n, 0.0);
    parent_.assign(n, -1);
    open_gen_.assign(n, 0);
    closed_gen_.assign(n, 0);
    gen_ = 0;
    heap_.clear();
    heap_.reserve(n * 4 + 64);
    found_.clear();
    found_.reserve(n);
    collect_.clear();
    collect_.reserve(n + 8);
}

void VaultNavigation::attach(const Simulation& sim, int slot, Vec2 p) {
    temp_pos_[slot] = p;
    auto& links = temp_adj_[slot];
    links.clear();
    for (const Attachment& a : attachment_cache_)
        if (a.p == p) {
            links = a.ids;
            break;
        }
    if (links.empty()) {
        connect_ground(sim, -1, p, &links);
        for (int id : portals)
            if (pos_[id].distance_to(p) <= 4.0 && can_walk(sim, p, pos_[id])) links.push_back(id);
        if (attachment_cache_.size() >= ATTACH_MAX) attachment_cache_.clear();
        attachment_cache_.push_back({p, links});
    }
    // Graph nodes do not list the temporary ends as neighbours; a bit on the node, 1 for the start
    // and 2 for the goal, provides the way back.
    const std::uint8_t bit = slot == 0 ? 1 : 2;
    for (int id : links)
        temp_mark_[id] |= bit;
}

void VaultNavigation::heap_push(Entry e) { velkora::heap_push<Entry, &Entry::id>(heap_, e); }

VaultNavigation::Entry VaultNavigation::heap_pop() { return velkora::heap_pop<Entry, &Entry::id>(heap_); }

// Runs A* with the straight-line distance to the goal as its estimate. Edges cost their straight
// length too, vaults included, so the estimate never exceeds the remaining distance. On success
// found_ holds the node ids from start to goal.
bool VaultNavigation::search(int from, int to) {
    found_.clear();
    // Stamps from earlier searches are ignored by comparing generations, which avoids clearing the
    // arrays each time. When the counter wraps they are cleared, as old stamps could match again.
    if (++gen_ == 0) {
        std::fill(open_gen_.begin(), open_gen_.end(), 0);
        std::fill(closed_gen_.begin(), closed_gen_.end(), 0);
        gen_ = 1;
    }
    heap_.clear();
    const Vec2 goal = position(to);
    g_[from] = 0;
    parent_[from] = -1;
    open_gen_[from] = gen_;
    heap_push({position(from).distance_to(goal), from});
    auto relax = [&](int cur, int n) {
        if (closed_gen_[n] == gen_) return;
        const double ng = g_[cur] + position(cur).distance_to(position(n));
        // A node already open is pushed again only for a shorter distance; the older heap entry
        // stays behind.
        if (open_gen_[n] == gen_ && ng >= g_[n]) return;
        open_gen_[n] = gen_;
        g_[n] = ng;
        parent_[n] = cur;
        heap_push({ng + position(n).distance_to(goal), n});
    };
    while (!heap_.empty()) {
        const Entry e = heap_pop();
        // Such an outdated entry is dropped here, because its node was closed through the better
        // one.
        if (closed_gen_[e.id] == gen_) continue;
        closed_gen_[e.id] = gen_;
        if (e.id == to) {
            for (int c = to; c != -1; c = parent_[c])
                found_.push_back(c);
            std::reverse(found_.begin(), found_.end());
            return true;
        }
        if (e.id >= next_id) {
            for (int n : temp_adj_[e.id - next_id])
                relax(e.id, n);
            continue;
        }
        for (int n : neighbours(e.id))
            relax(e.id, n);
        const std::uint8_t mark = temp_mark_[e.id];
        if (mark & 1) relax(e.id, next_id);
        if (mark & 2) relax(e.id, next_id + 1);
    }
    return false;
}

// Shortens a run of points by going straight to the farthest one that can be walked to, then
// repeating from there. If P2 is reachable and P3 is not, P0 and P1 are dropped and the next round
// starts at P2. Returns false when no remaining point is reachable or the path is full.
bool VaultNavigation::smooth(const Simulation& sim, Vec2 s, const std::vector<Vec2>& points, Route& out) {
    std::size_t from = 0;
    while (from < points.size()) {
        std::size_t pick = points.size();
        for (std::size_t k = points.size(); k-- > from;)
            if (can_walk(sim, s, points[k])) {
                pick = k;
                break;
            }
        if (pick == points.size()) return false;
        // Points within a millimetre of the current one are passed over, so the path gets no
        // zero-length steps.
        if (points[pick].distance_to(s) > 0.001 && !out.path.push_back(points[pick])) return false;
        s = points[pick];
        from = pick + 1;
    }
    return true;
}

// Returns the points to walk after a, along with the vaults among them; an empty path means no
// route.
Route VaultNavigation::route(const Simulation& sim, Vec2 a, Vec2 b) {
    Route out;
    if (!sim.is_free(a) || !sim.is_free(b)) return out;
    if (sim.walkable_segment(a, b)) {
        out.path.push_back(b);
        return out;
    }
    build(sim);
    attach(sim, 0, a);
    attach(sim, 1, b);
    const bool ok = search(next_id, next_id + 1);
    // The marks are removed whether or not the search succeeded, since they would otherwise offer
    // links to the ends of an earlier route.
    for (int slot = 0; slot < 2; ++slot)
        for (int id : temp_adj_[slot])
            temp_mark_[id] = 0;
    if (!ok || found_.empty()) return out;

    Vec2 start = a;
    collect_.clear();
    bool valid = true;
    for (std::size_t i = 1; i < found_.size() && valid; ++i) {
        const int prev = found_[i - 1], cur = found_[i];
        auto jump = jumps.find({prev, cur});
        if (jump == jumps.end()) {
            collect_.push_back(position(cur));
            continue;
        }
        const VaultJump& q = jump->second;
        // Each vault closes the current run of points at its takeoff and opens a new one at its
        // landing. Smoothing therefore cannot merge walking points across a jump.
        collect_.push_back(q.from);
        if (!smooth(sim, start, collect_, out) && start.distance_to(q.from) > 0.001) valid = false;
        if (!out.path.push_back(q.to) || !out.vaults.push_back(q)) valid = false;
        start = q.to;
        collect_.clear();
    }
    if (valid && !smooth(sim, start, collect_, out) && start.distance_to(b) > 0.001) valid = false;
    // A route that fails part of the way is discarded whole, so the caller does not receive a path
    // that stops short.
    if (!valid) return Route{};
    return out;
}

} // namespace velkora
