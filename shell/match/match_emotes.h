#pragma once
// Emotes between points: the picker modal of "CLIN D’ŒIL" and the banner of a received emote.
#include <nlohmann/json.hpp>

#include "engine/emotes.h"

namespace velkora {

class Main;

class MatchEmotes {
public:
    static constexpr double BANNER_SECONDS = 3.0;

    // Opens the picker; nothing outside the preparation phase.
    static void picker(Main& game);
    // Shows the banner of an "emote" event ("MatchEmote" on the page), replacing an older one.
    static void receive(Main& game, const nlohmann::json& event);
};

} // namespace velkora
