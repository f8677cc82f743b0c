#pragma once
// Triangle fit of dorito symbols, and the convex hull both plan readers use.
#include <optional>
#include <vector>

namespace velkora {

struct DetectedObstacle;

struct PlanPoint {
    double x = 0, y = 0;
    bool operator==(const PlanPoint&) const = default;
};

// Convex hull, anticlockwise in a y-up sense, without repeated or collinear corners.
std::vector<PlanPoint> convex_hull(std::vector<PlanPoint> points);

struct TriangleFit {
    double x = 0, y = 0, w = 0, d = 0, angle = 0;
};

class PlanFootprint {
public:
    // Points in metres; nothing with fewer than 12 points or a degenerate hull.
    static std::optional<TriangleFit> triangle(const std::vector<PlanPoint>& points);
    // Fits a dorito to its visible pixels (indices in a W x H plan); other types are left alone.
    static void refine(DetectedObstacle& obstacle, const std::vector<int>& pixels, int W, int H);
};

} // namespace velkora
