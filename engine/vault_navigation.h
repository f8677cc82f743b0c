#pragma once
// The walk graph: free cells of a ground grid plus take-off and landing points across each
// low obstacle, joined by jumps. Queries attach their two ends, search it with A* (ties broken
// by the lower (f, id)) and smooth the result into way points and jumps.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/route.h"

namespace velkora {

class Simulation;

class VaultNavigation {
public:
    // A rail's own frame: x across it, y along it.
    struct Frame {
        Vec2 center;
        double angle = 0; // radians
        double width = 0; // shorter side
        double length = 0;
        Vec2 to_frame(Vec2 p) const { return (p - center).rotated(-angle); }
        Vec2 to_world(Vec2 f) const { return center + f.rotated(angle); }
    };

    static bool is_low(const Obstacle& m);
    static Frame frame(const Obstacle& m);

    std::int64_t signature = -1;
    bool built = false;
    int width = 0, height = 0;
    double cell_size = 0.5;
    std::vector<int> portals;
    std::map<std::pair<int, int>, VaultJump> jumps;
    int next_id = 0;

    void build(const Simulation& sim);
    Route route(const Simulation& sim, Vec2 a, Vec2 b);
    bool can_walk(const Simulation& sim, Vec2 a, Vec2 b);

    std::size_t node_count() const { return pos_.size(); }
    std::size_t link_count() const { return links_.size(); }

private:
    friend class WalkFlood; // floods this graph for many-target searches
    static constexpr int MAX_TEMP_LINKS = 96;
    static constexpr std::size_t WALK_CACHE_MAX = 8192;
    static constexpr std::size_t WALK_SLOTS = 16384;
    static constexpr std::size_t ATTACH_MAX = 256;

    struct WalkSlot {
        double ax, ay, bx, by;
        std::uint32_t gen = 0;
        bool value = false;
    };
    struct Attachment {
        Vec2 p;
        FixedVec<int, MAX_TEMP_LINKS> ids;
    };
    struct Entry {
        double f;
        int id;
    };

    bool present(int id) const;
    Vec2 position(int id) const;
    void link(int a, int b);
    bool linked(int a, int b) const;
    void lay_out_links();
    std::span<const int> neighbours(int id) const {
        return {targets_.data() + first_[id], targets_.data() + first_[id + 1]};
    }
    void connect_ground(const Simulation& sim, int id, Vec2 p, FixedVec<int, MAX_TEMP_LINKS>* temp);
    void attach(const Simulation& sim, int slot, Vec2 p);
    bool clear_vault(const Simulation& sim, Vec2 a, Vec2 b, int k, double jump_height) const;
    bool smooth(const Simulation& sim, Vec2 s, const std::vector<Vec2>& points, Route& out);
    bool search(int from, int to);
    void heap_push(Entry e);
    Entry heap_pop();
    void clear_caches();

    std::vector<Vec2> pos_;
    std::vector<std::uint8_t> present_;
    // The links in the order they were made, and each node's neighbours laid end to end in that
    // same order: those of node i are targets_[first_[i]] to targets_[first_[i + 1] - 1].
    std::vector<std::pair<int, int>> links_;
    std::vector<int> first_, targets_, fill_;
    // Query scratch (sized at build).
    std::array<Vec2, 2> temp_pos_{};
    std::array<FixedVec<int, MAX_TEMP_LINKS>, 2> temp_adj_;
    std::vector<std::uint8_t> temp_mark_;
    std::vector<double> g_;
    std::vector<int> parent_;
    std::vector<std::uint32_t> open_gen_, closed_gen_;
    std::uint32_t gen_ = 0;
    std::vector<Entry> heap_;
    std::vector<int> found_;
    std::vector<Vec2> collect_;
    std::vector<WalkSlot> walk_cache_;
    std::size_t walk_count_ = 0;
    std::uint32_t walk_gen_ = 1;
    std::vector<Attachment> attachment_cache_;
};

} // namespace velkora
