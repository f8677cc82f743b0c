/*
 * Loads a room file and turns it into checked settings. read_file only guarantees a JSON object;
 * parse then checks it key by key and fills the fields as it goes. After a non-zero return some
 * fields may already be set, so the record must not be used.
 */
#include "online/room_config.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "online/net_ravu.h"
#include "platform/files/json_text.h"
#include "online/network.h"

namespace velkora {

namespace {

// Whole numbers written as decimals pass: 7777.0 gives 7777, while 1.5 is refused. The range is
// tested before the cast, and `out` is untouched on failure.
bool integral(const json& v, double lo, double hi, int& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    out = static_cast<int>(d);
    return true;
}

} // namespace

bool RoomConfig::valid_hash(const json& v) {
    if (!v.is_string() || v.get_ref<const std::string&>().size() != 64) return false;
    for (char c : v.get_ref<const std::string&>())
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

int RoomConfig::read_file(const std::string& path, json& out, std::string& error) {
    std::error_code ec;
    if (path.empty()) {
        error = "Fichier de salle absent : indique-le avec --room=FICHIER.";
        return EXIT_NO_FILE;
    }
    // With the error code, a lookup that fails returns false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Fichier de salle introuvable : " + path;
        return EXIT_NO_FILE;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened. An empty file passes here and is left to
    // the parsing below.
    if (!in.good() && !in.eof()) {
        error = "Fichier de salle illisible : " + path;
        return EXIT_NO_FILE;
    }
    out = files::parse_json(text.str());
    if (!out.is_object()) {
        error = "Fichier de salle invalide : ce n’est pas un objet JSON (" + path + ").";
        return EXIT_NO_FILE;
    }
    return 0;
}

int RoomConfig::parse(const json& room, const json& catalogue, std::string& error) {
    auto fail = [&](const std::string& line) {
        error = "Fichier de salle invalide : " + line;
        return EXIT_NO_START;
    };
    if (!room.is_object()) return fail("ce n’est pas un objet JSON.");
    auto layout_it = room.find("layout");
    if (layout_it == room.end()) return fail("clé absente layout.");
    if (!Network::valid_layout(*layout_it))
        return fail("le terrain ne passe pas les contrôles des terrains.");
    layout = *layout_it;

    auto players = room.find("players");
    if (players == room.end() || !players->is_array() || players->size() != 2)
        return fail("players doit être une liste de deux places.");
    // Reset so that seats from an earlier parse cannot satisfy the check after the loop.
    seated = {false, false};
    for (std::size_t i = 0; i < players->size(); ++i) {
        const json& s = (*players)[i];
        const std::string where = "place " + std::to_string(i + 1) + " : ";
        if (!s.is_object()) return fail(where + "ce n’est pas un objet.");
        int team = -1;
        if (!s.contains("team") || !integral(s["team"], 0, 1, team))
            return fail(where + "team doit valoir 0 ou 1.");
        if (!s.contains("ticket_hash") || !valid_hash(s["ticket_hash"]))
            return fail(where + "ticket_hash doit compter 64 chiffres hexadécimaux minuscules.");
        if (!s.contains("ravu") || !NetRavu::valid(s["ravu"], catalogue))
            return fail(where + "le club ne passe pas les contrôles des clubs.");
        // A later seat of the same team replaces an earlier one.
        seats[static_cast<std::size_t>(team)] = {team, s["ravu"], s["ticket_hash"].get<std::string>()};
        seated[static_cast<std::size_t>(team)] = true;
    }
    // Two entries do not guarantee two teams: if both say team 1, seat 0 stays empty and the room
    // is refused.
    if (!seated[0] || !seated[1]) return fail("il faut une place pour chaque équipe.");

    auto race = room.find("race_to");
    if (race == room.end() || !race->is_number() || !std::isfinite(race->get<double>()))
        return fail("race_to doit être un nombre.");
    // Exactly 2 gives 2; any other finite number, such as 3 or 7, becomes 4.
    race_to = race->get<double>() == 2.0 ? 2 : 4;
    // Only the JSON value true turns this on; 1 or "true" leaves it off, as does a missing key.
    // Likewise, any transport other than "wss" leaves websocket false.
    billes_comptees = room.contains("billes_comptees") && room["billes_comptees"] == true;
    websocket = room.contains("transport") && room["transport"] == "wss";
    if (!room.contains("port") || !integral(room["port"], 1, 65535, port))
        return fail("port doit être un nombre entier de 1 à 65535.");
    return 0;
}

} // namespace velkora
