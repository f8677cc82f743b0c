#include "engine/line_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velkora {

void LineGrid::build(const std::vector<Obstacle>& modules, double width, double length, double grow) {
    pad = grow;
    cols_ = static_cast<int>(std::ceil((width + 2 * MARGIN) / CELL)) + 1;
    rows_ = static_cast<int>(std::ceil((length + 2 * MARGIN) / CELL)) + 1;
    cells_.assign(static_cast<std::size_t>(cols_) * rows_, Mask{0, 0});
    const int n = std::min<int>(static_cast<int>(modules.size()), MAX_OBSTACLES);
    for (int k = 0; k < n; ++k) {
        const Obstacle& m = modules[k];
        const double margin = pad + 0.01;
        const int i0 =
            std::clamp(static_cast<int>(std::floor((m.x - m.half_x - margin + MARGIN) / CELL)), 0, cols_ - 1);
        const int i1 =
            std::clamp(static_cast<int>(std::floor((m.x + m.half_x + margin + MARGIN) / CELL)), 0, cols_ - 1);
        const int j0 =
            std::clamp(static_cast<int>(std::floor((m.y - m.half_y - margin + MARGIN) / CELL)), 0, rows_ - 1);
        const int j1 =
            std::clamp(static_cast<int>(std::floor((m.y + m.half_y + margin + MARGIN) / CELL)), 0, rows_ - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                cells_[static_cast<std::size_t>(j) * cols_ + i][k >> 6] |= 1ull << (k & 63);
    }
}

const LineGrid::Mask& LineGrid::at(Vec2 p) const {
    static const Mask none{0, 0};
    const double fx = (p.x + MARGIN) / CELL, fy = (p.y + MARGIN) / CELL;
    if (!(fx >= 0 && fy >= 0 && fx < cols_ && fy < rows_)) return none;
    return cell(static_cast<int>(fx), static_cast<int>(fy));
}

LineGrid::Mask LineGrid::along(Vec2 a, Vec2 b) const {
    Mask out{0, 0};
    if (cells_.empty()) return {~0ull, ~0ull};
    // Grid coordinates; a trace leaving the grid is clamped (no obstacle lies out there).
    double ax = (a.x + MARGIN) / CELL, ay = (a.y + MARGIN) / CELL;
    double bx = (b.x + MARGIN) / CELL, by = (b.y + MARGIN) / CELL;
    const double maxx = cols_ - 1e-9, maxy = rows_ - 1e-9;
    // Clip the trace to the grid rectangle.
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax, maxx - ax, ay, maxy - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return out;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return out;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return out;
            t1 = std::min(t1, t);
        }
    }
    const double sx = ax + dx * t0, sy = ay + dy * t0, ex = ax + dx * t1, ey = ay + dy * t1;
    int i = std::clamp(static_cast<int>(std::floor(sx)), 0, cols_ - 1);
    int j = std::clamp(static_cast<int>(std::floor(sy)), 0, rows_ - 1);
    const int ie = std::clamp(static_cast<int>(std::floor(ex)), 0, cols_ - 1);
    const int je = std::clamp(static_cast<int>(std::floor(ey)), 0, rows_ - 1);
    const int step_i = ex > sx ? 1 : -1, step_j = ey > sy ? 1 : -1;
    const double ddx = ex - sx, ddy = ey - sy;
    const double tdx = ddx != 0 ? std::fabs(1.0 / ddx) : 1e30, tdy = ddy != 0 ? std::fabs(1.0 / ddy) : 1e30;
    double tmx = ddx != 0 ? ((step_i > 0 ? (i + 1 - sx) : (sx - i)) * tdx) : 1e30;
    double tmy = ddy != 0 ? ((step_j > 0 ? (j + 1 - sy) : (sy - j)) * tdy) : 1e30;
    // Walk the cells; at a corner both neighbours are taken so nothing is skipped.
    const Mask* cells = cells_.data();
    std::ptrdiff_t here = static_cast<std::ptrdiff_t>(j) * cols_ + i; // index of cell (i, j)
    const std::ptrdiff_t row_step = step_j > 0 ? cols_ : -cols_;
    std::uint64_t o0 = 0, o1 = 0;
    for (int guard = 0; guard < cols_ + rows_ + 4; ++guard) {
        o0 |= cells[here][0];
        o1 |= cells[here][1];
        if (i == ie && j == je) break;
        if (std::fabs(tmx - tmy) < 1e-12) {
            if (i + step_i >= 0 && i + step_i < cols_) {
                const Mask& side = cells[here + step_i];
                o0 |= side[0];
                o1 |= side[1];
            }
            if (j + step_j >= 0 && j + step_j < rows_) {
                const Mask& side = cells[here + row_step];
                o0 |= side[0];
                o1 |= side[1];
            }
            i += step_i;
            j += step_j;
            here += step_i + row_step;
            tmx += tdx;
            tmy += tdy;
        } else if (tmx < tmy) {
            i += step_i;
            here += step_i;
            tmx += tdx;
        } else {
            j += step_j;
            here += row_step;
            tmy += tdy;
        }
        if (i < 0 || j < 0 || i >= cols_ || j >= rows_) break;
    }
    out[0] = o0;
    out[1] = o1;
    return out;
}

} // namespace velkora
