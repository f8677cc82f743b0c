#pragma once
// Which players the club screen's list shows and what each card's status line reads: the pool of
// the tab, the skip rules, the search and the league filter, with no widget involved.
#include <QString>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

class Ravu;

class RavuList {
public:
    struct Entry {
        std::string id;
        QString status;
    };
    struct Result {
        std::vector<Entry> shown; // the first `limit` kept players
        int counted = 0;          // every kept player
    };

    // The ids of the tab's pool, in order: the owned players (team), or the catalogue's market
    // players then the others (market).
    static std::vector<std::string> pool(const Ravu& ravu, const std::string& tab);
    // True when the player is left out of the list.
    static bool skipped(const Ravu& ravu, const std::string& tab, const std::string& id, const QString& query,
                        int level_filter);
    static QString status(const Ravu& ravu, const std::string& tab, const std::string& id);
    static Result entries(const Ravu& ravu, const std::string& tab, const QString& query, int level_filter,
                          int limit);
    // Case-folded containment, so that "é" finds "É".
    static bool matches(const QString& name, const QString& query);
};

} // namespace velkora
