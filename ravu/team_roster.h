#pragma once
// Linked real players: their ids, identity rows built from server players, game profiles, and the
// member records built on a catalogue template.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class TeamRoster {
public:
    static const std::array<const char*, 9> PROFILE_STATS;

    // "team-" + 24 hex digits of SHA-256(slug|id|online id).
    static std::string player_id(const json& source, const std::string& online_id);
    static std::string base_id(const json& source, const std::string& online_id, const json& starter);
    // A LinkedIdentity from a server player, or an empty map when its texts fail the text check.
    static json row(const json& server_player);
    static json definition(const std::string& linked_id, const json& row, const json& source,
                           const json& catalogue);
    static json clean_profile(const json& value);
    static void apply_profile(json& player, const json& profile);
};

} // namespace velkora
