#pragma once
// Emotes between points: the picker modal of "CLIN D’ŒIL" and the banner of a received emote.
#include <nlohmann/json.hpp>

namespace velkora {

class Main;

class MatchEmotes {
public:
    // Opens the picker; nothing outside the preparation phase.
    static void picker(Main& game);
    // Shows the banner of an "emote" event.
    static void receive(Main& game, const nlohmann::json& event);
};

} // namespace velkora
