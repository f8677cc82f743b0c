/*
 * Converts total XP to a level by paying off rising thresholds, and closes a finished season by
 * ranking the club, writing a history record, and adding XP and perhaps a trophy. The history
 * doubles as the guard against paying twice: a season already found there is returned before
 * anything is awarded.
 */
#include "ravu/achievements.h"

#include <chrono>
#include <string>

#include "ravu/career_math.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "ravu/ravu.h"

namespace velkora {

// XP needed to leave the given level: 250 for level 1, 300 for level 2.
long long Achievements::threshold(long long level) {
    return 200 + 50 * level;
}

long long Achievements::level(long long xp) {
    return jr::int_part(level_progress(xp)["level"]);
}

json Achievements::level_progress(long long xp) {
    // Negative XP counts as zero. For 600 XP, paying 250 and then 300 leaves 50, which gives level
    // 3, current 50, next 350.
    long long lv = 1, rest = xp < 0 ? 0 : xp;
    while (rest >= threshold(lv)) {
        rest -= threshold(lv);
        ++lv;
    }
    return {{"level", lv}, {"current", rest}, {"next", threshold(lv)}};
}

json Achievements::finish(Ravu& club) {
    json& st = club.state;
    // This reference stays valid while keys are added to `st` below, because nlohmann::json keeps
    // object members in a std::map.
    json& career = st["career"];
    if (!Progression::finished(career)) return json::object();
    const int league = Progression::league_of(career);
    const int season = Progression::season_of(career);
    const std::string id = "3:" + std::to_string(league) + ":" + std::to_string(season);
    if (!st["season_history"].is_array()) st["season_history"] = json::array();
    for (const auto& row : st["season_history"]) {
        if (jr::text(jr::at(row, "id")) == id) return row;
        // Also recognises a row by league and season when its id is written differently, so that
        // season earns no second bonus.
        if (Progression::history_league(row) == league && jr::int_part(jr::at(row, "season"), -1) == season)
            return row;
    }
    const std::string name = jr::text(jr::at(st, "name"), "MON RAVU");
    const json table = Progression::standings(career, name, &club.catalogue);
    // Starts at last place, which stands if no row is marked as the user's; otherwise the rank is
    // the row's position counted from 1.
    int rank = static_cast<int>(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
        if (jr::is_true(jr::at(table[k], "user"))) rank = static_cast<int>(k) + 1;
    const bool promoted = rank <= 2 && league < 4;
    // First place in league 2 earns 50 + 300 + 150 = 500, second there 200. In league 4 there is
    // no promotion, so first place earns 350.
    const int bonus = 50 + (rank == 1 ? 300 : 0) + (promoted ? 150 : 0);
    const auto date =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    json record = {{"id", id},
                   {"division_schema", 3},
                   {"league", league},
                   {"season", season},
                   {"rank", rank},
                   {"promoted", promoted},
                   {"xp", bonus},
                   {"table", table},
                   {"round_ranks", CareerMath::round_ranks(career, name, &club.catalogue)},
                   {"date", static_cast<long long>(date)}};
    st["season_history"].push_back(record);
    st["xp"] = jr::int_part(jr::at(st, "xp"), 0) + bonus;
    st["season_notice_pending"] = true;
    if (rank <= 3) {
        if (!st["trophies"].is_array()) st["trophies"] = json::array();
        st["trophies"].push_back({{"id", id},
                                  {"division_schema", 3},
                                  {"league", league},
                                  {"season", season},
                                  {"rank", rank},
                                  {"date", static_cast<long long>(date)}});
    }
    // Runs last, so the state passed on already includes this season's record, XP and trophy.
    CosmeticStore::grant_rewards(club);
    return record;
}

} // namespace velkora
