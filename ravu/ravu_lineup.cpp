// Recruiting and releasing, the lineup and the captain, training, looks and the match data.
#include <algorithm>
#include <set>

#include "engine/data.h"
#include "ravu/catalogue.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

namespace {
// Gives callers an array they can push to or index at once. A missing key is created by the
// subscript, and a value of another type is replaced, so its old content is lost.
json& list_in(json& st, const char* key) {
    if (!st[key].is_array()) st[key] = json::array();
    return st[key];
}
} // namespace

// Counts the owned ids that use up one of the ten recruitment places. Real players are left out
// unless they are also market players, so three generic, two market and four linked real players
// count as five.
int Ravu::recruit_count() const {
    int n = 0;
    for (const auto& id : jr::at(state, "owned")) {
        const std::string k = jr::text(id);
        // An id with no record in the players table still takes a place. The check also has to
        // come before the lookup, because subscripting a const json object with an absent key is
        // undefined.
        if (!known(k)) {
            ++n;
            continue;
        }
        const json& p = players[k];
        if (!jr::is_true(jr::at(p, "real_player")) || jr::is_true(jr::at(p, "market_player"))) ++n;
    }
    return n;
}

// Compares online identities rather than table ids, so the same person under two different ids is
// still found.
bool Ravu::owns_identity(const json& player) const {
    const std::string online = jr::text(jr::at(player, "ravu_player_id"));
    // Without this, two players that both lack an online identity would count as the same person.
    if (online.empty()) return false;
    for (const auto& id : jr::at(state, "owned")) {
        const std::string k = jr::text(id);
        if (known(k) && jr::text(jr::at(players[k], "ravu_player_id")) == online) return true;
    }
    return false;
}

// Runs every refusal before touching the state, then takes the price, adds the id and saves
// through commit. Some refusals return false without setting error: an unknown or already owned
// id, and too few credits.
bool Ravu::recruit(const std::string& id) {
    if (!known(id) || owns(id)) return false;
    const json p = players[id];
    if (jr::is_true(jr::at(p, "retired"))) {
        error = "Cette fiche générique n’est plus proposée au recrutement.";
        return false;
    }
    // A real player is normally tied to a club; only a market player currently marked available
    // passes the test below.
    const bool market_ok =
        jr::is_true(jr::at(p, "market_player")) && jr::is_true(jr::at(p, "market_available"));
    if ((jr::is_true(jr::at(p, "real_player")) && !market_ok) || jr::starts_with(id, "team-")) {
        error = "Ce joueur Team reste lié à son club et n’est pas recrutable.";
        return false;
    }
    const auto required = jr::int_part(jr::at(p, "league_required"), 0);
    // The league is read from the career of the team being played, so the same player can be open
    // to one team and closed to another.
    if (Progression::league_of(jr::at(state, "career")) < required) {
        error = "Recrutement débloqué en ligue " + Progression::league_name(required) + ".";
        return false;
    }
    if (recruit_count() >= 10) {
        error = "Collectif complet : dix joueurs maximum.";
        return false;
    }
    if (owns_identity(p)) {
        error = "Ce joueur est déjà présent dans ton équipe.";
        return false;
    }
    // A negative price is raised to zero, otherwise the subtraction below would add credits.
    const auto price = std::max<std::int64_t>(0, jr::int_part(jr::at(p, "prix"), 0));
    if (jr::int_part(jr::at(state, "credits"), 0) < price) return false;
    // Full copy taken before the first change; commit needs it to restore the state when the save
    // fails.
    const json previous = state;
    state["credits"] = jr::int_part(state["credits"], 0) - price;
    list_in(state, "owned").push_back(id);
    if (jr::is_true(jr::at(p, "market_player"))) {
        // Stores the catalogue record in the state, because apply_custom_names builds market
        // players from market_members as well as from the catalogue.
        const json* record = catalogue_player(id);
        if (!state["market_members"].is_object()) state["market_members"] = json::object();
        // A market player the catalogue no longer lists keeps its stored record.
        if (record) state["market_members"][id] = *record;
    }
    return commit(previous);
}

// Refuses a player who still holds a place in the squad, so bench has to come first. That keeps
// the squad from naming someone the team no longer owns.
bool Ravu::release(const std::string& id) {
    if (!owns(id) || jr::list_has(jr::at(state, "squad"), id)) return false;
    const json previous = state;
    json owned = json::array();
    // Copies everything except the id, which also removes any repeated entry of it.
    for (const auto& o : state["owned"])
        if (o != id) owned.push_back(o);
    state["owned"] = owned;
    // With the stored choice emptied, captain_id falls back to the first player who fits.
    if (jr::text(jr::at(state, "captain_id")) == id) state["captain_id"] = "";
    // The known test keeps the subscript from inserting a null record into players for an id it
    // lacks.
    const std::string online = known(id) ? jr::text(jr::at(players[id], "ravu_player_id")) : std::string();
    if (!online.empty() && !jr::list_has(jr::at(state, "team_excluded"), online))
        list_in(state, "team_excluded").push_back(online);
    return commit(previous);
}

// Puts an owned, available player in one of the five places, numbered 0 to 4. If the player
// already stands elsewhere, the two places are exchanged, so nobody appears twice.
bool Ravu::assign(int place, const std::string& id) {
    if (place < 0 || place > 4 || !owns(id) || !known(id) || !available(id)) return false;
    const json previous = state;
    json& squad = list_in(state, "squad");
    // A short squad is padded with empty places first, so that the index used below exists.
    while (squad.size() < 5)
        squad.push_back("");
    // The old place takes the present occupant of the target before the target is overwritten.
    // With A, B, C in places 0 to 2, assigning C to place 0 first writes A into place 2, then C
    // into place 0, giving C, B, A.
    for (std::size_t i = 0; i < squad.size(); ++i)
        if (static_cast<int>(i) != place && squad[i] == id) squad[i] = squad[static_cast<std::size_t>(place)];
    squad[static_cast<std::size_t>(place)] = id;
    return commit(previous);
}

// Empties the player's place but leaves the other places where they are. An empty id is refused
// because an empty string is what marks a free place.
bool Ravu::bench(const std::string& id) {
    if (id.empty() || !jr::list_has(jr::at(state, "squad"), id)) return false;
    const json previous = state;
    for (auto& place : state["squad"])
        if (place == id) place = "";
    return commit(previous);
}

// True only for exactly five different players who are all owned, known and available. apply
// depends on this when it later looks up each squad id without checking it again.
bool Ravu::ready() const {
    const auto& squad = jr::at(state, "squad");
    if (!squad.is_array() || squad.size() != 5) return false;
    std::set<std::string> seen;
    for (const auto& e : squad) {
        const std::string id = jr::text(e);
        // The insert into seen is what detects a repeated player: its second member is false when
        // the id was already there.
        if (id.empty() || !seen.insert(id).second || !owns(id) || !known(id) || !available(id)) return false;
    }
    return true;
}

// Works out the captain on each call instead of trusting the stored id, since that player may have
// been released or suspended. The stored choice comes first, then the squad in order, then the
// other owned players; the result is empty when nobody fits.
std::string Ravu::captain_id() const {
    auto fits = [&](const std::string& id) { return owns(id) && known(id) && available(id); };
    const std::string chosen = jr::text(jr::at(state, "captain_id"));
    if (fits(chosen)) return chosen;
    for (const char* list : {"squad", "owned"})
        for (const auto& e : jr::at(state, list))
            if (fits(jr::text(e))) return jr::text(e);
    return "";
}

bool Ravu::set_captain(const std::string& id) {
    if (!owns(id) || !known(id) || !available(id)) {
        error = "Ce joueur n’est pas disponible dans cette équipe.";
        return false;
    }
    // Choosing the present captain again succeeds without writing a save.
    if (jr::text(jr::at(state, "captain_id")) == id) return true;
    const json previous = state;
    state["captain_id"] = id;
    return commit(previous);
}

// Uses the career league as an index into TRAINING_LIMITS, so the table needs an entry for each
// league that league_of can return.
int Ravu::training_limit() const {
    return Progression::TRAINING_LIMITS[static_cast<std::size_t>(
        Progression::league_of(jr::at(state, "career")))];
}

// Returns how many more points may be bought for one skill: the smaller of what the league still
// allows and what separates the current value from 90. With a limit of 20, 12 points bought and a
// value of 85, the league leaves 8 and the cap 5, so the answer is 5.
int Ravu::training_remaining(const std::string& id, const std::string& skill) const {
    if (!owns(id) || !known(id) || !Progression::trainable(skill)) return 0;
    const auto bought = jr::int_part(jr::at(jr::at(jr::at(state, "training"), id), skill), 0);
    const auto value = jr::int_part(jr::at(players[id], skill), 50);
    // Both differences are held at zero, so a skill already past a limit gives no negative
    // allowance.
    const auto by_league = std::max<std::int64_t>(0, training_limit() - bought);
    const auto by_cap = std::max<std::int64_t>(0, 90 - value);
    return static_cast<int>(std::min(by_league, by_cap));
}

// Buys points in several skills at once, one credit per point, all or nothing. The whole request
// is checked before anything changes, so one bad entry rejects the rest.
bool Ravu::train_batch(const std::string& id, const json& allocations) {
    if (!owns(id) || !known(id)) {
        error = "Choisis un joueur de cette équipe.";
        return false;
    }
    if (!available(id)) {
        error = "Le partage Team de ce joueur est indisponible.";
        return false;
    }
    if (!allocations.is_object()) {
        error = "Amélioration invalide.";
        return false;
    }
    std::int64_t total = 0;
    for (auto it = allocations.begin(); it != allocations.end(); ++it) {
        const json& amount = it.value();
        // The integral test must stand before the conversion to double, which throws on a value
        // that is not a number.
        if (!Progression::trainable(it.key()) || !jr::integral(amount) || amount.get<double>() < 0) {
            error = "Amélioration invalide.";
            return false;
        }
        // Checking entry by entry is enough, because a JSON object holds each skill once and the
        // limit applies per skill.
        if (jr::int_part(amount) > training_remaining(id, it.key())) {
            error = "Plafond atteint : gagne des matchs et monte en ligue pour poursuivre l’entraînement.";
            return false;
        }
        total += jr::int_part(amount);
    }
    // Entries of zero pass the loop, so a request made only of zeros is caught here rather than
    // saved.
    if (total == 0) {
        error = "Ajoute au moins un point de compétence.";
        return false;
    }
    if (jr::int_part(jr::at(state, "credits"), 0) < total) {
        error = "Crédits insuffisants dans ton épargne.";
        return false;
    }
    const json previous = state;
    if (!state["training"].is_object()) state["training"] = json::object();
    json& mine = state["training"][id];
    if (!mine.is_object()) mine = json::object();
    for (auto it = allocations.begin(); it != allocations.end(); ++it)
        mine[it.key()] = jr::int_part(jr::at(mine, it.key()), 0) + jr::int_part(it.value());
    state["credits"] = jr::int_part(state["credits"], 0) - total;
    // The players table holds values with training already worked in, so it must be rebuilt for
    // the new points to show. If the save then fails, commit rebuilds it again from the restored
    // state.
    apply_custom_names();
    return commit(previous);
}

// Returns the records in the order asked for, or an empty array as soon as one id is unknown, so a
// caller never gets a partial list.
json Ravu::roster(const std::vector<std::string>& ids) const {
    json out = json::array();
    for (const auto& id : ids) {
        if (!known(id)) return json::array();
        out.push_back(players[id]);
    }
    return out;
}

// Takes the first item that matches the id and has a valid colour; a match with a bad colour is
// passed over and the default is returned if no other fits.
std::string Ravu::color(const std::string& group, const std::string& id) const {
    for (const auto& it : Catalogue::group(catalogue, group))
        if (jr::at(it, "id") == id && CosmeticStore::six_hex(jr::at(it, "color")))
            return it["color"].get<std::string>();
    return "21b9ab";
}

// With a player id, gives that player's look alone. With an empty id, gives the team outfit plus a
// players object keyed by squad place, "0" to "4", where free places have no entry.
json Ravu::outfit(const std::string& player) const {
    const json base = CosmeticStore::outfit(*this);
    if (!player.empty()) return PlayerStyle::render(*this, player, base);
    json o = base;
    o["players"] = json::object();
    const auto& squad = jr::at(state, "squad");
    for (std::size_t i = 0; squad.is_array() && i < squad.size() && i < 5; ++i) {
        const std::string id = jr::text(squad[i]);
        if (id.empty()) continue;
        json look = PlayerStyle::render(*this, id, base);
        // Kit and jersey pattern are dropped from each entry, so within the team outfit they can
        // only come from the base.
        look.erase("kit");
        look.erase("jersey_pattern");
        o["players"][std::to_string(i)] = look;
    }
    return o;
}

bool Ravu::buy_cosmetic(const std::string& category, const std::string& id) {
    return CosmeticStore::buy(*this, category, id);
}

// Picks up to five distinct ids by a fixed rule without chance, so the same pool and level give
// the same opponents. With 20 entries at level 1 the starting points are 11, 18, 5, 12 and 19.
std::vector<std::string> Ravu::opponent_picks(const json& pool, int level, const json& taken) const {
    // The stride of 7 repeats a player when the pool size divides 7 times a distance; an id already
    // taken moves the pick on to the next free entry.
    std::vector<std::string> picks;
    // Starting with the taken ids in the set makes the search below skip them just like earlier
    // picks.
    std::set<std::string> used;
    for (const auto& t : taken)
        used.insert(jr::text(t));
    const std::size_t n = pool.size();
    if (n == 0) return picks;
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t start = (i * 7 + static_cast<std::size_t>(level) * 11) % n;
        // One full turn around the pool at most; if every entry is used, this pick is left out and
        // the result is shorter than five.
        for (std::size_t step = 0; step < n; ++step) {
            const std::string id = jr::text(pool[(start + step) % n]["id"]);
            if (used.insert(id).second) {
                picks.push_back(id);
                break;
            }
        }
    }
    return picks;
}

// Fills the match data from the current team and chooses five opponents. All failures return
// before the first write to data, so a refused match leaves it as it was.
bool Ravu::apply(MatchData& data, int level) {
    if (!ready()) return false;
    // Levels outside 0 to 2 are brought into range, which the index into names further down relies
    // on.
    level = std::clamp(level, 0, 2);
    const json& lineup = state["squad"];

    json pool_list = json::array();
    for (const auto& p : jr::at(catalogue, "players")) {
        if (!p.is_object() || !jr::at(p, "id").is_string()) continue;
        if (jr::is_true(jr::at(p, "retired")) || jr::is_true(jr::at(p, "market_player"))) continue;
        if (jr::list_has(lineup, p["id"])) continue;
        const auto tier = jr::int_part(jr::at(p, "strength_tier"), 0);
        // Level 0 admits tiers up to 0 and level 1 tiers up to 1, while level 2 admits tier 1 and
        // above. A player without a tier counts as 0 and so never enters the level 2 pool.
        if (level < 2 ? tier > level : tier < 1) continue;
        pool_list.push_back(p);
    }
    std::vector<json> sorted(pool_list.begin(), pool_list.end());
    // Ordering by id makes the picks independent of the order in which the catalogue lists its
    // players. The string test in the loop above is what allows the comparison to read id
    // directly.
    std::stable_sort(sorted.begin(), sorted.end(), [](const json& a, const json& b) {
        return a["id"].get<std::string>() < b["id"].get<std::string>();
    });
    const json pool(sorted);

    json enemy = json::array();
    json taken = json::array();
    // The top level starts with a fixed group looked up by display name in the whole catalogue,
    // not in the pool, so the tier rule does not apply to them. Their ids go into taken so that
    // opponent_picks cannot choose them again.
    if (level == 2) {
        for (const char* name : {"Pell Ravinet", "Tevo Orvelle", "Maxen Quenard", "Dravel-Mevel Vaucel"})
            for (const auto& p : jr::at(catalogue, "players"))
                if (enemy.size() < 5 && jr::text(jr::at(p, "nom")) == name && jr::at(p, "id").is_string() &&
                    !jr::list_has(lineup, p["id"]) && !jr::list_has(taken, p["id"])) {
                    enemy.push_back(p);
                    taken.push_back(p["id"]);
                }
    }
    const auto picks = opponent_picks(pool, level, taken);
    for (const auto& id : picks) {
        // Picks only fill the places still open: with four opponents already found, just the first
        // one is used.
        if (enemy.size() >= 5) break;
        for (const auto& p : pool)
            if (p["id"] == id) {
                enemy.push_back(p);
                break;
            }
    }
    if (enemy.size() < 5) {
        error = "Adversaires introuvables : il faut cinq joueurs différents disponibles à ce niveau.";
        return false;
    }

    data.catalog = players;
    data.squad = json::array();
    // Squad entries keep their order, so index i here matches key i in the outfit's players
    // object.
    for (const auto& id : lineup)
        data.squad.push_back(players[id.get<std::string>()]);
    data.roster = data.squad;
    data.team_name = jr::text(jr::at(state, "name"), "MON RAVU");
    data.outfit = outfit();
    data.enemy_squad = enemy;
    static const char* names[] = {"PACIFIC TRESKAL", "ATELIER MORVIN", "QROV"};
    data.enemy_name = names[level];
    data.enemy_outfit = {{"kit", "e35469"}, {"mask", "243d50"}, {"marker", "243d50"}};
    return true;
}

} // namespace velkora
