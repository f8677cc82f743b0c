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
    static constexpr int SHEETS = 6;
    static constexpr int SHEET_COLUMNS = 5;
    static constexpr int SHEET_ROWS = 4;
    static constexpr int PER_SHEET = SHEET_COLUMNS * SHEET_ROWS;
    static constexpr int FACE_COLUMNS = 4;
    static constexpr int FACE_ROWS = 2;

    // Never a null picture; the caller scales and crops it.
    static QImage tile(const nlohmann::json& record);
    // Photo path ("/market/photo/...", "/ravu/photo/...") → 256 × 256 picture, for the whole run.
    static std::map<std::string, QImage>& photos();
    // Club photo paths the linked-club guard confirmed as shared.
    static std::set<std::string>& team_allowed();

    // The illustrated face (0 to 7) a first name and seed lead to.
    static int face_index(const std::string& name, long long seed);
    // The neutral picture of a real player without a photo that may be shown.
    static QImage silhouette();
    // Packed file of photo sheet `sheet` (0 to 5), relative to the packed folder.
    static std::string sheet_path(int sheet);
    static constexpr const char* PREMIUM = "assets/ui/portraits-premium.png";

    // Forgets the loaded sheets, cut tiles and faces (after the packed folder changed).
    static void reset_cache();
};

} // namespace velkora
