#pragma once
// The inflatable maker's models: read once from the packed model file, matched against obstacle
// footprints after an import, and applied to an obstacle from the inspector's model list. No
// widgets; all state besides the model list lives on the obstacles.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

struct ObstacleModel {
    std::string id, name, type;
    std::optional<double> w, d, h; // metres; empty when unknown
    std::string equivalent_group;
    std::string axes;        // "explicit", "shape_inferred", "inferred"
    std::string source_type; // "layout_reviewed" for models known from reviewed plans
    bool complete() const { return w && d && h; }
};

struct ModelCandidate {
    const ObstacleModel* model = nullptr;
    double error = 0;
    bool turned = false;
};

class ObstacleCatalog {
public:
    using json = nlohmann::json;
    static constexpr double CANDIDATE_ERROR = 0.38;
    static constexpr double SAFE_ERROR = 0.06;
    static constexpr double AMBIGUITY = 0.1;

    struct Counts {
        int adjusted = 0, review = 0;
    };

    // The packed "data/obstacles-rodudovuvo.json".
    ObstacleCatalog();
    // A model file elsewhere (tests); a missing or malformed file gives no models.
    explicit ObstacleCatalog(const std::filesystem::path& file);
    // Models from a parsed file. Entries with an unknown type, without id, or with a width or
    // depth of zero or less are dropped.
    static std::vector<ObstacleModel> parse(const json& file);

    std::vector<ObstacleModel> records;

    const ObstacleModel* find(const std::string& id) const;
    std::vector<ModelCandidate> candidates(const json& obstacle) const;
    void apply_model(json& obstacle, const ObstacleModel& model, bool quarter_turn = false) const;
    Counts reconcile(json& obstacles, bool calibrated = true) const;
    std::string description(const json& obstacle) const;
    // The model list's entry text; `enabled` is false for a model with a missing size.
    static std::string entry(const ObstacleModel& model, bool* enabled = nullptr);
};

} // namespace velkora
