/*
 * Collects from the catalogue groups named in CosmeticStore::GROUPS the items that need XP, tags
 * each with its store category and returns them cheapest first.
 */
#include "ravu/xp_rewards.h"

#include <algorithm>

#include "ravu/catalogue.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

json XpRewards::entries(const Ravu& club) {
    json rows = json::array();
    for (const auto& [category, group] : CosmeticStore::GROUPS)
        for (const auto& it : Catalogue::group(club.catalogue, group))
            if (it.is_object() && jr::at(it, "id").is_string() &&
                jr::int_part(jr::at(it, "xp_required"), 0) > 0)
                rows.push_back({{"category", category}, {"item", it}});
    // The sort must be stable: items with equal XP keep the category order built above.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return jr::int_part(a["item"]["xp_required"]) < jr::int_part(b["item"]["xp_required"]);
    });
    return rows;
}

} // namespace velkora
