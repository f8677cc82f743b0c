#pragma once
// Team slots linked to the same online club: source comparison, labels, and the folding of
// duplicate slots into one at every slot loading.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class TeamDuplicates {
public:
    static bool same_source(const json& a, const json& b);
    static std::string display_name(const json& slot);
    // The first key of custom_names, then team_members, whose row holds the online id; "" when none.
    static std::string player_alias(const json& data, const std::string& online_id);
    // Folds duplicate slots; returns {"teams": kept slots, "archives": archive list}.
    static json consolidate(const json& teams, const std::string& active, const json& archives);
};

} // namespace velkora
