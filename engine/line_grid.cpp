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
    // Clip the trace to the grid rectangle (nothing to clip when both ends lie inside it: the
    // clip would keep 0 and 1).
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const bool inside = ax >= 0 && ax <= maxx && ay >= 0 && ay <= maxy && bx >= 0 && bx <= maxx && by >= 0 &&
                        by <= maxy;
    if (!inside) {
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {ax, maxx - ax, ay, maxy - ay};
        if (!Geo::clip_range(p, q, t0, t1)) return out;
    }
    const double sx = ax + dx * t0, sy = ay + dy * t0, ex = ax + dx * t1, ey = ay + dy * t1;
    // Along the longer axis, one row (or column) at a time: the cells the trace crosses in it
    // lie between where it enters and where it leaves, taken a hair wider so that a trace through
    // a corner also takes both neighbours.
    const bool by_rows = std::fabs(ey - sy) >= std::fabs(ex - sx);
    // u: the axis walked (rows: y), v: the other one.
    double su = by_rows ? sy : sx, eu = by_rows ? ey : ex;
    double sv = by_rows ? sx : sy, ev = by_rows ? ex : ey;
    if (eu < su) {
        std::swap(su, eu);
        std::swap(sv, ev);
    }
    const int nu = by_rows ? rows_ : cols_, nv = by_rows ? cols_ : rows_;
    const std::ptrdiff_t u_stride = by_rows ? cols_ : 1, v_stride = by_rows ? 1 : cols_;
    const double slope = eu > su ? (ev - sv) / (eu - su) : 0.0;
    constexpr double HAIR = 1e-6;
    const int u0 = std::clamp(static_cast<int>(su), 0, nu - 1), u1 = std::clamp(static_cast<int>(eu), 0, nu - 1);
    const Mask* cells = cells_.data();
    std::uint64_t o0 = 0, o1 = 0;
    // Where the trace crosses into row u (then out of it, into the next one).
    double va = sv;
    for (int u = u0; u <= u1; ++u) {
        const double vb = u < u1 ? sv + (static_cast<double>(u + 1) - su) * slope : sv + (eu - su) * slope;
        const double vmin = std::min(va, vb) - HAIR, vmax = std::max(va, vb) + HAIR;
        va = vb;
        const int v0 = vmin <= 0.0 ? 0 : std::min(static_cast<int>(vmin), nv - 1);
        const int v1 = vmax <= 0.0 ? 0 : std::min(static_cast<int>(vmax), nv - 1);
        const Mask* c = cells + u * u_stride + v0 * v_stride;
        for (int v = v0; v <= v1; ++v, c += v_stride) {
            o0 |= (*c)[0];
            o1 |= (*c)[1];
        }
    }
    out[0] = o0;
    out[1] = o1;
    return out;
}

} // namespace velkora
