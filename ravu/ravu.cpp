// The club's load: catalogue, default state, restore with every migration of older files.
#include "ravu/ravu.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <unordered_set>

#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "ravu/catalogue.h"
#include "ravu/cosmetic_store.h"
#include "ravu/json_rules.h"
#include "ravu/remote_catalogue.h"
#include "ravu/team_duplicates.h"

namespace velkora {
namespace fs = std::filesystem;

// The size in the type must match the number of keys: with fewer initialisers the last entries
// would be null pointers. Credits, XP, rewarded match ids and bought cosmetics are absent because
// they belong to the whole club, not to one team.
const std::array<const char*, 35> Ravu::TEAM_FIELDS = {"captain_id",
                                                       "player_styles",
                                                       "market_members",
                                                       "headwear",
                                                       "headband",
                                                       "mask_frame",
                                                       "challenges",
                                                       "mask_model",
                                                       "loader_model",
                                                       "marker_model",
                                                       "name",
                                                       "owned",
                                                       "squad",
                                                       "kit",
                                                       "mask",
                                                       "marker",
                                                       "custom_names",
                                                       "ravu_player_ids",
                                                       "game_source",
                                                       "career",
                                                       "training",
                                                       "team_members",
                                                       "team_excluded",
                                                       "training_schema",
                                                       "team_unavailable",
                                                       "trophies",
                                                       "season_history",
                                                       "season_notice_pending",
                                                       "pants",
                                                       "loader",
                                                       "barrel",
                                                       "backpack",
                                                       "jersey_pattern",
                                                       "pants_pattern",
                                                       "preserve_merged_roster"};

// Looks in `catalogue` rather than `players`, so the row comes without the identity and training
// changes that apply_custom_names makes to the effective players.
const json* Ravu::catalogue_player(const std::string& id) const {
    return Catalogue::player(catalogue, id);
}

// Entries that are not texts are dropped, so an index into the result counts the kept ids and may
// differ from the position in the catalogue. A missing list gives an empty array.
json Ravu::starter_ids() const {
    json out = json::array();
    const auto& s = jr::at(catalogue, "starter");
    if (s.is_array())
        for (const auto& id : s)
            if (id.is_string()) out.push_back(id);
    return out;
}

// The record of a new club, and also the base that restore writes over: a key restore does not
// touch keeps the value given here. The catalogue must be loaded first, since the starter ids come
// from it.
json Ravu::default_state() const {
    const json starter = starter_ids();
    json owned = json::array(), squad = json::array();
    // With seven starter ids the club owns all seven and lines up the first five, which leaves two
    // on the bench.
    for (std::size_t i = 0; i < starter.size() && i < 7; ++i)
        owned.push_back(starter[i]);
    // The lineup has five places whatever the catalogue holds. With three starter ids it becomes
    // three ids followed by two empty texts.
    for (std::size_t i = 0; i < 5; ++i)
        squad.push_back(i < starter.size() ? starter[i] : json(""));
    json st = {{"version", 3},
               {"credits", 20},
               {"rewarded", json::array()},
               {"daily_wallet_seq", 0},
               {"xp", 0},
               {"xp_draws", 0},
               {"xp_schema", 1},
               {"last_match_xp", 0},
               {"cosmetics_owned", json::array()},
               {"cosmetics_purchased", json::array()},
               {"headwear_economy_schema", 1},
               {"archived_team_duplicates", json::array()},
               {"name", "MON RAVU"},
               {"owned", owned},
               {"squad", squad},
               {"captain_id", ""},
               {"kit", "lagon"},
               {"mask", "classic"},
               {"marker", "classic"},
               {"player_styles", json::object()},
               {"challenges", TacticalChallenges::blank()},
               {"career", Progression::blank()},
               {"training", json::object()},
               {"training_schema", 2},
               {"trophies", json::array()},
               {"season_history", json::array()},
               {"season_notice_pending", false},
               {"team_members", json::object()},
               {"market_members", json::object()},
               {"team_excluded", json::array()},
               {"team_unavailable", json::array()},
               {"preserve_merged_roster", false}};
    // Runs last because it completes the record built above, in place.
    CosmeticStore::default_equipment(st);
    return st;
}

// The order matters: catalogue, then the `players` index, then the default state, then the saved
// file over it, then the slots. Every member filled here is reset first, so a second call on the
// same object carries nothing over from the previous club.
void Ravu::setup(const std::string& file_path) {
    path = file_path;
    teams = json::array();
    active_team.clear();
    players = json::object();
    duplicate_archives = json::array();
    dedupe_happened = false;
    notice.clear();
    rejected_file.clear();
    catalogue_errors.clear();

    // The packed catalogue is read even when a remote one is cached: it is the fallback, and it
    // supplies the defaults for the merge below.
    catalogue = Catalogue::read_packed(&catalogue_errors);
    catalogue_in_force = nullptr;
    if (!path.empty()) {
        std::string text;
        // The cached remote catalogue lies in the same folder as the save. If it is absent,
        // unparsable or refused by a check, the packed catalogue stays and `catalogue_in_force`
        // stays null.
        const fs::path cache = fs::path(path).parent_path() / RemoteCatalogue::CACHE;
        if (files::read_text(cache, text)) {
            const json remote = files::parse_json(text);
            if (!remote.is_discarded() && RemoteCatalogue::valid(remote)) {
                // The merged catalogue must hold what the packed one holds for the club.
                json merged = RemoteCatalogue::catalogue_defaults(remote["catalogue"], catalogue);
                if (Catalogue::check(merged).empty()) {
                    // `merged` is moved from here, so the copy on the next line has to be taken
                    // from `catalogue`.
                    catalogue = std::move(merged);
                    catalogue_in_force = catalogue;
                }
            }
        }
    }
    // Must be filled before restore, which drops owned ids that `players` does not know. Rows
    // without a text id are skipped, and a repeated id keeps its last row.
    for (const auto& p : catalogue["players"])
        if (p.is_object() && jr::at(p, "id").is_string()) players[p["id"].get<std::string>()] = p;

    state = default_state();
    CosmeticStore::initialize(*this);

    if (!path.empty()) {
        // A null result covers a missing file as well as a damaged or refused one.
        // keep_rejected_file and keep_damaged_main tell these cases apart later by looking for the
        // file on disk.
        json saved = read_state(path);
        bool from_backup = false;
        if (saved.is_null()) {
            saved = read_state(path + ".bak");
            from_backup = !saved.is_null();
        }
        if (!saved.is_null())
            restore(saved);
        else
            keep_rejected_file();
        // Called after restore, and with no save in between in this method, so the damaged main
        // file is still on disk to be copied.
        if (from_backup) keep_damaged_main();
    }
    // The restore's own slot loading is the one that may fold slots; keep its flag.
    const bool folded = dedupe_happened;
    // Loads from `state`, not from the file: restore has put the migrated `teams` and
    // `active_team` there. This second slot loading is why the flag is saved above and merged back
    // below.
    load_teams(state);
    dedupe_happened = dedupe_happened || folded;
    // Rebuilds the effective players once more, now that the slots are loaded and the state is
    // final.
    apply_custom_names();
}

// Copies a damaged save under a "ravu-rejete-" name beside it, once per content: a file already kept
// with the same bytes is reused. Returns the name ("" when nothing could be kept) and whether the
// copy is new.
std::string Ravu::keep_aside(const std::string& source, bool& fresh) const {
    // Stays false on the two paths that make no new copy: an identical one is already kept, or the
    // write fails.
    fresh = false;
    std::error_code ec;
    std::string content;
    if (!files::read_text(source, content)) content.clear();
    // A bare file name such as "ravu.json" has an empty parent path, so the current folder is
    // listed instead. With the error code, a folder that cannot be opened gives an empty listing
    // rather than an exception.
    const fs::path dir = fs::path(path).parent_path();
    for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 is a prefix test: it can match nowhere but at the start of the
        // name.
        if (name.rfind("ravu-rejete-", 0) != 0) continue;
        std::string other;
        // Comparing bytes rather than names keeps repeated starts on the same damaged file from
        // piling up copies.
        if (files::read_text(entry.path(), other) && other == content) return name;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The stamp takes 15 characters (eight digits, a dash, six digits) and a terminating zero,
    // well within the buffer.
    char stamp[32] = {};
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string name = std::string("ravu-rejete-") + stamp + ".json";
    // Two different contents kept within the same second would share a name. The second gets the
    // suffix "-2", the next "-3", so an earlier copy is not overwritten.
    for (int n = 2; fs::exists(dir / name, ec); ++n)
        name = std::string("ravu-rejete-") + stamp + "-" + std::to_string(n) + ".json";
    if (!files::replace_file(dir / name, content)) return "";
    fresh = true;
    return name;
}

// Neither the file nor its backup could be used: a copy of what is there is kept aside before any
// save replaces it, and the user is told.
void Ravu::keep_rejected_file() {
    std::error_code ec;
    std::string source;
    // The main file comes first; the backup is copied when there is no main file.
    for (const std::string& candidate : {path, path + ".bak"})
        if (fs::is_regular_file(candidate, ec)) {
            source = candidate;
            break;
        }
    // No file at all is a first start, not a loss, so no notice is shown.
    if (source.empty()) return;
    bool fresh = false;
    // `fresh` is not consulted here: a new club starts in either case, so the user is told even if
    // the copy was already there.
    rejected_file = keep_aside(source, fresh);
    notice = rejected_file.empty() ? "Sauvegarde du club illisible : un nouveau club commence."
                                   : "Sauvegarde du club illisible : elle est mise de côté dans « " +
                                         rejected_file + " » et un nouveau club commence.";
}

// The backup was loaded: the newer, damaged main file would be replaced by the next save, so it is
// kept aside first. The user is told once, when the copy is made.
void Ravu::keep_damaged_main() {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return; // a missing file loses nothing
    bool fresh = false;
    rejected_file = keep_aside(path, fresh);
    // Three outcomes: the copy failed, and the notice says the backup is loaded; the copy is new,
    // and the notice names it; the copy was already kept, and `notice` stays empty while
    // `rejected_file` still holds its name.
    if (rejected_file.empty())
        notice = "Sauvegarde du club illisible : la copie de sécurité est chargée.";
    else if (fresh)
        notice = "Sauvegarde du club illisible : elle est mise de côté dans « " + rejected_file +
                 " » et la copie de sécurité est chargée.";
}

// Moves a record accepted by valid_saved_state into `state`, which must already hold the defaults.
// The check lets most keys be absent, so nearly every read here has its own fallback. Versions are
// told apart by the number in `saved`, not in `state`, which is stamped early. Nothing is written
// to disk.
void Ravu::restore(const json& saved) {
    json& st = state;
    // 1. Slots.
    load_teams_metadata(saved);
    // The slots come from the members that load_teams_metadata has just set, so later steps and
    // setup's load_teams work on the same list.
    st["teams"] = teams;
    st["active_team"] = active_team;
    // 2. Credits and version.
    const double version = jr::number(jr::at(saved, "version"), 1);
    // A negative balance is raised to 0 before the bonus. A version 2 file with 35 credits loads
    // with 55, one with -5 loads with 20, and a version 3 file keeps its 35.
    st["credits"] =
        std::max<std::int64_t>(0, jr::int_part(jr::at(saved, "credits"), 0)) + (version < 3 ? 20 : 0);
    // Once this is saved, the next load reads version 3 and does not add the 20 credits again.
    st["version"] = 3;
    // 3.
    st["captain_id"] = jr::text(jr::at(saved, "captain_id"));
    st["player_styles"] =
        jr::at(saved, "player_styles").is_object() ? saved["player_styles"] : json::object();
    st["credit_grants_applied"] =
        jr::at(saved, "credit_grants_applied").is_array() ? saved["credit_grants_applied"] : json::array();
    st["daily_wallet_seq"] = jr::int_part(jr::at(saved, "daily_wallet_seq"), 0);
    // 4. XP.
    st["xp_draws"] = std::max<std::int64_t>(0, jr::int_part(jr::at(saved, "xp_draws"), 0));
    st["xp"] = std::max<std::int64_t>(0, jr::int_part(jr::at(saved, "xp"), 0));
    // Marks the XP as migrated. Step 8 tests for this key in `saved`, so setting it here does not
    // hide an older file from that step.
    st["xp_schema"] = 1;
    st["last_match_xp"] = 0;
    // 5.
    st["trophies"] = jr::at(saved, "trophies").is_array() ? saved["trophies"] : json::array();
    st["season_history"] =
        jr::at(saved, "season_history").is_array() ? saved["season_history"] : json::array();
    st["season_notice_pending"] = jr::is_true(jr::at(saved, "season_notice_pending"));
    st["preserve_merged_roster"] = jr::is_true(jr::at(saved, "preserve_merged_roster"));
    // Taken from the member, not from `saved`, so the list describes the consolidation of this
    // load.
    st["archived_team_duplicates"] = duplicate_archives;
    // 6. Cosmetics.
    CosmeticStore::initialize(*this, saved);
    // 7.
    st["challenges"] = TacticalChallenges::clean(jr::at(saved, "challenges"));
    // 8. Legacy XP from the preferences' match counters.
    if (!jr::has(saved, "xp_schema") && !path.empty()) {
        std::string text;
        if (files::read_text(fs::path(path).parent_path() / "profil.json", text)) {
            const json prefs = files::parse_json(text);
            const auto& profile = jr::at(prefs, "profile");
            if (!prefs.is_discarded() && profile.is_object()) {
                // Bounding the matches first matters, because the result is the upper bound for
                // the wins. A profile with 10 matches and 14 wins counts as 10 wins, so the XP
                // below cannot go beyond a win in every match.
                const auto matches =
                    std::clamp<std::int64_t>(jr::int_part(jr::at(profile, "matches"), 0), 0, 100000);
                const auto wins =
                    std::clamp<std::int64_t>(jr::int_part(jr::at(profile, "wins"), 0), 0, matches);
                // Each match pays the loss amount and each win adds the difference. With 10
                // matches and 4 wins this equals 6 losses and 4 wins at their full amounts.
                st["xp"] =
                    matches * Achievements::LOSS_XP + wins * (Achievements::WIN_XP - Achievements::LOSS_XP);
            }
        }
    }
    // 9. Career and training.
    st["career"] = Progression::clean(jr::at(saved, "career"));
    // A file without `training_schema` counts as schema 1. The stamp below then marks the cleaned
    // levels as schema 2, so the next load does not treat them as old ones.
    st["training"] = Progression::clean_training(
        jr::at(saved, "training"), static_cast<int>(jr::int_part(jr::at(saved, "training_schema"), 1)));
    st["training_schema"] = 2;
    // 10. Identities and links.
    st["custom_names"] = jr::at(saved, "custom_names").is_object() ? saved["custom_names"] : json::object();
    st["ravu_player_ids"] =
        jr::at(saved, "ravu_player_ids").is_array() ? saved["ravu_player_ids"] : json::array();
    st["game_source"] = jr::at(saved, "game_source").is_object() ? saved["game_source"] : json::object();
    st["market_members"] =
        jr::at(saved, "market_members").is_object() ? saved["market_members"] : json::object();
    st["team_members"] = jr::at(saved, "team_members").is_object() ? saved["team_members"] : json::object();
    st["team_excluded"] = jr::at(saved, "team_excluded").is_array() ? saved["team_excluded"] : json::array();
    st["team_unavailable"] =
        jr::at(saved, "team_unavailable").is_array() ? saved["team_unavailable"] : json::array();
    // 11.
    apply_custom_names();
    // 12. Name.
    std::string name = jr::cut(jr::trim(jr::text(jr::at(saved, "name"))), 24);
    // The 24 character limit applies after trimming, so leading spaces do not use it up. A name
    // made of spaces ends up empty and takes the default.
    st["name"] = name.empty() ? std::string("MON RAVU") : name;
    // 13. Owned ids, known and once each.
    const json starter = starter_ids();
    const json& saved_owned = jr::at(saved, "owned");
    const json& saved_squad = jr::at(saved, "squad");
    json owned = json::array();
    // Keeps the first occurrence of an id and ignores unknown ones. It relies on
    // apply_custom_names having run above, so that market and linked members are in `players` and
    // not only catalogue ones. It captures `owned` by reference, so it still works after step 14
    // replaces the list.
    auto add = [&](const json& id) {
        if (id.is_string() && players.contains(id.get<std::string>()) && !jr::list_has(owned, id))
            owned.push_back(id);
    };
    // Before version 2 the roster is rebuilt in order of priority: the first five of the lineup,
    // then owned players with a price, then the rest of the lineup, then starters. The last two
    // groups stop at seven players. An owned player priced 0 and outside the lineup is left
    // behind.
    if (version < 2) {
        if (saved_squad.is_array())
            for (std::size_t i = 0; i < saved_squad.size() && i < 5; ++i)
                add(saved_squad[i]);
        if (saved_owned.is_array())
            for (const auto& id : saved_owned)
                if (id.is_string() && players.contains(id.get<std::string>()) &&
                    jr::int_part(jr::at(players[id.get<std::string>()], "prix"), 0) > 0)
                    add(id);
        if (saved_squad.is_array())
            for (std::size_t i = 0; i < saved_squad.size() && owned.size() < 7; ++i)
                add(saved_squad[i]);
        // The test is on the list size, not on a counter, so a starter already owned does not use
        // up a place.
        for (std::size_t i = 0; i < starter.size() && owned.size() < 7; ++i)
            add(starter[i]);
    } else if (saved_owned.is_array()) {
        for (const auto& id : saved_owned)
            add(id);
    }
    // 14. Ten-recruit limit.
    if (!jr::is_true(st["preserve_merged_roster"])) {
        // `owned` is filtered in order, so the earliest recruits are the ones that stay.
        json kept = json::array();
        int recruits = 0;
        std::int64_t refund = 0;
        for (const auto& id : owned) {
            const std::string k = id.get<std::string>();
            const bool member = st["team_members"].contains(k);
            const bool linked = !jr::text(jr::at(jr::at(st["custom_names"], k), "player_id")).empty();
            // The counter grows only for players who are neither team members nor linked, because
            // && stops before it otherwise. With twelve such recruits, the eleventh and twelfth
            // leave and their prices are paid back.
            if (!member && !linked && ++recruits > 10) {
                refund += std::max<std::int64_t>(0, jr::int_part(jr::at(players[k], "prix"), 0));
                continue;
            }
            kept.push_back(id);
        }
        owned = kept;
        // Adds to the balance set in step 2, so this has to come after it.
        st["credits"] = jr::int_part(st["credits"]) + refund;
    }
    // 15.
    for (std::size_t i = 0; i < starter.size() && owned.size() < 5; ++i)
        add(starter[i]);
    // The starters were topped up after the recruit limit, so they are neither counted nor
    // refunded by it. The lineup below accepts ids from this final list alone.
    st["owned"] = owned;
    // 16. Lineup from the saved selection.
    json selection = json::array();
    if (saved_squad.is_array())
        for (std::size_t i = 0; i < saved_squad.size() && i < 5; ++i)
            selection.push_back(saved_squad[i]);
    json squad = json::array();
    // Older lineups are packed to the left and completed from the roster. A saved A, empty, B with
    // A to E owned becomes A, B, C, D, E, and empty texts fill what remains when fewer than five
    // are owned.
    if (version < 3) {
        json candidates = selection;
        for (const auto& id : owned)
            candidates.push_back(id);
        for (const auto& id : candidates)
            if (squad.size() < 5 && id.is_string() && !id.get<std::string>().empty() &&
                jr::list_has(owned, id) && !jr::list_has(squad, id))
                squad.push_back(id);
        while (squad.size() < 5)
            squad.push_back("");
    } else {
        // From version 3 an empty place is a choice and keeps its position. A, empty, B, A, X with
        // X not owned becomes A, empty, B, empty, empty: the repeat and the unknown id are cleared
        // without shifting the others.
        for (std::size_t i = 0; i < 5; ++i) {
            const json id = i < selection.size() ? selection[i] : json("");
            const bool ok = id.is_string() && !id.get<std::string>().empty() && jr::list_has(owned, id) &&
                            !jr::list_has(squad, id);
            squad.push_back(ok ? id : json(""));
        }
    }
    st["squad"] = squad;
    // 17. Shared colours known to the catalogue.
    auto known_item = [&](const char* group, const json& id) {
        if (!id.is_string()) return false;
        for (const auto& it : Catalogue::group(catalogue, group))
            if (jr::at(it, "id") == id) return true;
        return false;
    };
    // An id that the catalogue in force no longer lists falls back to the value default_state
    // uses. The group is part of the test because the same id, such as "classic", serves both
    // masks and markers.
    st["kit"] = known_item("kits", jr::at(saved, "kit")) ? saved["kit"] : json("lagon");
    st["mask"] = known_item("masks", jr::at(saved, "mask")) ? saved["mask"] : json("classic");
    st["marker"] = known_item("markers", jr::at(saved, "marker")) ? saved["marker"] : json("classic");
    // 18. Rewarded match ids, once each.
    json rewarded = json::array();
    if (jr::at(saved, "rewarded").is_array()) {
        // A set is used because this list may hold up to 100000 ids, where searching the output
        // for each one would be slow. The order of first appearance is kept.
        std::unordered_set<std::string> seen;
        for (const auto& id : saved["rewarded"])
            if (id.is_string() && seen.insert(id.get<std::string>()).second) rewarded.push_back(id);
    }
    st["rewarded"] = rewarded;
    // 19. Folded slots: the active slot's merged roster wins.
    if (dedupe_happened) {
        // The steps above read the top level of the file, which knows nothing of the fold. The
        // listed keys are therefore taken again from the active slot, and a key its data lacks
        // keeps the restored value.
        for (const auto& slot : teams) {
            if (jr::text(jr::at(slot, "id")) != active_team) continue;
            const json& data = slot["data"];
            for (const char* k : {"owned", "custom_names", "team_members", "ravu_player_ids", "training",
                                  "team_excluded", "trophies", "season_history", "preserve_merged_roster"})
                if (jr::has(data, k)) st[k] = data[k];
        }
        // The identities and members may have just changed, so `players` is rebuilt before the
        // roster is filtered against it.
        apply_custom_names();
        json kept = json::array();
        for (const auto& id : st["owned"])
            if (id.is_string() && players.contains(id.get<std::string>())) kept.push_back(id);
        st["owned"] = kept;
    }
}

} // namespace velkora
