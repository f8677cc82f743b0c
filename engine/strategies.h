#pragma once
// Start plans (StrategyPlan) and the saved book of three plans per layout, "strategies.json".
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class StrategyPlan {
public:
    static nlohmann::json blank();
    static bool valid(const nlohmann::json& plan);
};

class StrategyBook {
public:
    std::filesystem::path path; // empty: the book lives in memory only
    nlohmann::json book = nlohmann::json::object();

    static nlohmann::json read_book(const std::filesystem::path& file); // null when unusable
    static std::string layout_key(const nlohmann::json& layout);

    void setup(const std::filesystem::path& file);
    nlohmann::json get_plan(const std::string& key, int index) const;
    // False, with the book unchanged, for an invalid plan or index or a failed save.
    bool put(const std::string& key, int index, const nlohmann::json& plan);
};

} // namespace velkora
