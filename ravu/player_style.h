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
    // valid_name, and no C1 control, U+FFFD, malformed UTF-8 or bidirectional override: the check of
    // names that reach another coach's screen (shirt identity, a peer's look).
    static bool printable_name(const std::string& text);
    static std::string selection(const Ravu& club, const std::string& player, const std::string& category);
    static json render(const Ravu& club, const std::string& player, const json& base);

    // Saving operations: copy, change, commit; false without a message on a guard case.
    static bool equip(Ravu& club, const std::string& player, const std::string& category,
                      const std::string& id);
    static bool identity(Ravu& club, const std::string& player, const std::string& name, double number);
    static bool reset(Ravu& club, const std::string& player);

    // One slot of a peer's TeamOutfit.players.
    static bool valid_render(const json& look);
};

} // namespace velkora
