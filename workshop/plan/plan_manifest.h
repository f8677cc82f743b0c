#pragma once
// The drawn test plans' manifest (tests/workshop/plans/manifest.json, written by tools/make_plans.py)
// and the scoring of a detection against its expected obstacles. Used by the tests and the benchmark.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workshop/plan/plan_footprint.h"
#include "workshop/plan/plan_image.h"

namespace velkora {

struct PlanManifestEntry {
    std::string file, layout, nom, kind;
    int page = 0;
    int render_longest_side = 1800;
    std::vector<PlanPoint> corners; // bottom-left, bottom-right, top-right, top-left, as it must come out
    nlohmann::json expected = nlohmann::json::array(); // {id, type, x, y}
};

std::vector<PlanManifestEntry> read_plan_manifest(const std::filesystem::path& dir);
RgbImage load_manifest_source(const std::filesystem::path& dir, const PlanManifestEntry& entry);

struct PlanScore {
    int expected = 0, found = 0, missed = 0, extra = 0, same_type = 0;
    double mean_error = 0, worst_error = 0; // metres, over the found obstacles
};

// Pairs detected and expected obstacles, nearest pairs first, within `radius` metres.
PlanScore score_detection(const nlohmann::json& modules, const nlohmann::json& expected, double radius = 1.0);

// True when `corners` (in the analysed source) lie within `tolerance` of the manifest's, in order.
// `turned`: the analysis ran on the source turned clockwise, of the original height `height`.
bool same_corners(const std::vector<PlanPoint>& corners, const PlanManifestEntry& entry, bool turned,
                  int height, double tolerance);

} // namespace velkora
