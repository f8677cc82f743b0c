#pragma once
// The faces of player records: a real player's photo (or a neutral silhouette while none may be
// shown), a tile of the packed photo sheets, or an illustrated face chosen from the name.
#include <QImage>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class PortraitAtlas {
public:
    // Never a null picture; the caller scales and crops it.
    static QImage tile(const nlohmann::json& record);
    // Photo path ("/market/photo/...", "/ravu/photo/...") → 256 × 256 picture, for the whole run.
    static std::map<std::string, QImage>& photos();
    // Club photo paths the linked-club guard confirmed as shared.
    static std::set<std::string>& team_allowed();
};

} // namespace velkora
