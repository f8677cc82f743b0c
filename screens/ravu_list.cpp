/*
 * Turns club state and catalogue into the ordered rows of a player list. The entry builder walks
 * the tab's pool, drops players by the skip rules and asks for a status line just for those within
 * the limit. The status code reads the record without checking the id, so ids must pass the known
 * check first, as they do on that path.
 */
#include "screens/ravu_list.h"

#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"

namespace velkora {

using nlohmann::json;

std::vector<std::string> RavuList::pool(const Ravu& ravu, const std::string& tab) {
    std::vector<std::string> ids;
    if (tab == "team") {
        for (const auto& id : jr::at(ravu.state, "owned"))
            if (ravu.known(jr::text(id))) ids.push_back(jr::text(id));
        return ids;
    }
    // Market players go straight into ids while the rest wait here, so one pass keeps catalogue
    // order inside both groups.
    std::vector<std::string> others;
    for (const auto& p : jr::at(ravu.catalogue, "players")) {
        const std::string id = jr::text(jr::at(p, "id"));
        if (!ravu.known(id)) continue;
        (jr::is_true(jr::at(ravu.players[id], "market_player")) ? ids : others).push_back(id);
    }
    ids.insert(ids.end(), others.begin(), others.end());
    return ids;
}

bool RavuList::matches(const QString& name, const QString& query) {
    return name.toCaseFolded().contains(query.toCaseFolded());
}

bool RavuList::skipped(const Ravu& ravu, const std::string& tab, const std::string& id, const QString& query,
                       int level_filter) {
    if (!ravu.known(id)) return true;
    const json& p = ravu.players[id];
    if (tab == "market") {
        if (jr::is_true(jr::at(p, "retired"))) return true;
        const bool market = jr::is_true(jr::at(p, "market_player"));
        // A non-market player drops out once owned, under this id or as the same identity; an
        // owned market player stays even when no longer available.
        if (!market && (ravu.owns(id) || ravu.owns_identity(p) || jr::is_true(jr::at(p, "real_player"))))
            return true;
        if (market && !jr::is_true(jr::at(p, "market_available")) && !ravu.owns(id)) return true;
    }
    if (!query.isEmpty() && !matches(QString::fromStdString(jr::text(jr::at(p, "nom"))), query)) return true;
    // A negative filter lets every level through; 0 is a real level and must match exactly.
    if (level_filter >= 0 && jr::int_part(jr::at(p, "league_required"), 0) != level_filter) return true;
    return false;
}

QString RavuList::status(const Ravu& ravu, const std::string& tab, const std::string& id) {
    const json& p = ravu.players[id];
    QString s;
    // Order matters: on the market tab ownership hides the field and bench texts, and a price is
    // reached only when no earlier test matched.
    if (tab == "market" && ravu.owns_identity(p))
        s = QStringLiteral("DANS TON ÉQUIPE");
    else if (jr::list_has(jr::at(ravu.state, "squad"), id))
        s = QStringLiteral("SUR LE TERRAIN");
    else if (ravu.owns(id))
        s = QStringLiteral("SUR LE BANC");
    else if (jr::int_part(jr::at(p, "prix"), 0) == 0)
        s = QStringLiteral("GRATUIT");
    else
        s = QStringLiteral("%1 CRÉDITS").arg(jr::int_part(jr::at(p, "prix"), 0));
    const auto required = jr::int_part(jr::at(p, "league_required"), 0);
    if (tab == "market" && required > Progression::league_of(jr::at(ravu.state, "career")))
        s += QStringLiteral(" · ") + QString::fromStdString(Progression::league_name(required));
    return s;
}

RavuList::Result RavuList::entries(const Ravu& ravu, const std::string& tab, const QString& query,
                                   int level_filter, int limit) {
    Result r;
    for (const std::string& id : pool(ravu, tab)) {
        if (skipped(ravu, tab, id, query, level_filter)) continue;
        // Counting goes on past the limit: 23 kept players with a limit of 10 give 10 entries and
        // counted 23.
        ++r.counted;
        if (static_cast<int>(r.shown.size()) < limit) r.shown.push_back({id, status(ravu, tab, id)});
    }
    return r;
}

} // namespace velkora
