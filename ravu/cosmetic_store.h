#pragma once
// The club's equipment economy: cosmetic categories, owned keys and their migration, purchase,
// team-wide equipment values, the team outfit and the XP unlocks.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;
class Ravu;

class CosmeticStore {
public:
    // Category -> catalogue group, and category -> French label, in the order of every pass.
    static const std::vector<std::pair<std::string, std::string>> GROUPS;
    static const std::vector<std::pair<std::string, std::string>> LABELS;

    static bool identity_category(const std::string& category);
    static std::string group_of(const std::string& category); // "" for an unknown category
    static std::string team_default(const std::string& category);
    // Sets every team equipment key but the club-wide `kit`, `mask` and `marker` to its default.
    static void default_equipment(json& team);
    static std::string key(const std::string& category, const std::string& id);
    // The first item of the category's group with that id; an empty map when unknown.
    static json item(const Ravu& club, const std::string& category, const std::string& id);
    static void initialize(Ravu& club, const json& saved = json::object());
    static bool buy(Ravu& club, const std::string& category, const std::string& id);
    // Team-wide equipment of an owned item; true without saving when it is already worn.
    static bool equip(Ravu& club, const std::string& category, const std::string& id);
    // An item's colour when it is six hexadecimal digits, else `fallback`.
    static std::string color_of(const json& item, const std::string& fallback);
    static bool six_hex(const json& value);
    static json outfit(const Ravu& club);
    static void grant_rewards(Ravu& club);
    static bool owned(const Ravu& club, const std::string& category, const std::string& id);
};

} // namespace velkora
