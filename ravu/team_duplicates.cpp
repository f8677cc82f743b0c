/*
 * Finds team slots linked to the same online club and folds them into one. consolidate walks the
 * slots in order, compares their game_source through same_source, archives the slot that gives way
 * and lets fold merge it into the survivor. In fold the survivor's own values win and the extra
 * slot fills gaps. Exclusions are merged first because the later steps test players against them,
 * and the key translation built from the identity rows must exist before owned players, training
 * and the captain are carried over.
 */
#include "ravu/team_duplicates.h"

#include <algorithm>
#include <map>

#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/team_roster.h"

namespace velkora {

bool TeamDuplicates::same_source(const json& a, const json& b) {
    const auto &ai = jr::at(a, "id"), &as = jr::at(a, "slug");
    // A source lacking a non-empty id or slug matches nothing, so two unlinked slots never count
    // as duplicates of each other.
    if (!ai.is_string() || !as.is_string() || ai.get<std::string>().empty() || as.get<std::string>().empty())
        return false;
    return jr::at(b, "id") == ai && jr::at(b, "slug") == as;
}

std::string TeamDuplicates::display_name(const json& slot) {
    const auto& data = jr::at(slot, "data");
    const std::string name = jr::text(jr::at(data, "name"), "Équipe");
    const auto& source = jr::at(data, "game_source");
    const bool linked = source.is_object() && !source.empty();
    return name + " · " + (linked ? "Team" : "Jeu");
}

std::string TeamDuplicates::player_alias(const json& data, const std::string& online_id) {
    for (const char* map : {"custom_names", "team_members"}) {
        const auto& rows = jr::at(data, map);
        if (!rows.is_object()) continue;
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (jr::text(jr::at(it.value(), "player_id")) == online_id && !online_id.empty()) return it.key();
    }
    return "";
}

namespace {

bool has_source(const json& data) {
    const auto& s = jr::at(data, "game_source");
    return s.is_object() && !s.empty();
}

json& map_of(json& data, const char* key) {
    if (!data[key].is_object()) data[key] = json::object();
    return data[key];
}

json& list_of(json& data, const char* key) {
    if (!data[key].is_array()) data[key] = json::array();
    return data[key];
}

void push_unique(json& list, const json& v) {
    if (!jr::list_has(list, v)) list.push_back(v);
}

// Folds the extra slot E into the survivor S.
void fold(json& s, const json& e) {
    json& sd = s["data"];
    const json& ed = jr::at(e, "data");
    // This reference stays usable while other keys are added to sd, because nlohmann's default
    // object is a std::map and does not move its values.
    json& excluded = list_of(sd, "team_excluded");
    if (jr::at(ed, "team_excluded").is_array())
        for (const auto& x : ed["team_excluded"])
            push_unique(excluded, x);
    sd["preserve_merged_roster"] = true;
    auto is_excluded = [&](const json& row) {
        const auto& pid = jr::at(row, "player_id");
        return pid.is_string() && !pid.get<std::string>().empty() && jr::list_has(excluded, pid);
    };

    // Identity rows of excluded players leave the survivor with everything they hold.
    for (const char* m : {"custom_names", "team_members"}) {
        json& rows = map_of(sd, m);
        for (auto it = rows.begin(); it != rows.end();) {
            if (!is_excluded(it.value())) {
                ++it;
                continue;
            }
            // The key is copied because erasing the row below ends the life of it.key().
            const std::string key = it.key();
            map_of(sd, "training").erase(key);
            json owned = json::array();
            for (const auto& o : list_of(sd, "owned"))
                if (o != key) owned.push_back(o);
            sd["owned"] = owned;
            // The place is emptied rather than removed, so the other squad players keep their
            // positions.
            for (auto& place : list_of(sd, "squad"))
                if (place == key) place = "";
            it = rows.erase(it);
        }
    }

    json& ids = list_of(sd, "ravu_player_ids");
    for (auto& id : ids)
        if (id.is_string() && jr::list_has(excluded, id)) id = "";
    // Five places are needed before filling, since the loop below works by position and does not
    // extend the list.
    while (ids.size() < 5)
        ids.push_back("");
    const auto& eids = jr::at(ed, "ravu_player_ids");
    for (std::size_t i = 0; i < ids.size() && eids.is_array() && i < eids.size(); ++i) {
        // The survivor keeps a place it has filled. An id from the extra slot enters only at its
        // own index, and only if it is not excluded or already listed: with "" at index 2 here and
        // "p7" at index 2 there, "p7" takes place 2.
        if (!jr::text(ids[i]).empty()) continue;
        const auto& cand = eids[i];
        if (!cand.is_string() || cand.get<std::string>().empty() || jr::list_has(excluded, cand) ||
            jr::list_has(ids, cand))
            continue;
        ids[i] = cand;
    }

    std::map<std::string, std::string> alias; // E's key -> S's key
    for (const char* m : {"custom_names", "team_members"}) {
        const auto& erows = jr::at(ed, m);
        if (!erows.is_object()) continue;
        for (auto it = erows.begin(); it != erows.end(); ++it) {
            if (!it.value().is_object() || is_excluded(it.value())) continue;
            const std::string pid = jr::text(jr::at(it.value(), "player_id"));
            const std::string held = TeamDuplicates::player_alias(sd, pid);
            // The survivor already knows this online player under another key, so the row is not
            // copied; what the extra slot holds under its key goes to the held one.
            if (!held.empty() && held != it.key()) {
                alias[it.key()] = held;
                continue;
            }
            json& srows = map_of(sd, m);
            if (!srows.contains(it.key())) {
                srows[it.key()] = it.value();
                continue;
            }
            const std::string spid = jr::text(jr::at(srows[it.key()], "player_id"));
            // Both slots use the same key for two different online players. The survivor keeps the
            // key, and the other player becomes a linked member under an id derived from the club
            // and the online id, with ownership and training moved along.
            if (std::string(m) == "custom_names" && !spid.empty() && spid != pid && !pid.empty()) {
                const std::string linked = TeamRoster::player_id(jr::at(ed, "game_source"), pid);
                map_of(sd, "team_members")[linked] = it.value();
                push_unique(list_of(sd, "owned"), linked);
                const auto& etrain = jr::at(jr::at(ed, "training"), it.key());
                if (etrain.is_object()) map_of(sd, "training")[linked] = etrain;
                alias[it.key()] = linked;
            }
        }
    }

    auto under_alias = [&](const std::string& k) {
        auto f = alias.find(k);
        return f == alias.end() ? k : f->second;
    };
    // Looks in the extra slot's own rows, because owned lists hold keys while exclusions hold
    // online ids.
    auto excluded_owned = [&](const std::string& k) {
        for (const char* m : {"custom_names", "team_members"}) {
            const auto& row = jr::at(jr::at(ed, m), k);
            if (row.is_object() && is_excluded(row)) return true;
        }
        return false;
    };
    if (jr::at(ed, "owned").is_array())
        for (const auto& o : ed["owned"]) {
            if (!o.is_string() || excluded_owned(o.get<std::string>())) continue;
            push_unique(list_of(sd, "owned"), under_alias(o.get<std::string>()));
        }

    const auto& etraining = jr::at(ed, "training");
    if (etraining.is_object()) {
        json& straining = map_of(sd, "training");
        for (auto it = etraining.begin(); it != etraining.end(); ++it) {
            if (!it.value().is_object()) continue;
            json& mine = straining[under_alias(it.key())];
            if (!mine.is_object()) mine = json::object();
            for (auto sk = it.value().begin(); sk != it.value().end(); ++sk) {
                // The higher value wins per skill, so training is neither lost nor added up: 3
                // here and 5 there give 5, not 8.
                const auto a = jr::int_part(jr::at(mine, sk.key()), 0);
                const auto b = jr::int_part(sk.value(), 0);
                mine[sk.key()] = std::max(a, b);
            }
        }
    }

    if (jr::text(jr::at(sd, "captain_id")).empty()) {
        const std::string cap = under_alias(jr::text(jr::at(ed, "captain_id")));
        // The captain is taken over only if the survivor has none and owns the translated key,
        // which is why this follows the owned merge.
        if (!cap.empty() && jr::list_has(jr::at(sd, "owned"), cap)) sd["captain_id"] = cap;
    }

    for (const char* m : {"trophies", "season_history"}) {
        json& mine = list_of(sd, m);
        const auto& theirs = jr::at(ed, m);
        if (!theirs.is_array()) continue;
        for (const auto& row : theirs) {
            bool have = false;
            for (const auto& r : mine)
                if (jr::at(r, "id") == jr::at(row, "id")) have = true;
            if (!have) mine.push_back(row);
        }
    }
}

} // namespace

json TeamDuplicates::consolidate(const json& teams, const std::string& active, const json& archives) {
    json kept = json::array();
    json arch = archives.is_array() ? archives : json::array();
    if (!teams.is_array()) return {{"teams", kept}, {"archives", arch}};
    for (const auto& slot : teams) {
        const json& data = jr::at(slot, "data");
        // kept.size() stands for "no duplicate found", as it is one past the last valid index.
        std::size_t dup = kept.size();
        if (has_source(data))
            for (std::size_t k = 0; k < kept.size(); ++k)
                if (same_source(jr::at(kept[k]["data"], "game_source"), data["game_source"])) {
                    dup = k;
                    break;
                }
        if (dup == kept.size()) {
            kept.push_back(slot);
            continue;
        }
        // The active slot survives even when it comes second, and it takes the earlier slot's
        // position. Otherwise the slot kept first survives.
        const bool this_active = jr::text(jr::at(slot, "id")) == active;
        json survivor = this_active ? slot : kept[dup];
        // Both sides are copies, since kept[dup] is overwritten below while fold still needs the
        // extra slot as it was.
        const json extra = this_active ? kept[dup] : slot;
        bool archived = false;
        for (const auto& a : arch)
            if (jr::at(a, "id") == jr::at(extra, "id")) archived = true;
        // Archived before folding and once per slot id, so a repeated run adds no second copy.
        if (!archived) arch.push_back(extra);
        fold(survivor, extra);
        kept[dup] = survivor;
    }
    return {{"teams", kept}, {"archives", arch}};
}

} // namespace velkora
