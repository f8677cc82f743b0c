#pragma once
// The AI teams of a league, built from the catalogue by strength quantiles and roles.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class AiTeams {
public:
    static const std::array<const char*, 5> SLOTS;
    static const std::array<double, 5> TARGETS;

    static double strength(const json& player);
    static std::string role(const json& player);
    // Eligible catalogue players of a league, weakest first.
    static json pool(const json& catalogue, int league);
    static std::string signature(const json& ids);
    static bool valid(const json& teams, int amount);
    static json normalize(const json& teams);
    static json build(const json& catalogue, int league, int season, const std::vector<std::string>& names,
                      int amount);
    static json resolve(const json& team, const json& catalogue, int league);
    static std::string tier_name(int tier);
};

} // namespace velkora
