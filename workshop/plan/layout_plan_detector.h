#pragma once
// Obstacle detection on a rectified plan (one pixel = 36/W m across, 45/H m along), and the search
// for a printed grid that frames the field. Stateless; masks are byte arrays of W x H.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workshop/plan/plan_image.h"

namespace velkora {

using json = nlohmann::json;

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// A 4-connected set of pixel indices in breadth-first order, with its box.
struct PlanComponent {
    std::vector<int> pixels;
    PixelBox box;
};

struct ShapeMetrics {
    double solidity = 1, fill = 1, offset_x = 0, offset_y = 0;
};

// A FieldObstacle as the detector writes it.
struct DetectedObstacle {
    std::string id;
    std::string type;
    double x = 0, y = 0, w = 0, d = 0, h = 1.5, angle = 0;
    double bounds_w = 0, bounds_h = 0; // detected_bounds
    bool has_detected_center = false;  // set by the triangle fit
    double detected_center_x = 0, detected_center_y = 0;
    std::string footprint_source, height_source;

    json to_json() const;
};

// A rectangle in source pixels; empty when no grid was found.
struct PlanRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return !(width > 0 && height > 0); }
};

struct PlanDetectorResult {
    std::vector<DetectedObstacle> modules;
};

class LayoutPlanDetector {
public:
    static PlanRect grid_bounds(const RgbImage& source);
    static PlanDetectorResult detect(const RgbImage& plan);

    // Components of at least 10 pixels, in scan order.
    static std::vector<PlanComponent> components(const std::vector<std::uint8_t>& mask, int W, int H);
    static ShapeMetrics shape_metrics(const std::vector<int>& pixels, const PixelBox& box, int W);
    // `forced`: "", "beam", "box" or "cylindre".
    static DetectedObstacle module_from(const PlanComponent& part, int W, int H,
                                        const std::string& forced = "", double height = 1.5);
    static std::vector<PlanComponent> extract_rails(const PlanComponent& part,
                                                    const std::vector<std::uint8_t>& red, int W, int H);
    static std::vector<DetectedObstacle> split_capped_beam(const PlanComponent& part,
                                                           const DetectedObstacle& beam, int W, int H);
};

// Floored modulo, in [0, m).
inline double floored_mod(double v, double m) {
    const double r = v - m * std::floor(v / m);
    return r >= m ? 0.0 : r;
}

} // namespace velkora
