// The shell's side of linked clubs: importing an online club's players, and the portrait hook the
// linked-club guard and the market photos call after a photo or an identity changed.
#include <QWidget>

#include "engine/simulation.h"
#include "shell/main.h"

namespace velkora {

bool Main::import_ravu_players(const nlohmann::json& players, const std::string& name,
                               const nlohmann::json& source) {
    if (!ravu.import_team(players, name, source)) {
        toast(ravu.error);
        return false;
    }
    if (online && online->guard) online->guard->elapsed = 60;
    return true;
}

void Main::refresh_portraits() {
    if (Simulation* s = sim ? sim->simulation() : nullptr) {
        for (auto& p : s->players) {
            if (p.team != 0 || !p.stats.is_object()) continue;
            const auto id = p.stats.find("ravu_player_id");
            if (id == p.stats.end() || !id->is_string() || id->get<std::string>().empty()) continue;
            const auto key = p.stats.find("id");
            if (key == p.stats.end() || !key->is_string() || !ravu.players.contains(key->get<std::string>()))
                continue;
            const nlohmann::json& e = ravu.players[key->get<std::string>()];
            if (e.value("ravu_player_id", std::string()) != id->get<std::string>()) continue;
            for (const char* k : {"ravu_photo", "team_photo_reference", "team_unavailable", "real_player", "nom", "poste"}) {
                if (e.contains(k))
                    p.stats[k] = e[k];
                else
                    p.stats.erase(k);
            }
        }
    }
    for (const auto& card : cards)
        if (card) card->update();
    if (ravu_ui)
        for (QWidget* w : ravu_ui->findChildren<QWidget*>())
            w->update();
}

} // namespace velkora
