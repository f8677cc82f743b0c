// Team slots, the save through a temporary file, a backup copy and a rename, and commit with rollback.
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "engine/gear_models.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"
#include "ravu/team_duplicates.h"

namespace velkora {

namespace {

// Picks a value of a suitable type by key, so that a slot has an entry for each team field even
// when the state lacks it.
json empty_team_value(const std::string& key) {
    if (key == "player_styles" || key == "custom_names" || key == "game_source" || key == "career" ||
        key == "training" || key == "team_members" || key == "market_members")
        return json::object();
    if (key == "ravu_player_ids" || key == "team_excluded" || key == "team_unavailable") return json::array();
    return "";
}

} // namespace

// Copies the team fields of the live state into the active slot. Play changes only the state, so
// that slot is out of date until this runs. The slot's data is replaced whole, and nothing happens
// if no slot has the active id.
void Ravu::snapshot_team() {
    for (auto& slot : teams) {
        if (jr::text(jr::at(slot, "id")) != active_team) continue;
        json data = json::object();
        for (const char* k : TEAM_FIELDS)
            data[k] = jr::has(state, k) ? state[k] : empty_team_value(k);
        slot["data"] = data;
        return;
    }
}

// Rebuilds the slot list from a saved record, repairing fields and folding duplicate teams. An
// entry without a non-empty string id or without a data object is dropped.
void Ravu::load_teams_metadata(const json& saved) {
    teams = json::array();
    active_team.clear();
    const auto& list = jr::at(saved, "teams");
    if (list.is_array()) {
        for (const auto& entry : list) {
            if (!entry.is_object()) continue;
            const auto& id = jr::at(entry, "id");
            if (!id.is_string() || id.get<std::string>().empty() || !jr::at(entry, "data").is_object())
                continue;
            json slot = entry;
            json& d = slot["data"];
            d["career"] = Progression::clean(jr::at(d, "career"));
            // The old schema number has to be read before the next statement sets it to 2. A slot
            // without a number is treated as schema 1, and on a later pass the same slot is read
            // as schema 2.
            d["training"] = Progression::clean_training(
                jr::at(d, "training"), static_cast<int>(jr::int_part(jr::at(d, "training_schema"), 1)));
            d["training_schema"] = 2;
            d["challenges"] = TacticalChallenges::clean(jr::at(d, "challenges"));
            for (const auto& c : MODELS::CATEGORIES)
                if (!d[c].is_string() || !MODELS::valid(c, d[c].get<std::string>()))
                    d[c] = MODELS::first(c);
            for (const char* k : {"trophies", "season_history"})
                if (!d[k].is_array()) d[k] = json::array();
            for (const char* k : {"season_notice_pending", "preserve_merged_roster"})
                d[k] = jr::is_true(jr::at(d, k));
            for (const char* k :
                 {"headwear", "headband", "mask_frame", "pants", "loader", "barrel", "backpack"})
                if (!d[k].is_string()) d[k] = "classic";
            for (const char* k : {"jersey_pattern", "pants_pattern"})
                if (!d[k].is_string()) d[k] = "plain";
            teams.push_back(slot);
        }
        active_team = jr::text(jr::at(saved, "active_team"));
    }
    // Counted after the bad entries are gone, so dedupe_happened reports only teams that were
    // folded together.
    const std::size_t before = teams.size();
    const auto& archives = jr::at(saved, "archived_team_duplicates");
    const json folded =
        TeamDuplicates::consolidate(teams, active_team, archives.is_array() ? archives : json::array());
    teams = folded["teams"];
    duplicate_archives = folded["archives"];
    dedupe_happened = teams.size() < before;
}

// Loads the slots and makes sure there is at least one and that the active id names one of them.
// The state has to be in place already, since new slots are filled from it.
void Ravu::load_teams(const json& saved) {
    load_teams_metadata(saved);
    if (teams.empty()) {
        teams.push_back({{"id", "team-original"}, {"data", json::object()}});
        const auto& source = jr::at(state, "game_source");
        if (source.is_object() && !source.empty()) {
            // snapshot_team finds its slot through active_team, so the id is set for that call and
            // the saved choice is put back afterwards.
            active_team = "team-original";
            snapshot_team();
            // The second slot starts as a copy of the first with its link to the game source
            // removed: source, members, names and online ids are emptied.
            json data = teams[0]["data"];
            data["name"] = "ÉQUIPE DU JEU";
            data["custom_names"] = json::object();
            data["ravu_player_ids"] = json::array();
            data["game_source"] = json::object();
            data["team_members"] = json::object();
            data["team_excluded"] = json::array();
            json owned = json::array();
            // Players with the team prefix are left out, because the members they are built from
            // were just cleared in this copy.
            for (const auto& id : jr::at(data, "owned"))
                if (!jr::starts_with(jr::text(id), "team-")) owned.push_back(id);
            data["owned"] = owned;
            teams.push_back({{"id", "team-game"}, {"data", data}});
            active_team = jr::text(jr::at(saved, "active_team"));
        }
    }
    bool named = false;
    for (const auto& slot : teams)
        if (jr::text(jr::at(slot, "id")) == active_team) named = true;
    if (!named) active_team = jr::text(teams[0]["id"]);
    snapshot_team();
}

// Brings the slots up to date, then writes the state to disk. On failure it sets a message but
// leaves the changed state in memory; undoing it is the work of commit.
bool Ravu::save() {
    snapshot_team();
    state["teams"] = teams;
    state["active_team"] = active_team;
    // Without a path the state lives in memory only and saving counts as successful.
    if (path.empty()) return true;
    // The replace handler substitutes invalid UTF-8 bytes, where the default would throw and stop
    // the save.
    const std::string text = state.dump(1, '\t', false, json::error_handler_t::replace);
    const auto result =
        files::save_atomic(path, text, files::BackupMode::WhenValid, [](const std::string& current) {
            // Accepts only text that parses and also passes valid_saved_state; the discarded test
            // comes first because it marks a failed parse.
            const json value = files::parse_json(current);
            return !value.is_discarded() && valid_saved_state(value);
        });
    if (!result) {
        switch (result.failed) {
        case files::SaveStep::Write:
            error = "Sauvegarde impossible. Aucun changement validé.";
            break;
        case files::SaveStep::Backup:
            error = "Sauvegarde de sécurité impossible.";
            break;
        case files::SaveStep::Rename:
            error = "Impossible de valider la sauvegarde.";
            break;
        }
        return false;
    }
    error.clear();
    return true;
}

// A record that never reached a file carries no slot list yet: the slots are then built as at load,
// so the club keeps at least one slot after a failed first save.
void Ravu::rebuild_slots_from(const json& previous) {
    const auto& list = jr::at(previous, "teams");
    if (list.is_array() && !list.empty()) load_teams_metadata(previous);
    if (teams.empty()) {
        load_teams(previous);
        return;
    }
    bool named = false;
    for (const auto& slot : teams)
        if (jr::text(jr::at(slot, "id")) == active_team) named = true;
    if (!named) active_team = jr::text(teams[0]["id"]);
}

// Ends each change to the state: the caller copies the state, alters it, then passes the copy
// here. If the save fails, state, slots and the players table all go back to that copy.
bool Ravu::commit(const json& previous) {
    if (save()) return true;
    // Kept aside and restored at the end, so the caller sees why the save failed whatever the
    // rebuilding does to error.
    const std::string message = error;
    // Must come first, because the slot and player rebuilding below both read the state.
    state = previous;
    rebuild_slots_from(previous);
    apply_custom_names();
    error = message;
    return false;
}

} // namespace velkora
