/*
 * Finds shortest paths with A* in arrays that build sizes and every find reuses. Nothing is
 * cleared between searches: a cell's g_ and parent_ count only while its open_gen_ equals gen_,
 * and it is settled once its closed_gen_ does. So build must come first, and one grid cannot run
 * two searches at once.
 */
#include "engine/walk_grid.h"

#include <algorithm>
#include <cmath>

namespace velkora {

void WalkGrid::build(int columns, int row_count, double cell_step, std::vector<std::uint8_t> solid_cells) {
    cols = columns;
    rows = row_count;
    step = cell_step;
    solid_ = std::move(solid_cells);
    const std::size_t n = static_cast<std::size_t>(cols) * rows;
    g_.assign(n, 0.0);
    parent_.assign(n, -1);
    open_gen_.assign(n, 0);
    closed_gen_.assign(n, 0);
    heap_.clear();
    heap_.reserve(n * 4 + 16);
    gen_ = 0;
}

void WalkGrid::push(Entry e) { heap_push<Entry, &Entry::cell>(heap_, e); }

WalkGrid::Entry WalkGrid::pop() { return heap_pop<Entry, &Entry::cell>(heap_); }

bool WalkGrid::find(int ai, int aj, int bi, int bj, std::vector<int>& cells) {
    cells.clear();
    if (solid(ai, aj) || solid(bi, bj)) return false;
    // Stamp 0 means never visited. When the counter wraps, old stamps could match again, so both
    // arrays are wiped and counting restarts at 1.
    if (++gen_ == 0) {
        std::fill(open_gen_.begin(), open_gen_.end(), 0);
        std::fill(closed_gen_.begin(), closed_gen_.end(), 0);
        gen_ = 1;
    }
    heap_.clear();
    const int start = index(ai, aj), goal = index(bi, bj);
    auto h = [&](int i, int j) {
        // The straight line is never longer than the steps left, so the goal's first pop already
        // has its shortest distance.
        return std::hypot(static_cast<double>(i - bi), static_cast<double>(j - bj)) * step;
    };
    g_[start] = 0.0;
    parent_[start] = -1;
    open_gen_[start] = gen_;
    push({h(ai, aj), start});
    static constexpr int DI[8] = {1, -1, 0, 0, 1, -1, 1, -1};
    static constexpr int DJ[8] = {0, 0, 1, -1, 1, 1, -1, -1};
    const double diag = std::sqrt(2.0) * step;
    while (!heap_.empty()) {
        const Entry e = pop();
        // A cheaper way pushes a cell again and leaves its old entry in the heap; that one is
        // dropped here.
        if (closed_gen_[e.cell] == gen_) continue;
        closed_gen_[e.cell] = gen_;
        if (e.cell == goal) {
            for (int c = goal; c != -1; c = parent_[c])
                cells.push_back(c);
            std::reverse(cells.begin(), cells.end());
            return true;
        }
        const int ci = e.cell % cols, cj = e.cell / cols;
        for (int k = 0; k < 8; ++k) {
            const int ni = ci + DI[k], nj = cj + DJ[k];
            if (solid(ni, nj)) continue;
            // No cutting corners: (3, 2) to (4, 3) needs both (4, 2) and (3, 3) free.
            if (k >= 4 && (solid(ci + DI[k], cj) || solid(ci, cj + DJ[k]))) continue;
            const int n = index(ni, nj);
            if (closed_gen_[n] == gen_) continue;
            const double ng = g_[e.cell] + (k >= 4 ? diag : step);
            if (open_gen_[n] == gen_ && ng >= g_[n]) continue;
            open_gen_[n] = gen_;
            g_[n] = ng;
            parent_[n] = e.cell;
            push({ng + h(ni, nj), n});
        }
    }
    return false;
}

} // namespace velkora
