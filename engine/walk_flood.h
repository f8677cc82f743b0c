#pragma once
// One Dijkstra flood of the walk graph from a start point, grown only as far as the queries
// need: the routes from one start to many candidate spots come from a single flood instead of
// one graph search each. Routes are assembled exactly as the walk graph's own route query
// assembles its search result (jumps, smoothing).
#include <cstdint>
#include <vector>

#include "engine/fixed.h"
#include "engine/route.h"

namespace velkora {

class Simulation;

class WalkFlood {
public:
    // Begins a flood from `from`; the graph is built first when it is not. With a focus, the
    // flood grows toward the disc of that radius around it first (an A* toward every point of
    // the disc): routes to points outside it stay correct, only slower to reach.
    void start(Simulation& sim, Vec2 from, Vec2 focus = NO_POINT, double focus_radius = 0.0);
    // The route from the start to b, or an empty route when there is none.
    Route route_to(Simulation& sim, Vec2 b);

    Vec2 origin() const { return start_; }
    long long settled_total() const { return settled_total_; } // nodes settled by every flood

private:
    static constexpr int MAX_LINKS = 96;
    using Links = FixedVec<int, MAX_LINKS>;
    struct Entry {
        double f; // distance from the start + the focus bound
        int id;
    };
    double bound(Vec2 p) const; // lower bound of the way left from p to any point of the disc

    void links_of(Simulation& sim, Vec2 p, Links& out);
    void push(Entry e);
    Entry pop();
    bool settled(int id) const { return closed_gen_[id] == gen_; }
    void settle_next(Simulation& sim);

    Vec2 start_;
    bool start_free_ = false;
    bool focused_ = false;
    Vec2 focus_;
    double focus_radius_ = 0;
    int nodes_ = 0;     // graph ids below this; the start is `nodes_`
    long long settled_total_ = 0;
    std::vector<double> g_;
    std::vector<int> parent_;
    std::vector<std::uint32_t> open_gen_, closed_gen_;
    std::uint32_t gen_ = 0;
    std::vector<Entry> heap_;
    Links start_links_, goal_links_;
    std::vector<int> ids_;
    std::vector<Vec2> collect_;
};

} // namespace velkora
