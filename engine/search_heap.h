#pragma once
// The open list of the route searches (grid A*, walk-graph A*, walk-graph flood): a binary min-heap
// over a reused vector, lower f first, then the lower node index, so that equal-cost routes come out
// the same in every run and on every platform.
#include <cstddef>
#include <utility>
#include <vector>

namespace velkora {

inline bool astar_after(double fa, int ia, double fb, int ib) { return fa > fb || (fa == fb && ia > ib); }

// `Node` names the entry's node index member; entries carry their key in `f`.
template <class Entry, int Entry::*Node>
void heap_push(std::vector<Entry>& heap, Entry e) {
    heap.push_back(e);
    std::size_t i = heap.size() - 1;
    while (i > 0) {
        const std::size_t up = (i - 1) / 2;
        if (!astar_after(heap[up].f, heap[up].*Node, heap[i].f, heap[i].*Node)) break;
        std::swap(heap[up], heap[i]);
        i = up;
    }
}

template <class Entry, int Entry::*Node>
Entry heap_pop(std::vector<Entry>& heap) {
    const Entry top = heap.front();
    heap.front() = heap.back();
    heap.pop_back();
    std::size_t i = 0;
    const std::size_t n = heap.size();
    for (;;) {
        const std::size_t l = 2 * i + 1, r = l + 1;
        std::size_t m = i;
        if (l < n && astar_after(heap[m].f, heap[m].*Node, heap[l].f, heap[l].*Node)) m = l;
        if (r < n && astar_after(heap[m].f, heap[m].*Node, heap[r].f, heap[r].*Node)) m = r;
        if (m == i) break;
        std::swap(heap[m], heap[i]);
        i = m;
    }
    return top;
}

} // namespace velkora
