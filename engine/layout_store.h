#pragma once
// The field layout record (FieldLayout, FieldObstacle, StartPlan), its checks, its normal form
// with three start plans, and the personal layout library "layouts-personnels.json".
//
// FieldCoordinates: metres, x across 0..36, y along 0..45, heights as a third coordinate.
// Team 0 starts near y = 45 (base at 18, 43.7), team 1 near y = 0 (base at 18, 1.3).
// Obstacle angles are degrees; (-1, -1) means "no point".
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

namespace field {
constexpr double WIDTH = 36.0;
constexpr double LENGTH = 45.0;
constexpr double HALF_Y = 22.5;
} // namespace field

class LayoutStore {
public:
    static const std::vector<std::string> TYPES; // box, dorito, temple, cylindre, cake, snake, cross, wing
    static std::vector<std::string> official_ids;
    static constexpr std::size_t MAX_MODULES = 100; // obstacles of one layout, the two bases included

    static bool is_official(const json& layout);
    static bool is_base(const json& module);
    static std::filesystem::path folder();
    static json bases();
    static json blank();
    static std::vector<std::string> validate(const json& layout);
    static json prepare(const json& layout);
    // Every layout of a list prepared; an empty list for anything but a list.
    static json prepare_all(const json& layouts);
    static bool valid_catalog(const json& value);
    // Empty optional-like: a null json when the file cannot be read, is too long or is invalid.
    static json read_catalog(const std::filesystem::path& path);
    // Prepared valid layouts of the library (falls back to the backup when the file is unreadable).
    static json read_custom(const std::filesystem::path& path = {});
    // "" on success (the stored id is written back into `layout`), else a French message.
    static std::string save(json& layout, const std::filesystem::path& path = {}, bool allow_official = false);

    static constexpr std::size_t MAX_CATALOG_BYTES = 2000000;
};

} // namespace velkora
