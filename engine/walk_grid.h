#pragma once
// Grid A* over square cells, allocation-free per query once built. Steps cost their Euclidean
// length; a diagonal step needs both cells beside it walkable. Ties are broken by the lower
// (f, cell index) so that every run and platform finds the same path.
#include <cstdint>
#include <vector>

#include "engine/search_heap.h"
#include "engine/vec.h"

namespace velkora {

class WalkGrid {
public:
    int cols = 0;
    int rows = 0;
    double step = 0.5;

    void build(int columns, int row_count, double cell_step, std::vector<std::uint8_t> solid_cells);
    bool in_grid(int i, int j) const { return i >= 0 && j >= 0 && i < cols && j < rows; }
    bool solid(int i, int j) const { return !in_grid(i, j) || solid_[j * cols + i] != 0; }
    Vec2 point(int i, int j) const { return {i * step, j * step}; }
    int index(int i, int j) const { return j * cols + i; }
    bool built() const { return cols > 0; }

    // Cells from (ai, aj) to (bi, bj), both ends included; false when no path joins them.
    bool find(int ai, int aj, int bi, int bj, std::vector<int>& cells);

private:
    struct Entry {
        double f;
        int cell;
    };
    void push(Entry e);
    Entry pop();

    std::vector<std::uint8_t> solid_;
    std::vector<double> g_;
    std::vector<int> parent_;
    std::vector<std::uint32_t> open_gen_, closed_gen_;
    std::vector<Entry> heap_;
    std::uint32_t gen_ = 0;
};

} // namespace velkora
