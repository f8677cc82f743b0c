#include "ravu/player_style.h"

#include <algorithm>

#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

const std::vector<std::string> PlayerStyle::SHARED = {"kit", "jersey_pattern"};

namespace {
bool shared(const std::string& category) {
    return std::find(PlayerStyle::SHARED.begin(), PlayerStyle::SHARED.end(), category) !=
           PlayerStyle::SHARED.end();
}
} // namespace

bool PlayerStyle::valid_name(const std::string& text) {
    if (jr::length(text) > 24) return false;
    for (unsigned char c : text)
        if (c < 32 || c == 127) return false;
    return true;
}

bool PlayerStyle::valid(const json& value) {
    if (!value.is_object() || value.size() > 1000) return false;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_object()) return false;
        for (auto k = it.value().begin(); k != it.value().end(); ++k) {
            if (k.key() == "number") {
                if (!jr::integral(k.value()) || k.value().get<double>() < 0 || k.value().get<double>() > 999)
                    return false;
            } else if (k.key() == "shirt_name") {
                if (!k.value().is_string() || !valid_name(k.value().get<std::string>())) return false;
            } else {
                if (CosmeticStore::group_of(k.key()).empty() || shared(k.key()) || !k.value().is_string())
                    return false;
            }
        }
    }
    return true;
}

std::string PlayerStyle::selection(const Ravu& club, const std::string& player, const std::string& category) {
    const std::string team = jr::text(jr::at(club.state, category), "classic");
    if (shared(category) || player.empty()) return team;
    const auto& own = jr::at(jr::at(jr::at(club.state, "player_styles"), player), category);
    if (own.is_string()) return own.get<std::string>();
    return team;
}

json PlayerStyle::render(const Ravu& club, const std::string& player, const json& base) {
    json look = base.is_object() ? base : json::object();
    look.erase("players");
    for (const auto& [category, group] : CosmeticStore::GROUPS) {
        (void)group;
        if (shared(category)) continue;
        const std::string id = selection(club, player, category);
        if (!CosmeticStore::owned(club, category, id)) continue;
        const json it = CosmeticStore::item(club, category, id);
        if (it.empty()) continue;
        if (CosmeticStore::identity_category(category))
            look[category] = id;
        else
            look[category] = jr::text(jr::at(it, "color"), "1c2026");
    }
    const auto& style = jr::at(jr::at(club.state, "player_styles"), player);
    const auto& shirt = jr::at(style, "shirt_name");
    std::string name =
        shirt.is_string() ? shirt.get<std::string>() : jr::text(jr::at(jr::at(club.players, player), "nom"));
    look["shirt_name"] = jr::cut(name, 24);
    const auto& number = jr::at(style, "number");
    if (jr::integral(number)) {
        look["number"] = jr::int_part(number);
    } else {
        int pos = 1;
        const auto& owned = jr::at(club.state, "owned");
        if (owned.is_array())
            for (std::size_t i = 0; i < owned.size(); ++i)
                if (owned[i] == player) {
                    pos = static_cast<int>(i) + 1;
                    break;
                }
        look["number"] = pos;
    }
    return look;
}

} // namespace velkora
