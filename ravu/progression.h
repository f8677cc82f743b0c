#pragma once
// Career rules: leagues, seasons of five rounds against AI teams, simulated AI results, the league
// table, promotion, AI tuning, and the training tables. Pure functions over a CareerSeason record
// (`c`) and a Catalogue record; functions taking `json& c` may build the league teams in place.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;
class Rng;

class Progression {
public:
    struct Skill {
        const char* key;
        const char* label;
    };
    static const std::array<const char*, 5> LEAGUES;
    // Replaced whole by the remote configuration (eight names of at most 24 characters).
    static std::vector<std::string> OPPONENTS;
    static const std::array<Skill, 7> SKILLS;
    static const std::array<const char*, 4> LEGACY_SKILLS;
    static const std::array<int, 5> TRAINING_LIMITS;

    static json blank(int league = 0, int season = 1);
    static int league_of(const json& c);  // 0..4
    static int season_of(const json& c);  // >= 1
    static int results_of(const json& c); // number of results
    static int per_round(const json& c);
    static int race_to(const json& c);
    static int total(const json& c);
    static bool finished(const json& c);
    static int opponent(const json& c);
    static std::string league_name(std::int64_t index);
    static int history_league(const json& row);
    static bool integer(const json& value);
    static bool valid_score(const json& value, int limit);
    static json clean(const json& value);

    // `catalogue` may be null or empty: the packed catalogue is read then.
    static json league_teams(json& c, const json* catalogue = nullptr);
    static json ai_team(json& c, int index, const json* catalogue = nullptr);
    static json ai_squad(json& c, int index, const json* catalogue = nullptr);
    static std::string opponent_name(json& c, int index, const json* catalogue = nullptr);
    static double player_strength(const json& player);
    static void ensure_rounds(json& c, const json* catalogue = nullptr);
    static json simulate_score(double a, double b, int race, Rng& rng);
    static json standings(json& c, const std::string& ravu_name, const json* catalogue = nullptr);
    static bool promoted(json& c, const std::string& name, const json* catalogue = nullptr);
    static json ai_tuning(int league, int tier = -1);
    static json clean_training(const json& value, int schema = 2);
    static json trained(const json& player, const json& levels);
    static bool trainable(const std::string& skill);

    // Natural, case-insensitive order of names (digit runs compared as numbers).
    static bool natural_less(const std::string& a, const std::string& b);
};

} // namespace velkora
