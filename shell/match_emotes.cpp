/*
 * Defines both emote entry points with empty bodies; calls change nothing.
 */
#include "shell/match_emotes.h"

#include "shell/main.h"

namespace velkora {

void MatchEmotes::picker(Main&) {}

void MatchEmotes::receive(Main&, const nlohmann::json&) {}

} // namespace velkora
