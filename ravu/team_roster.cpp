/*
 * Derives stable ids and catalogue templates for players of a linked club and builds their
 * records. The ids and the fallback template both come from one digest of club and player, so the
 * same inputs give the same result without storing anything. Server data passes through row, which
 * cleans texts and profile; definition then copies a catalogue player, gives it the linked id and
 * lets apply_profile lay the checked profile over it.
 */
#include "ravu/team_roster.h"

#include <cstdint>

#include "ravu/catalogue.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/sha256.h"
#include "ravu/text_integrity.h"

namespace velkora {

const std::array<const char*, 9> TeamRoster::PROFILE_STATS = {
    "vitesse",    "precision", "communication", "coordination",      "vision",
    "sang_froid", "poteyage",  "esquive",       "condition_physique"};

namespace {
std::string digest(const json& source, const std::string& online_id) {
    return sha256_hex(jr::text(jr::at(source, "slug")) + "|" + jr::text(jr::at(source, "id")) + "|" +
                      online_id);
}
} // namespace

std::string TeamRoster::player_id(const json& source, const std::string& online_id) {
    return "team-" + digest(source, online_id).substr(0, 24);
}

// The first eight hex digits, a 32-bit number, pick the template by remainder: "0000000a" is 10,
// and with seven starters 10 % 7 selects index 3. A change in the length or order of the starter
// list can therefore change the template of a player without a profile.
std::string TeamRoster::base_id(const json& source, const std::string& online_id, const json& starter) {
    if (!starter.is_array() || starter.empty()) return "";
    const std::uint64_t n = std::stoull(digest(source, online_id).substr(0, 8), nullptr, 16);
    return jr::text(starter[static_cast<std::size_t>(n % starter.size())]);
}

json TeamRoster::row(const json& server_player) {
    const auto& nickname = jr::at(server_player, "nickname");
    std::string name;
    // A non-empty nickname wins over the name. A name that is not a text is kept as its JSON
    // spelling, so 42 becomes "42".
    if (nickname.is_string() && !nickname.get<std::string>().empty())
        name = nickname.get<std::string>();
    else if (jr::has(server_player, "name") && !jr::at(server_player, "name").is_null())
        name = jr::at(server_player, "name").is_string() ? server_player["name"].get<std::string>()
                                                         : server_player["name"].dump();
    else
        name = "Joueur";
    name = jr::cut(name, 60);
    const auto& position = jr::at(server_player, "position");
    std::string poste = position.is_null()     ? std::string("Polyvalent")
                        : position.is_string() ? position.get<std::string>()
                                               : position.dump();
    poste = jr::cut(poste, 60);
    // Checked after the cut, so the test covers exactly the texts that are stored.
    if (!TextIntegrity::valid(name) || !TextIntegrity::valid(poste)) return json::object();
    const auto& id = jr::at(server_player, "id");
    const auto& special = jr::at(server_player, "special");
    return {{"nom", name},
            {"poste", poste},
            {"photo", jr::text(jr::at(server_player, "photo"))},
            {"special", special.is_null() ? json::object() : special},
            {"player_id", id.is_string() ? id.get<std::string>()
                          : id.is_null() ? std::string()
                                         : id.dump()},
            {"game_profile", clean_profile(jr::at(server_player, "game_profile"))}};
}

// All or nothing: one bad field gives an empty map, which callers read as "no profile".
json TeamRoster::clean_profile(const json& value) {
    if (!value.is_object()) return json::object();
    auto whole = [](const json& v, double lo, double hi) {
        return jr::integral(v) && v.get<double>() >= lo && v.get<double>() <= hi;
    };
    // 1e15 lies below 2^53, so comparing as double is still exact.
    if (!whole(jr::at(value, "revision"), 1, 1e15)) return json::object();
    if (!whole(jr::at(value, "league_required"), 0, 4)) return json::object();
    if (!whole(jr::at(value, "prix"), 0, 1000)) return json::object();
    const auto& tpl = jr::at(value, "template");
    if (!tpl.is_string() || !jr::starts_with(tpl.get<std::string>(), "j_")) return json::object();
    const auto& stats = jr::at(value, "stats");
    // The equal size together with the lookup of all nine names rules out extra stats.
    if (!stats.is_object() || stats.size() != PROFILE_STATS.size()) return json::object();
    for (const char* k : PROFILE_STATS) {
        const auto& v = jr::at(stats, k);
        const bool fitness = std::string(k) == "condition_physique";
        if (!jr::finite(v) || v.get<double>() < 0 || v.get<double>() > (fitness ? 5 : 100))
            return json::object();
        // Only condition_physique, which runs from 0 to 5, may have a fraction; the others are
        // whole numbers up to 100.
        if (!fitness && !jr::integral(v)) return json::object();
    }
    return value;
}

void TeamRoster::apply_profile(json& player, const json& profile) {
    // Checks the profile again, so a raw one may be passed; a bad one leaves the player unchanged.
    const json p = clean_profile(profile);
    if (p.empty() || !player.is_object()) return;
    for (const char* k : PROFILE_STATS)
        player[k] = p["stats"][k];
    const auto league = jr::int_part(p["league_required"]);
    player["league_required"] = league;
    player["categorie"] = Progression::league_name(league);
    player["game_profile_revision"] = p["revision"];
}

json TeamRoster::definition(const std::string& linked_id, const json& row, const json& source,
                            const json& catalogue) {
    const json profile = clean_profile(jr::at(row, "game_profile"));
    const std::string tpl =
        !profile.empty() ? profile["template"].get<std::string>()
                         : base_id(source, jr::text(jr::at(row, "player_id")), jr::at(catalogue, "starter"));
    const json* base = Catalogue::player(catalogue, tpl);
    // A template that the catalogue does not know gives an empty map, so callers must test for it.
    if (!base) return json::object();
    json p = *base;
    p["id"] = linked_id;
    p["team_base"] = tpl;
    // The price stays 0 even with a profile, because apply_profile does not copy the profile's
    // prix.
    p["prix"] = 0;
    apply_profile(p, profile);
    return p;
}

} // namespace velkora
