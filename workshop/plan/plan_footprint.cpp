/*
 * Fits an isosceles triangle to a symbol's pixels to replace the rough box measurements of a
 * "dorito". `refine` samples pixels in metres, `triangle` searches over rotations using the convex
 * hull for extents, and the obstacle is changed only if a fit is found.
 */
#include "workshop/plan/plan_footprint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "workshop/plan/layout_plan_detector.h"

namespace velkora {

namespace {
double cross(const PlanPoint& o, const PlanPoint& a, const PlanPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
} // namespace

// Builds the lower chain, then the upper one, over sorted unique points. Fewer than three distinct
// points come back as they are.
std::vector<PlanPoint> convex_hull(std::vector<PlanPoint> p) {
    std::sort(p.begin(), p.end(),
              [](const PlanPoint& a, const PlanPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    std::vector<PlanPoint> h(2 * p.size());
    std::size_t k = 0;
    for (const PlanPoint& q : p) {
        // Removing turns of zero as well drops collinear points, so only true corners remain.
        while (k >= 2 && cross(h[k - 2], h[k - 1], q) <= 0)
            --k;
        h[k++] = q;
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The upper chain ends on the starting point, which is removed here.
    h.resize(k - 1);
    return h;
}

std::optional<TriangleFit> PlanFootprint::triangle(const std::vector<PlanPoint>& points) {
    if (points.size() < 12) return std::nullopt;
    const std::vector<PlanPoint> hull = convex_hull(points);
    if (hull.size() < 3) return std::nullopt;
    std::optional<TriangleFit> best;
    double best_cost = 0;
    // Tries 120 angles 3 degrees apart. Hull points suffice for the extents, but the cost needs
    // the full sample.
    for (int step = 0; step < 120; ++step) {
        const double phi = step * 3.0 * std::numbers::pi / 180.0;
        const double c = std::cos(phi), s = std::sin(phi);
        // Turning by -phi: (x c + y s, -x s + y c).
        double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
        for (const PlanPoint& p : hull) {
            const double qx = p.x * c + p.y * s, qy = -p.x * s + p.y * c;
            minx = std::min(minx, qx), maxx = std::max(maxx, qx);
            miny = std::min(miny, qy), maxy = std::max(maxy, qy);
        }
        const double sx = maxx - minx, sy = maxy - miny;
        if (std::min(sx, sy) < 0.25) continue;
        const double mx = (minx + maxx) / 2, my = (miny + maxy) / 2;
        double excess = 0;
        for (const PlanPoint& p : points) {
            const double qx = p.x * c + p.y * s - mx, qy = -p.x * s + p.y * c - my;
            // Zero inside a triangle with its tip at the smallest qy; at mid-height |qx| may reach
            // a quarter of the base.
            excess += std::max(0.0, std::fabs(qx) / sx - qy / (2 * sy) - 0.25);
        }
        // Weighs small area against points left outside, so a few stray pixels do not inflate the
        // triangle.
        const double cost = sx * sy * 0.5 + 30.0 * (excess / static_cast<double>(points.size()));
        if (!best || cost < best_cost) {
            best_cost = cost;
            // Turns the centre back into field axes.
            best = TriangleFit{mx * c - my * s, mx * s + my * c, sx, sy, step * 3.0};
        }
    }
    return best;
}

void PlanFootprint::refine(DetectedObstacle& o, const std::vector<int>& pixels, int W, int H) {
    if (o.type != "dorito" || pixels.empty()) return;
    // Thins large symbols: 1000 pixels give a stride of 3 and 334 points.
    const std::size_t k = std::max<std::size_t>(1, pixels.size() / 320);
    std::vector<PlanPoint> points;
    points.reserve(pixels.size() / k + 1);
    for (std::size_t i = 0; i < pixels.size(); i += k) {
        const int px = pixels[i] % W, py = pixels[i] / W;
        points.push_back({(px + 0.5) * 36.0 / W, (py + 0.5) * 45.0 / H});
    }
    const std::optional<TriangleFit> fit = triangle(points);
    if (!fit) return;
    // The box centre must be saved before the fit overwrites x and y.
    o.has_detected_center = true;
    o.detected_center_x = o.x;
    o.detected_center_y = o.y;
    o.x = fit->x;
    o.y = fit->y;
    o.w = fit->w;
    o.d = fit->d;
    o.angle = fit->angle;
    o.footprint_source = "colored_symbol_fit";
    o.height_source = "estimated_not_measured";
}

} // namespace velkora
