// The checks of a saved club record: every key it holds must satisfy its rule.
#include <set>

#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "engine/gear_models.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

namespace {

// Lengths no club reaches in play: a file beyond them is refused whole rather than loaded slowly
// or in part. The match ids grow by one per rewarded match.
constexpr std::size_t MAX_REWARDED = 100000;
// Bounds lists and keyed objects alike; the rewarded match ids have their own, larger limit.
constexpr std::size_t MAX_LIST = 4096;
constexpr std::size_t MAX_SLOTS = 3;

// The size is tested before the walk, so an oversized list is refused without reading its entries.
// An empty list passes.
bool text_list(const json& v, std::size_t max = MAX_LIST) {
    if (!v.is_array() || v.size() > max) return false;
    for (const auto& e : v)
        if (!e.is_string()) return false;
    return true;
}

// Tests the shape and the text id alone; what else a trophy or history row must hold is checked by
// season_row.
bool id_rows(const json& v) {
    if (!v.is_array() || v.size() > MAX_LIST) return false;
    for (const auto& e : v)
        if (!e.is_object() || !jr::at(e, "id").is_string()) return false;
    return true;
}

// Both bounds are included. The finite test comes first because get<double> throws on a text or an
// object.
bool between(const json& v, double lo, double hi) {
    return jr::finite(v) && v.get<double>() >= lo && v.get<double>() <= hi;
}

bool integral_between(const json& v, double lo, double hi) {
    return jr::integral(v) && between(v, lo, hi);
}

// Rows of trophies and season_history: leagues 0 to 5 pass, as stored files rely on it; every reader
// bounds the league to 0..4 before naming it.
bool season_row(const json& row, bool history) {
    const auto &league = jr::at(row, "league"), &season = jr::at(row, "season");
    if (!jr::finite(league) || !jr::finite(season)) return false;
    const auto l = jr::int_part(league);
    // The season can be read as a number here because the finite test above has already refused
    // other types.
    if (l < 0 || l > 5 || season.get<double>() < 1) return false;
    // A history row must have a rank from 1 to 6 and an XP value. A trophy may omit its rank, but
    // one that is present must be a whole number from 1 to 3.
    if (history && (!between(jr::at(row, "rank"), 1, 6) || !jr::finite(jr::at(row, "xp")))) return false;
    if (!history && jr::has(row, "rank") && !integral_between(row["rank"], 1, 3)) return false;
    return true;
}

// The key and the row's own id must agree, so that a member found by key is the one the row
// describes.
bool market_member(const std::string& key, const json& m) {
    if (!jr::starts_with(key, "market-") || !m.is_object()) return false;
    if (jr::at(m, "id") != key || !jr::is_true(jr::at(m, "market_player"))) return false;
    if (!jr::at(m, "nom").is_string() || !jr::at(m, "poste").is_string() || !jr::at(m, "special").is_object())
        return false;
    // Every stat must be present, from 0 to 100, except condition_physique, which stops at 5: a 7
    // there refuses the file. The key is turned into a std::string because comparing two char
    // pointers would compare addresses.
    for (const char* k : TeamRoster::PROFILE_STATS)
        if (!between(jr::at(m, k), 0, std::string(k) == "condition_physique" ? 5 : 100)) return false;
    return integral_between(jr::at(m, "prix"), 0, 1000) &&
           integral_between(jr::at(m, "league_required"), 0, 4);
}

} // namespace

// Serves both the top level of a save and the data of each slot. An absent key passes, which lets
// older files load, and one bad key refuses the whole record. Ids are checked for type, not for
// existence: restore drops the unknown ones.
bool Ravu::valid_team_data(const json& v) {
    if (!v.is_object()) return false;
    // A key that holds null counts as present, so it must still pass its type test.
    auto present = [&](const char* k) { return v.find(k) != v.end(); };
    if (present("captain_id")) {
        const auto& c = v["captain_id"];
        // 128 characters pass and 129 do not; a line break anywhere in the id refuses the record.
        if (!c.is_string() || jr::length(c.get<std::string>()) > 128 ||
            c.get<std::string>().find_first_of("\n\r") != std::string::npos)
            return false;
    }
    if (present("player_styles") &&
        (!PlayerStyle::valid(v["player_styles"]) || v["player_styles"].size() > MAX_LIST))
        return false;
    if (present("challenges") && !TacticalChallenges::valid(v["challenges"])) return false;
    // The text test must stay before the get, which throws on another type.
    for (const auto& c : MODELS::CATEGORIES)
        if (present(c.c_str()) && (!v[c].is_string() || !MODELS::valid(c, v[c].get<std::string>())))
            return false;
    // The lineup may be longer than five here, as restore reads older files with extra places.
    for (const char* k :
         {"owned", "squad", "rewarded", "ravu_player_ids", "cosmetics_owned", "cosmetics_purchased",
          "credit_grants_applied", "team_unavailable", "team_excluded"})
        if (present(k) && !text_list(v[k], std::string(k) == "rewarded" ? MAX_REWARDED : MAX_LIST)) return false;
    for (const char* k : {"trophies", "season_history", "archived_team_duplicates"})
        if (present(k) && !id_rows(v[k])) return false;
    for (const char* k :
         {"custom_names", "game_source", "team_members", "market_members", "career", "training"})
        if (present(k) && (!v[k].is_object() || v[k].size() > MAX_LIST)) return false;
    if (present("custom_names"))
        for (const auto& row : v["custom_names"])
            if (!row.is_object()) return false;
    if (present("team_members"))
        for (const auto& row : v["team_members"])
            if (!row.is_object() || !jr::at(row, "player_id").is_string()) return false;
    // Uses iterators rather than a range loop because the rule needs the key as well as the row.
    if (present("market_members"))
        for (auto it = v["market_members"].begin(); it != v["market_members"].end(); ++it)
            if (!market_member(it.key(), it.value())) return false;
    for (const char* k : {"headwear", "headband", "mask_frame", "name", "kit", "mask", "marker", "pants",
                          "loader", "barrel", "backpack", "jersey_pattern", "pants_pattern"})
        if (present(k) && !v[k].is_string()) return false;
    // The sign is not tested: restore raises negative credits and XP to 0 instead of losing the
    // club.
    for (const char* k : {"version", "credits", "training_schema", "xp", "xp_schema", "xp_draws",
                          "last_match_xp", "headwear_economy_schema"})
        if (present(k) && !jr::finite(v[k])) return false;
    // The rows are known to be objects by now, since id_rows has accepted the list.
    if (present("trophies"))
        for (const auto& row : v["trophies"])
            if (!season_row(row, false)) return false;
    if (present("season_history"))
        for (const auto& row : v["season_history"])
            if (!season_row(row, true)) return false;
    return true;
}

bool Ravu::valid_saved_state(const json& value) {
    // Without its roster and lineup the record would load as a club that lost every recruit.
    if (!value.is_object() || !value.contains("owned") || !value.contains("squad")) return false;
    // Tested here and not in valid_team_data, so the rule covers the top level and not the slot
    // data.
    if (jr::has(value, "daily_wallet_seq") &&
        (!jr::integral(value["daily_wallet_seq"]) || value["daily_wallet_seq"].get<double>() < 0))
        return false;
    if (!valid_team_data(value)) return false;
    if (jr::has(value, "teams")) {
        if (!value["teams"].is_array() || value["teams"].size() > MAX_SLOTS) return false;
        std::set<std::string> ids;
        for (const auto& slot : value["teams"]) {
            if (!slot.is_object() || !jr::at(slot, "id").is_string()) return false;
            // insert reports false for an id already seen. Two slots with one id would make
            // `active_team` ambiguous.
            if (!ids.insert(slot["id"].get<std::string>()).second) return false;
            // A slot without data is refused too, because valid_team_data wants an object.
            if (!valid_team_data(jr::at(slot, "data"))) return false;
        }
    }
    return true;
}

// Every failure gives the same null value, so the caller can go on to the backup without knowing
// the cause.
json Ravu::read_state(const std::string& file_path) {
    std::string text;
    if (file_path.empty() || !files::read_text(file_path, text)) return nullptr;
    json value = files::parse_json(text);
    // The parse result is tested first, so the rules are not run on a discarded value.
    if (value.is_discarded() || !valid_saved_state(value)) return nullptr;
    return value;
}

} // namespace velkora
