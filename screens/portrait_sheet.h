#pragma once
// The "portraits" test mode: one card per kind of face (the eight illustrated faces, photo sheet
// tiles, a real player without a photo, a club photo not confirmed as shared, a market photo
// downloaded from the game API).
#include <nlohmann/json.hpp>

namespace velkora {

class Main;

class PortraitSheet {
public:
    // The market photo the sheet asks the game API for.
    static constexpr const char* MARKET_PHOTO = "/market/photo/qa-portrait.png";
    // A club photo put in the photo table but never confirmed as shared.
    static constexpr const char* CLUB_PHOTO = "/ravu/photo/qa-portrait.png";

    static void install(Main& game);
    // The cards' records and captions, in the order shown: {"caption", "stats"}.
    static nlohmann::json cards();
    static void show(Main& game);
};

} // namespace velkora
