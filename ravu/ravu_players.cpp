// The effective player table: catalogue and market players, linked members, identities, training.
#include "ravu/json_rules.h"
#include "engine/powers.h"
#include "ravu/ravu.h"

namespace velkora {

// Rebuilds the whole players table from the state and the catalogue. Sources are written in turn,
// market, catalogue, then team members, and a later one replaces an earlier one with the same id;
// names and suspensions go on last. Call it after changing any state it reads, because players is
// a derived copy.
void Ravu::apply_custom_names() {
    const json& training = jr::at(state, "training");
    auto levels = [&](const std::string& id) -> const json& { return jr::at(training, id); };
    const json& source = jr::at(state, "game_source");
    // Starting from an empty table means training is applied to source records, not to values that
    // an earlier rebuild already raised.
    players = json::object();

    const auto& market = jr::at(state, "market_members");
    if (market.is_object())
        for (auto it = market.begin(); it != market.end(); ++it) {
            const json& m = it.value();
            // A stored market record is used only if its own id equals its key, carries the market
            // prefix and is flagged as a market player.
            if (!m.is_object() || jr::at(m, "id") != it.key() || !jr::starts_with(it.key(), "market-") ||
                !jr::is_true(jr::at(m, "market_player")))
                continue;
            players[it.key()] = Progression::trained(m, levels(it.key()));
        }
    for (const auto& p : jr::at(catalogue, "players"))
        if (p.is_object() && jr::at(p, "id").is_string()) {
            const std::string id = p["id"].get<std::string>();
            players[id] = Progression::trained(p, levels(id));
        }
    const auto& members = jr::at(state, "team_members");
    if (members.is_object())
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (!it.value().is_object()) continue;
            // The key must be the one that the current game source produces for this member, so
            // entries saved under another source are skipped.
            if (it.key() != TeamRoster::player_id(source, jr::text(jr::at(it.value(), "player_id"))))
                continue;
            const json def = TeamRoster::definition(it.key(), it.value(), source, catalogue);
            if (def.empty()) continue;
            players[it.key()] = Progression::trained(def, levels(it.key()));
        }

    // Holds pointers into the state, which stay valid because the loop below changes only players.
    std::vector<std::pair<std::string, const json*>> identities;
    const auto& names = jr::at(state, "custom_names");
    if (names.is_object())
        for (auto it = names.begin(); it != names.end(); ++it)
            identities.emplace_back(it.key(), &it.value());
    if (members.is_object())
        for (auto it = members.begin(); it != members.end(); ++it)
            if (!jr::has(names, it.key())) identities.emplace_back(it.key(), &it.value());

    const auto& unavailable = jr::at(state, "team_unavailable");
    for (const auto& [key, row_ptr] : identities) {
        const json& row = *row_ptr;
        // An identity without a player is ignored; the subscript below would otherwise create an
        // empty record for it.
        if (!row.is_object() || !players.contains(key)) continue;
        json& p = players[key];
        const json profile = TeamRoster::clean_profile(jr::at(row, "game_profile"));
        if (!profile.empty()) {
            TeamRoster::apply_profile(p, profile);
            p = Progression::trained(p, levels(key));
        }
        // The row's text is preferred and the value already in the table is the fallback; both are
        // cut to 60.
        p["nom"] = jr::cut(jr::text(jr::at(row, "nom"), jr::text(jr::at(p, "nom"))), 60);
        p["poste"] = jr::cut(jr::text(jr::at(row, "poste"), jr::text(jr::at(p, "poste"))), 60);
        const std::string photo = jr::text(jr::at(row, "photo"));
        p["ravu_photo"] = photo;
        p["real_player"] = true;
        const auto& special = jr::at(row, "special");
        if (special.is_object() && jr::text(jr::at(special, "type")) == "double")
            p["special"] = Powers::double_definition();
        // Written after the name and the special are settled, because the description is computed
        // from the record as it stands.
        if (p["special"].is_object() && !p["special"].empty())
            p["special"]["description"] = Powers::description(p);
        const std::string online = jr::text(jr::at(row, "player_id"));
        p["ravu_player_id"] = online;
        // A player absent from availability is not suspended by it; only an entry holding false
        // does that.
        const auto found = availability.find(TeamRoster::player_id(source, online));
        const bool suspended = (jr::list_has(unavailable, online) && !online.empty()) ||
                               (found != availability.end() && !found->second);
        // Runs last so that it overrides the photo and special set above. The photo is kept under
        // another key while the displayed one is emptied, and the flag is what available reads.
        if (suspended) {
            p["team_unavailable"] = true;
            p["team_photo_reference"] = photo;
            p["ravu_photo"] = "";
            p["special"] = json::object();
        }
    }
}

// An empty id is never owned, even if the list contains one, so free squad places cannot pass as
// players.
bool Ravu::owns(const std::string& id) const {
    return !id.empty() && jr::list_has(jr::at(state, "owned"), id);
}

bool Ravu::known(const std::string& id) const {
    return players.contains(id);
}

// Unknown players are unavailable, while a known player without the flag is available.
bool Ravu::available(const std::string& id) const {
    if (!known(id)) return false;
    return !jr::is_true(jr::at(players[id], "team_unavailable"));
}

} // namespace velkora
