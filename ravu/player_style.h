#pragma once
// Per-player looks: overrides of the non-shared categories, shirt name and number, and the
// PlayerLook drawn over the team outfit.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;
class Ravu;

class PlayerStyle {
public:
    static const std::vector<std::string> SHARED; // kit, jersey_pattern
    static bool valid(const json& value);         // a saved player_styles map
    static bool valid_name(const std::string& text);
    static std::string selection(const Ravu& club, const std::string& player, const std::string& category);
    static json render(const Ravu& club, const std::string& player, const json& base);
};

} // namespace velkora
