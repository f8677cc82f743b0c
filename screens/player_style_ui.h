#pragma once
// A player's equipment modal "ÉQUIPEMENT DU JOUEUR": the gallery in inventory mode with that
// player chosen, opened from the player sheet.
#include <string>

namespace velkora {

class Main;

class PlayerStyleUi {
public:
    // Nothing for a player the active team does not own.
    static void show(Main& game, const std::string& player_id);
};

} // namespace velkora
