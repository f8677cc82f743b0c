#pragma once
// The club object: everything the user owns and has achieved, saved in "ravu.json".
//
// Records are cold JSON values (RavuState, TeamSlot, Catalogue, EffectivePlayer) validated key by key
// when they come from a file. Every change follows one pattern: take a copy of `state`, change
// `state`, then `commit(copy)`; a false result leaves `state` as it was and `error` holding the French
// message. Screens read the members directly and change them only through the operations below.
#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ravu/achievements.h"
#include "ravu/cosmetic_store.h"
#include "ravu/player_style.h"
#include "ravu/progression.h"
#include "ravu/tactical_challenges.h"
#include "ravu/team_roster.h"

namespace velkora {

using json = nlohmann::json;
class MatchData;

class Ravu {
public:
    // The rules the club uses, reachable through it (ravu.Progression::LEAGUES).
    using TeamRoster = velkora::TeamRoster;
    using Progression = velkora::Progression;
    using Achievements = velkora::Achievements;
    using Store = velkora::CosmeticStore;
    using Challenges = velkora::TacticalChallenges;
    using Style = velkora::PlayerStyle;

    // The 35 per-team keys, in order.
    static const std::array<const char*, 35> TEAM_FIELDS;

    json catalogue = json::object();          // players, starter, cosmetics
    // The remote configuration's merged catalogue as it was put in force (null: the packed one).
    // A room's fingerprint covers it.
    json catalogue_in_force;
    json players = json::object();            // player id -> EffectivePlayer
    json state = json::object();              // RavuState
    std::string path;                         // "ravu.json"; empty for a club that never touches a file
    std::string error;                        // French message of the last failed operation
    json teams = json::array();               // TeamSlot list, three at most
    std::string active_team;                  // id of the active slot
    std::map<std::string, bool> availability; // linked player id -> shared now (never saved)
    json duplicate_archives = json::array();  // slots folded away by the last consolidation
    bool dedupe_happened = false;
    // Match ids in the order the challenges first counted them while the program runs (never saved:
    // the file keeps its keys sorted).
    std::vector<std::string> seen_order;

    // Set by setup when a damaged "ravu.json" (or, with no usable backup, the backup) was kept aside
    // under `rejected_file`: the backup was loaded, or a new club started. Empty otherwise.
    std::string notice;
    std::string rejected_file;
    // French lines about the packed catalogue (fewer than seven starter ids, a missing group).
    std::vector<std::string> catalogue_errors;

    // Loads the catalogue and the save, migrates, builds the slots and the effective players.
    // An empty path gives the default club and reads no file. Never fails.
    void setup(const std::string& file_path);

    static bool valid_saved_state(const json& value);
    static bool valid_team_data(const json& value);
    // The record of a file that exists, parses and passes valid_saved_state; a null value otherwise.
    static json read_state(const std::string& file_path);

    bool save();
    bool commit(const json& previous);
    void snapshot_team();
    void load_teams_metadata(const json& saved);
    void load_teams(const json& saved);

    // Effective players: catalogue, market members, linked members, identities and training.
    void apply_custom_names();

    // Team slots and linked clubs. The operations that save keep copies of `state`, `teams` and
    // `active_team` and put them back when the save fails (`error` keeps its message).
    bool rename(const std::string& name);
    bool create_team(const std::string& name, const json& source = json::object(), bool persist = true);
    bool select_team(const std::string& id, bool persist = true);
    // Up to five server players (an entry with an empty id keeps a place for a game player).
    bool import_team(const json& incoming, const std::string& name, const json& source);
    // The `teams` list of the online club catalogue; true when a slot changed.
    bool sync_shared_teams(const json& shared, bool persist = true);
    void mark_unavailable(const std::vector<std::string>& ids, bool persist = false);
    bool merge_linked_rosters(const json& remote);
    json preserve_team_links(const json& remote);
    void update_market_definitions();
    // The first five starter ids: the places linked players lie over.
    json aliases() const;

    // Lineup, recruitment and captain.
    bool recruit(const std::string& id);
    bool release(const std::string& id);
    bool assign(int place, const std::string& id);
    bool bench(const std::string& id);
    bool ready() const;
    std::string captain_id() const;
    bool set_captain(const std::string& id);
    int recruit_count() const;
    bool owns_identity(const json& player) const;

    // Training.
    int training_limit() const;
    int training_remaining(const std::string& id, const std::string& skill) const;
    bool train_batch(const std::string& id, const json& allocations);

    // Deep copies of effective players; an empty list when an id is unknown.
    json roster(const std::vector<std::string>& ids) const;
    std::string color(const std::string& group, const std::string& id) const;
    // The team look (TeamOutfit with `players`), or one player's look (PlayerLook).
    json outfit(const std::string& player = "") const;
    bool buy_cosmetic(const std::string& category, const std::string& id);

    // Fills the match data for a match at AI level 0..2; false (nothing written) when the lineup is
    // not ready or no five distinct opponents can be found (then `error` says why).
    bool apply(MatchData& data, int level);

    // Pays a finished match once per match id; context is a CareerContext {team, league, season,
    // index} (empty for a friendly); score is [user, opponent]; winner -1 draw, 0 user, 1 opponent.
    bool reward(const std::string& match_id, bool won, const json& context = json::object(),
                const json& score = json::array(), int winner = -2);
    bool next_season();
    json settle_challenges(const std::string& match_id, const json& history);

    // Helpers shared by the rules components.
    const json* catalogue_player(const std::string& id) const;
    json starter_ids() const; // the catalogue's `starter` list (texts only)
    bool owns(const std::string& id) const;
    bool known(const std::string& id) const;
    bool available(const std::string& id) const;

private:
    json new_team_data(const std::string& name, const json& source) const;
    void put_back(const json& st, const json& slots, const std::string& active);
    void restore(const json& saved);
    json default_state() const;
    void keep_rejected_file();
    void keep_damaged_main();
    std::string keep_aside(const std::string& source, bool& fresh) const;
    void rebuild_slots_from(const json& previous);
    std::vector<std::string> opponent_picks(const json& pool, int level, const json& taken) const;
};

} // namespace velkora
