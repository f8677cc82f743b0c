#include "engine/walk_flood.h"

#include <algorithm>

#include "engine/search_heap.h"
#include "engine/simulation.h"

namespace velkora {

void WalkFlood::push(Entry e) { heap_push<Entry, &Entry::id>(heap_, e); }

WalkFlood::Entry WalkFlood::pop() { return heap_pop<Entry, &Entry::id>(heap_); }

// The links a query point gets in the walk graph: its ground neighbours and the portals within
// 4 m, shared with the graph's own attachment cache.
void WalkFlood::links_of(Simulation& sim, Vec2 p, Links& out) {
    VaultNavigation& nav = sim.vault_navigation;
    out.clear();
    for (const VaultNavigation::Attachment& a : nav.attachment_cache_)
        if (a.p == p) {
            for (int id : a.ids)
                out.push_back(id);
            break;
        }
    if (!out.empty()) return;
    VaultNavigation::Attachment fresh;
    fresh.p = p;
    nav.connect_ground(sim, -1, p, &fresh.ids);
    for (int id : nav.portals)
        if (nav.pos_[id].distance_to(p) <= 4.0 && nav.can_walk(sim, p, nav.pos_[id])) fresh.ids.push_back(id);
    if (nav.attachment_cache_.size() >= VaultNavigation::ATTACH_MAX) nav.attachment_cache_.clear();
    nav.attachment_cache_.push_back(fresh);
    for (int id : fresh.ids)
        out.push_back(id);
}

double WalkFlood::bound(Vec2 p) const {
    return focused_ ? std::max(0.0, p.distance_to(focus_) - focus_radius_) : 0.0;
}

void WalkFlood::start(Simulation& sim, Vec2 from, Vec2 focus, double focus_radius) {
    VaultNavigation& nav = sim.vault_navigation;
    nav.build(sim);
    start_ = from;
    focused_ = focus.x >= 0;
    focus_ = focus;
    focus_radius_ = focus_radius;
    start_free_ = sim.is_free(from);
    nodes_ = nav.next_id;
    const std::size_t n = static_cast<std::size_t>(nodes_) + 1;
    if (g_.size() != n) {
        g_.assign(n, 0.0);
        parent_.assign(n, -1);
        open_gen_.assign(n, 0);
        closed_gen_.assign(n, 0);
        gen_ = 0;
        heap_.clear();
        heap_.reserve(n * 10 + 64);
        ids_.reserve(n);
        collect_.reserve(n + 8);
    }
    if (++gen_ == 0) {
        std::fill(open_gen_.begin(), open_gen_.end(), 0);
        std::fill(closed_gen_.begin(), closed_gen_.end(), 0);
        gen_ = 1;
    }
    heap_.clear();
    start_links_.clear();
    if (!start_free_) return;
    links_of(sim, from, start_links_);
    // The start is node `nodes_`, settled at distance 0.
    g_[nodes_] = 0;
    parent_[nodes_] = -1;
    open_gen_[nodes_] = closed_gen_[nodes_] = gen_;
    for (int k : start_links_) {
        const double g = from.distance_to(nav.pos_[k]);
        if (open_gen_[k] == gen_ && g >= g_[k]) continue;
        open_gen_[k] = gen_;
        g_[k] = g;
        parent_[k] = nodes_;
        push({g + bound(nav.pos_[k]), k});
    }
}

void WalkFlood::settle_next(Simulation& sim) {
    const VaultNavigation& nav = sim.vault_navigation;
    while (!heap_.empty()) {
        const Entry e = pop();
        if (closed_gen_[e.id] == gen_) continue;
        closed_gen_[e.id] = gen_;
        ++settled_total_;
        const Vec2 at = nav.pos_[e.id];
        const double base = g_[e.id];
        for (int n : nav.neighbours(e.id)) {
            if (closed_gen_[n] == gen_) continue;
            const double g = base + at.distance_to(nav.pos_[n]);
            if (open_gen_[n] == gen_ && g >= g_[n]) continue;
            open_gen_[n] = gen_;
            g_[n] = g;
            parent_[n] = e.id;
            push({g + bound(nav.pos_[n]), n});
        }
        return;
    }
}

Route WalkFlood::route_to(Simulation& sim, Vec2 b) {
    Route out;
    if (!start_free_ || !sim.is_free(b)) return out;
    if (sim.walkable_segment(start_, b)) {
        out.path.push_back(b);
        return out;
    }
    VaultNavigation& nav = sim.vault_navigation;
    if (nav.next_id != nodes_) return out; // the graph changed since the flood began
    links_of(sim, b, goal_links_);
    // Grow the flood until no unsettled link can still give a shorter way to b: an unsettled
    // node n lies at least f(n) from b along the graph (the focus bound is consistent, and no
    // shorter than the way left when b lies in the disc; outside it the keys are not bounds,
    // so the flood then settles every link of b).
    const bool inside = !focused_ || b.distance_to(focus_) <= focus_radius_ + 1e-9;
    int best = -1;
    double best_g = 0;
    for (;;) {
        bool pending = false;
        best = -1;
        for (int k : goal_links_) {
            if (!settled(k)) {
                pending = true;
                continue;
            }
            const double g = g_[k] + nav.pos_[k].distance_to(b);
            if (best < 0 || g < best_g) {
                best = k;
                best_g = g;
            }
        }
        if (!pending || heap_.empty() || (inside && best >= 0 && heap_.front().f >= best_g)) break;
        settle_next(sim);
    }
    if (best < 0) return out;

    // Node ids from the start to b, as the graph search lists them.
    ids_.clear();
    for (int c = best; c != -1; c = parent_[c])
        ids_.push_back(c);
    std::reverse(ids_.begin(), ids_.end());
    const int goal_id = nodes_ + 1;
    ids_.push_back(goal_id);
    auto position = [&](int id) { return id == goal_id ? b : (id == nodes_ ? start_ : nav.pos_[id]); };

    Vec2 from = start_;
    collect_.clear();
    bool valid = true;
    for (std::size_t i = 1; i < ids_.size() && valid; ++i) {
        const int prev = ids_[i - 1], cur = ids_[i];
        auto jump = prev < nodes_ && cur < nodes_ ? nav.jumps.find({prev, cur}) : nav.jumps.end();
        if (jump == nav.jumps.end()) {
            collect_.push_back(position(cur));
            continue;
        }
        const VaultJump& q = jump->second;
        collect_.push_back(q.from);
        if (!nav.smooth(sim, from, collect_, out) && from.distance_to(q.from) > 0.001) valid = false;
        if (!out.path.push_back(q.to) || !out.vaults.push_back(q)) valid = false;
        from = q.to;
        collect_.clear();
    }
    if (valid && !nav.smooth(sim, from, collect_, out) && from.distance_to(b) > 0.001) valid = false;
    if (!valid) return Route{};
    return out;
}

} // namespace velkora
