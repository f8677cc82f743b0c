#pragma once
// Plan framing and rectification: a photo, screenshot or rendered PDF page of a field plan becomes a
// straight 648 x 810 top view (18 px per metre, own base at the bottom, snake side on the right), its
// detected obstacles, and, when it is a known plan, that plan's obstacles. Stateless.
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workshop/plan/layout_plan_detector.h"
#include "workshop/plan/plan_footprint.h"
#include "workshop/plan/plan_image.h"

namespace velkora {

using json = nlohmann::json;

struct PlanDetection {
    json modules = json::array(); // DetectedObstacle records, or a known plan's obstacles
    RgbImage image;               // the rectified plan
    std::string image_fingerprint;
    bool orientation_certain = true;
    bool catalog_calibrated = false;
    std::string known_name; // set only after a match
    bool cancelled = false; // the analysis was stopped before its end

    // Every key but the image (known_name only after a match).
    json to_json() const;
};

// What `automatic` decided, for tools and diagnostics.
struct ImportTrace {
    std::vector<PlanPoint> corners; // source pixels of the (turned) source, final order
    std::string rule;               // "grid", "green", "white", "whole" or "" when nothing framed
    bool turned = false;            // a portrait source was turned clockwise
    int best_side = 0;
    int best_score = 0;
};

// Stages of `automatic`, reported before each runs.
enum class ImportStage { framing, rectification, orientation, detection, matching };

struct ImportControl {
    std::function<void(ImportStage)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

// Known plans and the calibration object, as matching reads them.
struct KnownPlans {
    json plans = json::array();
    json calibration = json::object();
};

class LayoutImport {
public:
    static constexpr int PLAN_W = 648, PLAN_H = 810;
    static constexpr std::size_t FINGERPRINT_SIZE = 32 * 40;

    // Corners: bottom-left, bottom-right, top-right, top-left of the field, in source pixels.
    static std::optional<RgbImage> rectify(const RgbImage& source, const std::vector<PlanPoint>& corners);
    static PlanDetection automatic(const RgbImage& source, const ImportControl& control = {},
                                   ImportTrace* trace = nullptr);
    static PlanDetection automatic(const RgbImage& source, const KnownPlans& known,
                                   const ImportControl& control, ImportTrace* trace);
    static std::string fingerprint(const RgbImage& image);
    static PlanDetection match_known(const RgbImage& plan, PlanDetection detection);
    static PlanDetection match_known(const RgbImage& plan, PlanDetection detection, const KnownPlans& known);

    // The packed official layouts, then the valid ones of the downloaded official catalogue, and the
    // packed calibration file; missing or malformed files contribute nothing.
    static KnownPlans read_known();
    // Highest red run of each side of a rectified plan: 0 right, 1 bottom, 2 left, 3 top.
    static std::array<int, 4> side_scores(const RgbImage& plan);
    // The first side, in the order 0, 1, 2, 3, that holds the highest score.
    static int best_side(const std::array<int, 4>& scores);
};

} // namespace velkora
