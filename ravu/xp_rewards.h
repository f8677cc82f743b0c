#pragma once
// The cosmetics that XP unlocks, as the rows of the XP rewards list.
#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;
class Ravu;

class XpRewards {
public:
    // Rows {category, item} for every catalogue item with `xp_required` above 0, category by
    // category in the store's order, then by ascending XP required.
    static json entries(const Ravu& club);
};

} // namespace velkora
