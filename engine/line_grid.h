#pragma once
// Obstacles per 2 m cell, as bit masks, so that a line test only looks at the obstacles whose
// bounding boxes lie in the cells its ground trace crosses.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/geometry.h"

namespace velkora {

class LineGrid {
public:
    static constexpr double CELL = 2.0;
    // Boxes are registered grown by `pad`: the mask of a line then also serves for the lines
    // parallel to it within that distance, and the mask of a point for footprints grown by it.
    double pad = 0.3;
    static constexpr int MAX_OBSTACLES = 128;
    using Mask = std::array<std::uint64_t, 2>;

    void build(const std::vector<Obstacle>& modules, double width, double length, double grow);
    // Obstacles whose grown box may contain p.
    const Mask& at(Vec2 p) const;
    bool built() const { return !cells_.empty(); }
    // Obstacles that may touch the ground trace a-b (a superset of those it crosses).
    Mask along(Vec2 a, Vec2 b) const;

private:
    static constexpr double MARGIN = 4.0;
    int cols_ = 0, rows_ = 0;
    std::vector<Mask> cells_;
    const Mask& cell(int i, int j) const { return cells_[static_cast<std::size_t>(j) * cols_ + i]; }
};

} // namespace velkora
