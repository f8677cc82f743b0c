// Team slots and linked clubs: rename, create, select, import an online club, the refresh of linked
// and market players, suspension, and the two merges of a downloaded save.
#include <chrono>
#include <cstdio>
#include <random>
#include <set>

#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"
#include "ravu/team_duplicates.h"
#include "ravu/text_integrity.h"

namespace velkora {

namespace {

bool has_source(const json& source) {
    return source.is_object() && !source.empty();
}

json& list_of(json& data, const char* key) {
    if (!data[key].is_array()) data[key] = json::array();
    return data[key];
}

json& map_of(json& data, const char* key) {
    if (!data[key].is_object()) data[key] = json::object();
    return data[key];
}

void push_unique(json& list, const json& v) {
    if (!jr::list_has(list, v)) list.push_back(v);
}

// A row that came from another copy of the club: texts that pass the server-text check and a photo
// that is empty or a club photo path.
bool sound_row(const json& row) {
    if (!row.is_object()) return false;
    for (const char* k : {"nom", "poste"}) {
        const auto& v = jr::at(row, k);
        // A missing text is accepted here; only a present one has to be a string and pass the
        // check.
        if (!v.is_null() && (!v.is_string() || !TextIntegrity::valid(v.get<std::string>()))) return false;
    }
    const auto& photo = jr::at(row, "photo");
    if (photo.is_null()) return true;
    if (!photo.is_string()) return false;
    const std::string p = photo.get<std::string>();
    return p.empty() || (jr::starts_with(p, "/ravu/photo/") && TextIntegrity::valid(p));
}

// Trimmed before the cut, so leading blanks do not use up the 24 places. A blank name becomes
// empty, which rename refuses and new_team_data replaces with its default.
std::string slot_name(const std::string& name) {
    return jr::cut(jr::trim(name), 24);
}

} // namespace

// The first five starter ids, in order. Index i here goes with index i of ravu_player_ids, which
// is how an online player is tied to a starter's key. The list is shorter than five when there are
// fewer starters, so callers check its size.
json Ravu::aliases() const {
    json out = json::array();
    const json starter = starter_ids();
    for (std::size_t i = 0; i < starter.size() && i < 5; ++i)
        out.push_back(starter[i]);
    return out;
}

json Ravu::new_team_data(const std::string& name, const json& source) const {
    const json starter = starter_ids();
    json owned = json::array(), squad = json::array();
    for (std::size_t i = 0; i < starter.size() && i < 7; ++i)
        owned.push_back(starter[i]);
    // The squad has five places whatever the catalogue offers; missing starters leave "". The
    // owned list is not padded and holds up to seven.
    for (std::size_t i = 0; i < 5; ++i)
        squad.push_back(i < starter.size() ? starter[i] : json(""));
    const std::string trimmed = slot_name(name);
    json d = {{"name", trimmed.empty() ? std::string("NOUVELLE ÉQUIPE") : trimmed},
              {"owned", owned},
              {"squad", squad},
              {"kit", jr::text(jr::at(state, "kit"), "lagon")},
              {"mask", jr::text(jr::at(state, "mask"), "classic")},
              {"marker", jr::text(jr::at(state, "marker"), "classic")},
              {"captain_id", ""},
              {"player_styles", json::object()},
              {"custom_names", json::object()},
              {"market_members", json::object()},
              {"team_members", json::object()},
              {"ravu_player_ids", json::array()},
              {"team_excluded", json::array()},
              {"team_unavailable", json::array()},
              {"trophies", json::array()},
              {"season_history", json::array()},
              {"game_source", source.is_object() ? source : json::object()},
              {"career", Progression::blank()},
              {"training", json::object()},
              {"training_schema", 2},
              {"challenges", TacticalChallenges::blank()},
              {"season_notice_pending", false},
              {"preserve_merged_roster", false}};
    CosmeticStore::default_equipment(d);
    return d;
}

// Puts back state, slots and active team after a failed step. Callers must take their copies
// before changing anything. The availability marks are not part of it and stay as they are.
void Ravu::put_back(const json& st, const json& slots, const std::string& active) {
    // The message is held across apply_custom_names, so the caller still sees why the first step
    // failed.
    const std::string message = error;
    state = st;
    teams = slots;
    active_team = active;
    apply_custom_names();
    error = message;
}

bool Ravu::rename(const std::string& name) {
    const std::string trimmed = slot_name(name);
    if (trimmed.empty()) return false;
    const json previous = state;
    state["name"] = trimmed;
    return commit(previous);
}

bool Ravu::create_team(const std::string& name, const json& source, bool persist) {
    if (teams.size() >= 3) {
        error = "Trois équipes maximum. Sélectionne une équipe existante.";
        return false;
    }
    // Copied before the slot is added, so that a failure can remove it again.
    const json st = state, slots = teams;
    const std::string active = active_team;
    snapshot_team();
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::random_device rd;
    std::string id;
    do {
        id = "team-" + std::to_string(now) + "-" + std::to_string(static_cast<std::uint32_t>(rd()));
    } while ([&] {
        for (const auto& s : teams)
            if (jr::at(s, "id") == id) return true;
        return false;
    }());
    teams.push_back({{"id", id}, {"data", new_team_data(name, source)}});
    // On a failed save select_team goes back to the slots as it found them, which already include
    // the new one. The older copies used here drop it as well.
    if (!select_team(id, persist)) {
        put_back(st, slots, active);
        return false;
    }
    return true;
}

bool Ravu::select_team(const std::string& id, bool persist) {
    // Selecting the active team succeeds at once and writes nothing, even with persist set.
    if (id == active_team) return true;
    const json* target = nullptr;
    for (const auto& s : teams)
        if (jr::text(jr::at(s, "id")) == id) target = &s;
    if (!target) return false;
    const json st = state, slots = teams;
    const std::string active = active_team;
    snapshot_team();
    // A copy, so the fields read below do not depend on the slot list any more. A slot without a
    // data map is treated as empty and gets a new team's values.
    const json data = jr::at(*target, "data").is_object() ? (*target)["data"] : json::object();
    active_team = id;
    // A key the slot lacks takes a new slot's value: only the colours follow the current team.
    const json fresh = new_team_data(jr::text(jr::at(data, "name")), json::object());
    for (const char* k : TEAM_FIELDS) {
        if (jr::has(data, k))
            state[k] = data[k];
        else if (std::string_view(k) != "kit" && std::string_view(k) != "mask" &&
                 std::string_view(k) != "marker")
            state[k] = fresh[k];
    }
    // These lines replace the raw career and training copied by the loop above, so only cleaned
    // values remain in the state.
    state["career"] = Progression::clean(jr::at(data, "career"));
    // The schema number is read from the slot, not from the state, because it describes how this
    // slot's training was stored. The state is marked as 2 only after the cleaning; a slot without
    // a number counts as 2.
    state["training"] = Progression::clean_training(
        jr::at(data, "training"), static_cast<int>(jr::int_part(jr::at(data, "training_schema"), 2)));
    state["training_schema"] = 2;
    apply_custom_names();
    // Without persist the caller has to save, and to roll back if that fails, as import_team does.
    if (!persist) return true;
    if (save()) return true;
    put_back(st, slots, active);
    return false;
}

bool Ravu::import_team(const json& incoming, const std::string& name, const json& source) {
    if (!incoming.is_array()) {
        error = "Liste de joueurs invalide.";
        return false;
    }
    // The whole list is checked before any change, so a bad entry needs no rollback.
    for (const auto& e : incoming)
        if (!e.is_object()) {
            error = "Liste de joueurs invalide.";
            return false;
        }
    const json st = state, slots = teams;
    const std::string active = active_team;
    // A club name that fails the server-text check names nothing.
    const std::string club_name = TextIntegrity::valid(name) ? name : std::string();

    // A club that is already linked reuses its slot instead of taking one of the three; with
    // several matches the last one is used.
    std::string found;
    for (const auto& s : teams)
        if (TeamDuplicates::same_source(source, jr::at(jr::at(s, "data"), "game_source")))
            found = jr::text(jr::at(s, "id"));
    // Neither branch saves, because the import is written once at the end.
    const bool ok = found.empty() ? create_team(club_name, source, false) : select_team(found, false);
    if (!ok) return false;

    const json alias = aliases();
    // Gives an empty map past the end of the list, so the loops below can run over all five places
    // with a shorter import.
    auto entry = [&](std::size_t i) -> json { return i < incoming.size() ? incoming[i] : json::object(); };
    // Counts the players that would take up room: the owned ones and the five starter keys,
    // without the starters about to carry an online player and without linked members. Being a
    // set, it counts a player once. With seven owned starters and five incoming ids, 7 - 5 = 2
    // remain, well under the limit of 10.
    std::set<std::string> others;
    for (const auto& o : jr::at(state, "owned"))
        if (o.is_string()) others.insert(o.get<std::string>());
    for (const auto& a : alias)
        others.insert(a.get<std::string>());
    for (std::size_t i = 0; i < alias.size(); ++i)
        if (!jr::text(jr::at(entry(i), "id")).empty()) others.erase(alias[i].get<std::string>());
    if (jr::at(state, "team_members").is_object())
        for (auto it = state["team_members"].begin(); it != state["team_members"].end(); ++it)
            others.erase(it.key());
    if (others.size() > 10) {
        state = st;
        teams = slots;
        active_team = active;
        apply_custom_names();
        // Set after apply_custom_names, so this message is the one left for the caller.
        error = "Collectif complet : libère un joueur du jeu avant cet import. Les joueurs Team autorisés "
                "restent supplémentaires.";
        return false;
    }

    // The identity data is rebuilt from the import rather than merged, so exclusions and
    // suspensions of an earlier link end here. The owned list is kept and only extended.
    state["custom_names"] = json::object();
    state["ravu_player_ids"] = json::array();
    state["team_members"] = json::object();
    state["team_excluded"] = json::array();
    state["team_unavailable"] = json::array();
    json& owned = list_of(state, "owned");
    for (std::size_t i = 0; i < 5; ++i) {
        const json e = entry(i);
        const auto& raw = jr::at(e, "id");
        const std::string pid = raw.is_string()   ? raw.get<std::string>()
                                : raw.is_number() ? raw.dump()
                                                  : std::string();
        // An id is pushed for each of the five places, "" included, because later code finds a
        // player's starter key by the index in this list.
        state["ravu_player_ids"].push_back(pid);
        if (i >= alias.size()) continue;
        const json& a = alias[i];
        if (!pid.empty()) {
            const std::string nick = jr::text(jr::at(e, "nickname"));
            const std::string nom = !nick.empty() ? nick : jr::text(jr::at(e, "name"), "Joueur");
            state["custom_names"][a.get<std::string>()] = {
                {"nom", nom},
                {"poste", jr::text(jr::at(e, "position"), "Polyvalent")},
                {"photo", jr::text(jr::at(e, "photo"))},
                {"special", jr::at(e, "special").is_object() ? e["special"] : json::object()},
                {"player_id", pid}};
        }
        // The starter is owned even when no online player takes its place, since the squad set
        // below uses all of these keys.
        push_unique(owned, a);
    }
    // Without an accepted club name the team keeps the name it already has.
    if (!club_name.empty()) state["name"] = jr::cut(club_name, 24);
    state["squad"] = alias;
    while (state["squad"].size() < 5)
        state["squad"].push_back("");
    state["game_source"] = source.is_object() ? source : json::object();
    snapshot_team();
    // Hands the imported players to the normal refresh as if they were a shared club. It rewrites
    // the rows of the first five and adds the others as linked members. It does not save here, and
    // its result is ignored because false can also mean that nothing changed.
    sync_shared_teams(json::array({{{"id", jr::at(source, "id")},
                                    {"slug", jr::at(source, "slug")},
                                    {"name", name},
                                    {"players", incoming}}}),
                      false);
    apply_custom_names();
    if (save()) return true;
    // Goes back to the copies taken before the slot was created or selected, so a failed save
    // undoes the whole import.
    put_back(st, slots, active);
    return false;
}

// Refreshes each linked slot, active or not, from the matching shared club. Returns true only if
// something changed and, with persist, was saved; an unchanged roster also gives false.
bool Ravu::sync_shared_teams(const json& shared, bool persist) {
    snapshot_team();
    const json st = state, slots = teams;
    if (!shared.is_array()) return false;
    const json alias = aliases();
    bool changed = false;
    for (auto& slot : teams) {
        json& data = slot["data"];
        if (!data.is_object()) continue;
        const json source = jr::at(data, "game_source");
        if (!has_source(source)) continue;
        const json* club = nullptr;
        // Id and slug must both match and the player list must be an array. A linked slot whose
        // club is not in the list is left alone, and its players are not marked unavailable.
        for (const auto& c : shared)
            if (jr::at(c, "id") == jr::at(source, "id") && jr::at(c, "slug") == jr::at(source, "slug") &&
                jr::at(c, "players").is_array()) {
                club = &c;
                break;
            }
        if (!club) continue;
        // The text of the whole record serves as the change test. Object keys are kept sorted, so
        // equal content gives equal text and a refresh without news causes no save.
        const std::string before = data.dump();
        const json& excluded = jr::at(data, "team_excluded");
        const json& ids = jr::at(data, "ravu_player_ids");
        std::set<std::string> listed;
        for (const auto& p : (*club)["players"]) {
            if (!p.is_object()) continue;
            const auto& id = jr::at(p, "id");
            if (!id.is_string() || id.get<std::string>().empty()) continue;
            // Noted before the exclusion and row checks: a player whose row is skipped is still
            // present at the club and must not end up as unavailable.
            listed.insert(id.get<std::string>());
            if (jr::list_has(excluded, id)) continue;
            if (jr::has(p, "special") && !p["special"].is_object()) continue;
            const json row = TeamRoster::row(p);
            // A row refused for its texts leaves the stored one as it was.
            if (row.empty()) continue;
            // 5 means "not among the first five". An id found at index 2 updates the row of the
            // third starter key; any other id becomes a linked member under its derived id and is
            // added to the owned list.
            std::size_t place = 5;
            for (std::size_t i = 0; ids.is_array() && i < ids.size() && i < 5; ++i)
                if (ids[i] == id) {
                    place = i;
                    break;
                }
            if (place < 5 && place < alias.size()) {
                map_of(data, "custom_names")[alias[place].get<std::string>()] = row;
            } else {
                const std::string linked = TeamRoster::player_id(source, id.get<std::string>());
                map_of(data, "team_members")[linked] = row;
                push_unique(list_of(data, "owned"), linked);
            }
        }
        // Built anew each time, so a player who is back in the club's list drops out of it. It
        // gathers the ids of the five places and of the linked members that the club no longer
        // lists.
        json unavailable = json::array();
        auto note = [&](const json& v) {
            if (v.is_string() && !v.get<std::string>().empty() && !listed.count(v.get<std::string>()))
                push_unique(unavailable, v);
        };
        if (ids.is_array())
            for (const auto& id : ids)
                note(id);
        if (jr::at(data, "team_members").is_object())
            for (const auto& row : data["team_members"])
                note(jr::at(row, "player_id"));
        data["team_unavailable"] = unavailable;
        // Done outside the change test, so a player is available again in memory even if the
        // stored record stays the same.
        for (const auto& id : listed)
            availability[TeamRoster::player_id(source, id)] = true;
        if (data.dump() != before) {
            changed = true;
            // The active team is held twice, in its slot and in the state, so the fields changed
            // above are copied to both.
            if (jr::text(jr::at(slot, "id")) == active_team)
                for (const char* k :
                     {"owned", "custom_names", "team_members", "team_excluded", "team_unavailable"})
                    state[k] = data[k];
        }
    }
    if (!changed) return false;
    apply_custom_names();
    if (!persist) return true;
    if (save()) return true;
    put_back(st, slots, active_team);
    return false;
}

void Ravu::mark_unavailable(const std::vector<std::string>& ids, bool persist) {
    const json& source = jr::at(state, "game_source");
    for (const auto& id : ids) {
        if (id.empty()) continue;
        // The mark in memory is set in either case; persist also writes the id to the stored list.
        // Empty ids are skipped, since "" stands for a free place.
        availability[TeamRoster::player_id(source, id)] = false;
        if (persist) push_unique(list_of(state, "team_unavailable"), id);
    }
    apply_custom_names();
    // A failed save keeps the suspension in memory; the next poll saves again.
    if (persist && !save()) std::fprintf(stderr, "club: suspension not saved: %s\n", error.c_str());
}

// Takes over online players from another save of the club, but only into free places. Existing
// local links are not replaced, and false is returned if the save is invalid, brings nothing new
// or cannot be stored.
bool Ravu::merge_linked_rosters(const json& remote) {
    if (!valid_saved_state(remote)) return false;
    snapshot_team();
    const json st = state, slots = teams;
    const json alias = aliases();
    const json& remote_teams = jr::at(remote, "teams");
    bool gained_any = false;
    for (auto& slot : teams) {
        json& data = slot["data"];
        if (!data.is_object()) continue;
        const json& source = jr::at(data, "game_source");
        const json* match = nullptr;
        if (remote_teams.is_array())
            for (const auto& r : remote_teams) {
                const json& rd = jr::at(r, "data");
                const json& rs = jr::at(rd, "game_source");
                // A linked slot is matched by its club, whatever its slot id. An unlinked one has
                // no club to compare, so both slot id and name must agree.
                const bool same =
                    has_source(source)
                        ? has_source(rs) && TeamDuplicates::same_source(rs, source)
                        : jr::at(r, "id") == jr::at(slot, "id") && jr::at(rd, "name") == jr::at(data, "name");
                if (same) {
                    match = &r;
                    break;
                }
            }
        if (!match) continue;
        const json& rd = (*match)["data"];
        // Ids and rows are edited as copies and written back only if a player was gained, so
        // padding the list alone does not change the slot.
        json ids = jr::at(data, "ravu_player_ids").is_array() ? data["ravu_player_ids"] : json::array();
        while (ids.size() < 5)
            ids.push_back("");
        json rows = jr::at(data, "custom_names").is_object() ? data["custom_names"] : json::object();
        const json& rids = jr::at(rd, "ravu_player_ids");
        bool gained = false;
        for (std::size_t i = 0; i < 5 && rids.is_array() && i < rids.size() && i < alias.size(); ++i) {
            const json& id = rids[i];
            const std::string a = alias[i].get<std::string>();
            const json& row = jr::at(jr::at(rd, "custom_names"), a);
            // An id that already has a place, even a different one, is not entered a second time.
            if (!id.is_string() || id.get<std::string>().empty() || jr::list_has(ids, id)) continue;
            // The remote row must belong to the id at the same index, otherwise one player's name
            // would be shown for another.
            if (!row.is_object() || jr::text(jr::at(row, "player_id")) != id.get<std::string>()) continue;
            // The local place has to be free and its starter still owned. With "" at index 1
            // locally and "p4" remotely, "p4" and its row move to the second starter key.
            if (!jr::text(ids[i]).empty() || !jr::list_has(jr::at(data, "owned"), alias[i])) continue;
            if (!sound_row(row)) continue;
            ids[i] = id;
            rows[a] = row;
            gained = true;
        }
        if (!gained) continue;
        gained_any = true;
        data["ravu_player_ids"] = ids;
        data["custom_names"] = rows;
        // This is where an unlinked local slot becomes linked; for a linked one the club was
        // already the same.
        data["game_source"] = jr::at(rd, "game_source").is_object() ? rd["game_source"] : json::object();
        if (jr::text(jr::at(slot, "id")) == active_team)
            for (const char* k : {"ravu_player_ids", "custom_names", "game_source"})
                state[k] = data[k];
    }
    if (!gained_any) return false;
    apply_custom_names();
    if (save()) return true;
    put_back(st, slots, active_team);
    return false;
}

namespace {

// Local team data L merged into downloaded team data D.
void merge_links(json& d, const json& l, const json& alias) {
    // All ownership is added to this list, so a record without it is left untouched.
    if (!jr::at(d, "owned").is_array()) return;
    const json& lowned = jr::at(l, "owned");
    auto l_owns = [&](const json& id) { return jr::list_has(lowned, id); };
    // Applies only if the download lacks the key altogether; a map that is present wins, even when
    // empty.
    if (!jr::has(d, "market_members") && jr::at(l, "market_members").is_object()) {
        d["market_members"] = l["market_members"];
        for (auto it = l["market_members"].begin(); it != l["market_members"].end(); ++it)
            if (l_owns(it.key())) push_unique(d["owned"], it.key());
    }
    const json& ls = jr::at(l, "game_source");
    // The market players above are carried over for unlinked teams too; all that follows concerns
    // a linked local club.
    if (!has_source(ls)) return;
    const json& ds = jr::at(d, "game_source");
    // The two checks keep clubs apart: a download linked to another club is not altered, and an
    // unlinked one must at least have the same name.
    if (has_source(ds) && !TeamDuplicates::same_source(ds, ls)) return;
    if (!has_source(ds) && jr::at(d, "name") != jr::at(l, "name")) return;
    // Exclusions of both sides are joined first because usable consults the list, so a player
    // excluded on either side is not brought back.
    json& excluded = list_of(d, "team_excluded");
    if (jr::at(l, "team_excluded").is_array())
        for (const auto& x : l["team_excluded"])
            push_unique(excluded, x);
    d["game_source"] = ls;
    json& ids = list_of(d, "ravu_player_ids");
    while (ids.size() < 5)
        ids.push_back("");
    auto usable = [&](const json& row) {
        const auto& pid = jr::at(row, "player_id");
        return row.is_object() && pid.is_string() && !pid.get<std::string>().empty() &&
               !jr::list_has(excluded, pid);
    };
    const json& lnames = jr::at(l, "custom_names");
    if (lnames.is_object())
        for (auto it = lnames.begin(); it != lnames.end(); ++it) {
            if (!usable(it.value())) continue;
            // alias.size() means "not found": a row under a key outside the first five starters
            // has no place and is skipped.
            std::size_t place = alias.size();
            for (std::size_t i = 0; i < alias.size(); ++i)
                if (alias[i] == it.key()) place = i;
            if (place >= alias.size()) continue;
            const json& pid = it.value()["player_id"];
            // A place held by another online player in the download stays his; the local row is
            // then dropped.
            if (!jr::text(ids[place]).empty() && ids[place] != pid) continue;
            json& dnames = map_of(d, "custom_names");
            // A row already in the download is kept as it is. Only a row newly copied from the
            // local side must pass sound_row.
            if (!dnames.contains(it.key())) {
                if (!sound_row(it.value())) continue;
                dnames[it.key()] = it.value();
            }
            ids[place] = pid;
            // Ownership follows the local team: a key that was not owned here gets its row but
            // does not join the owned list.
            if (l_owns(it.key())) push_unique(d["owned"], it.key());
        }
    const json& lmembers = jr::at(l, "team_members");
    if (lmembers.is_object())
        for (auto it = lmembers.begin(); it != lmembers.end(); ++it) {
            if (!usable(it.value())) continue;
            json& dmembers = map_of(d, "team_members");
            if (!dmembers.contains(it.key())) {
                if (!sound_row(it.value())) continue;
                dmembers[it.key()] = it.value();
            }
            if (l_owns(it.key())) push_unique(d["owned"], it.key());
        }
    json& unavailable = list_of(d, "team_unavailable");
    if (jr::at(l, "team_unavailable").is_array())
        for (const auto& x : l["team_unavailable"])
            push_unique(unavailable, x);
}

} // namespace

// Works on a copy and returns it with the local club links merged in; the download passed in is
// not changed. An invalid save comes back as it was, with nothing merged.
json Ravu::preserve_team_links(const json& remote) {
    json copy = remote;
    if (!valid_saved_state(copy)) return copy;
    snapshot_team();
    const json alias = aliases();
    const std::string copy_active = jr::text(jr::at(copy, "active_team"));
    for (const auto& local : teams) {
        const json& ld = jr::at(local, "data");
        const json& lid = jr::at(local, "id");
        if (jr::at(copy, "teams").is_array())
            for (auto& slot : copy["teams"])
                if (jr::at(slot, "id") == lid && slot["data"].is_object())
                    merge_links(slot["data"], ld, alias);
        // A save also holds the active team's fields at its top level, so the same merge is
        // applied there. Without it the top level and the slot would disagree about the links.
        if (lid.is_string() && lid.get<std::string>() == copy_active) merge_links(copy, ld, alias);
    }
    return copy;
}

void Ravu::update_market_definitions() {
    snapshot_team();
    // Stays null until the first market player is added, which is why its type is tested before
    // the lookup below.
    json market;
    for (const auto& p : jr::at(catalogue, "players"))
        if (jr::is_true(jr::at(p, "market_player")) && jr::at(p, "id").is_string())
            market[p["id"].get<std::string>()] = p;
    for (auto& slot : teams) {
        json& data = slot["data"];
        if (!data.is_object()) continue;
        if (jr::at(data, "market_members").is_object())
            for (auto it = data["market_members"].begin(); it != data["market_members"].end(); ++it) {
                if (market.is_object() && market.contains(it.key())) {
                    it.value() = market[it.key()];
                    continue;
                }
                if (!it.value().is_object()) continue;
                // A player who left the market keeps his entry, so an owned id still finds a
                // record. He is marked as retired and not available, and his photo and special
                // data are emptied.
                it.value()["retired"] = true;
                it.value()["market_available"] = false;
                it.value()["team_unavailable"] = true;
                it.value()["ravu_photo"] = "";
                it.value()["special"] = json::object();
            }
        const json& source = jr::at(data, "game_source");
        std::map<std::string, json> profiles; // online id -> profile; the last market player wins
        for (const auto& p : jr::at(catalogue, "players")) {
            if (!jr::is_true(jr::at(p, "market_player")) || !jr::has(p, "game_profile_revision")) continue;
            // An unlinked slot has no source that can match, so its profile list stays empty and
            // its rows are left alone.
            if (!TeamDuplicates::same_source(source, jr::at(p, "market_source"))) continue;
            const std::string online = jr::text(jr::at(p, "ravu_player_id"));
            if (online.empty()) continue;
            // Rebuilds a profile from the flat catalogue player in the shape that
            // TeamRoster::clean_profile expects, with all nine stats. It is stored unchecked here;
            // TeamRoster::definition checks it when it is used.
            json stats = json::object();
            for (const char* k : TeamRoster::PROFILE_STATS)
                stats[k] = jr::at(p, k);
            profiles[online] = {{"revision", jr::at(p, "game_profile_revision")},
                                {"league_required", jr::at(p, "league_required")},
                                {"prix", jr::at(p, "prix")},
                                {"template", jr::at(p, "team_base")},
                                {"stats", stats}};
        }
        for (const char* m : {"custom_names", "team_members"})
            if (jr::at(data, m).is_object())
                for (auto& row : data[m]) {
                    if (!row.is_object()) continue;
                    auto f = profiles.find(jr::text(jr::at(row, "player_id")));
                    // Only the profile is replaced; name, photo and the other identity fields
                    // remain. Rows without a matching market player keep the profile they had.
                    if (f != profiles.end() && !f->first.empty()) row["game_profile"] = f->second;
                }
        // The active team's state gets the same maps as its slot, but only those the slot has, so
        // no null is written over a state field. The method itself does not call save.
        if (jr::text(jr::at(slot, "id")) == active_team)
            for (const char* k : {"market_members", "custom_names", "team_members"})
                if (jr::has(data, k)) state[k] = data[k];
    }
    apply_custom_names();
}

} // namespace velkora
