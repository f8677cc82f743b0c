/*
 * Keeps a league season as one JSON record and derives the table from it. `clean` rebuilds a
 * loaded record from its valid parts, `ensure_rounds` fills in missing teams, ratings and AI
 * scores, and `standings` calls it before ranking, which `promoted` then reads. The number of
 * stored user results drives the season: it gives the next opponent, the rounds already complete
 * and the end. AI scores are drawn from a seed built from the season and the pairing, so they can
 * be recreated. Separate helpers handle AI tuning and training levels.
 */
#include "ravu/progression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <tuple>

#include "engine/rng.h"
#include "ravu/ai_teams.h"
#include "ravu/catalogue.h"
#include "ravu/json_rules.h"

namespace velkora {

// The position is the `league` number stored in the record. Clamps to 0..4 across this code rely
// on there being five entries.
const std::array<const char*, 5> Progression::LEAGUES = {"D4", "D3", "D2", "D1", "Pro"};
// Unlike the tables around it, this list can be changed at run time. Its size also enters the
// modulo in `opponent` and `ai_team`, so changing it shifts which names they reach.
std::vector<std::string> Progression::OPPONENTS = {"PACIFIC TRESKAL", "ATELIER MORVIN", "QROV",
                                                   "COAST RIDERS",    "NORTHLINE",      "RED FOXES",
                                                   "STORM CREW",      "IRON FIVE"};
const std::array<Progression::Skill, 7> Progression::SKILLS = {{{"vitesse", "Déplacement"},
                                                                {"communication", "Communication"},
                                                                {"precision", "Précision"},
                                                                {"coordination", "Tir en mouvement"},
                                                                {"vision", "Vision du jeu"},
                                                                {"sang_froid", "Sang-froid"},
                                                                {"poteyage", "Recharge"}}};
// The skills `clean_training` reads from records below schema 2.
const std::array<const char*, 4> Progression::LEGACY_SKILLS = {"vitesse", "communication", "coordination",
                                                               "sang_froid"};
// The last value, 24, equals the cap that `clean_training` and `trained` apply.
const std::array<int, 5> Progression::TRAINING_LIMITS = {4, 8, 12, 16, 24};

namespace {

// A null pointer, or a catalogue whose `players` is missing or empty, falls back to the packed
// one.
json resolve_catalogue(const json* catalogue) {
    if (catalogue && catalogue->is_object() && jr::at(*catalogue, "players").is_array() &&
        !jr::at(*catalogue, "players").empty())
        return *catalogue;
    return Catalogue::read_packed();
}

// The catalogue is only read when the league teams or their ratings must be computed.
struct LazyCatalogue {
    // Borrowed, so the caller's catalogue must outlive this object. The reference `get` returns
    // points into `loaded` and lasts only as long as the object does.
    const json* given;
    json loaded;
    bool done = false;
    const json& get() {
        if (!done) {
            loaded = resolve_catalogue(given);
            done = true;
        }
        return loaded;
    }
};

std::int64_t clampi(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return std::max(lo, std::min(hi, v));
}

} // namespace

// The empty lists mean "not computed yet": `ensure_rounds` sees the wrong size and fills them.
json Progression::blank(int league, int season) {
    return {{"schema", 4},
            {"league", clampi(league, 0, 4)},
            {"season", std::max(1, season)},
            {"results", json::array()},
            {"ai_results", json::array()},
            {"ai_ratings", json::array()},
            {"round_layouts", json::object()},
            {"league_teams", json::array()}};
}

// Clamping happens in 64 bits before the cast, so a huge stored value becomes 4 instead of being
// cut to an arbitrary `int`.
int Progression::league_of(const json& c) {
    return static_cast<int>(clampi(jr::int_part(jr::at(c, "league")), 0, 4));
}
int Progression::season_of(const json& c) {
    return static_cast<int>(clampi(jr::int_part(jr::at(c, "season"), 1), 1, 1000000000));
}
int Progression::results_of(const json& c) {
    const auto& r = jr::at(c, "results");
    return r.is_array() ? static_cast<int>(r.size()) : 0;
}
// Both the number of AI teams in the league and the user's matches in a round, since the user
// meets each team once per round.
int Progression::per_round(const json& c) {
    return league_of(c) <= 1 ? 4 : 5;
}
// Points needed to win a simulated match; `clean` also uses it as the upper limit for AI scores.
int Progression::race_to(const json& c) {
    return league_of(c) == 0 ? 2 : 4;
}
// Five rounds: 20 matches in leagues 0 and 1, 25 in the others.
int Progression::total(const json& c) {
    return per_round(c) * 5;
}
bool Progression::finished(const json& c) {
    return results_of(c) >= total(c);
}

// The starting opponent moves by one each season. With 7 results in season 2 of league 2: 7 % 5 =
// 2, plus 2 - 1 gives 3, and 3 % 8 = 3. An empty list counts as size 1, which avoids a modulo by
// zero.
int Progression::opponent(const json& c) {
    const int n = std::max<int>(1, static_cast<int>(OPPONENTS.size()));
    return static_cast<int>((results_of(c) % per_round(c) + static_cast<std::int64_t>(season_of(c)) - 1) % n);
}

std::string Progression::league_name(std::int64_t index) {
    return LEAGUES[static_cast<std::size_t>(clampi(index, 0, 4))];
}

int Progression::history_league(const json& row) {
    return static_cast<int>(clampi(jr::int_part(jr::at(row, "league"), 0), 0, 4));
}

bool Progression::integer(const json& value) {
    return jr::integral(value);
}

bool Progression::valid_score(const json& value, int limit) {
    if (!value.is_array() || value.size() != 2) return false;
    for (const auto& v : value)
        if (!integer(v) || jr::int_part(v) < 0 || jr::int_part(v) > limit) return false;
    return true;
}

// Starts from a blank record and copies only entries that pass, so unknown keys disappear. The
// order matters: the league fixes the team count, and the kept results fix which AI rounds may
// stay.
json Progression::clean(const json& value) {
    if (!value.is_object()) return blank();
    // A league that is present but not a finite number discards everything, while an absent one
    // just takes its default. The season follows the same rule below.
    if (jr::has(value, "league") && !jr::finite(jr::at(value, "league"))) return blank();
    if (jr::has(value, "season") && !jr::finite(jr::at(value, "season"))) return blank();
    std::int64_t league = jr::int_part(jr::at(value, "league"), 0);
    const auto& schema = jr::at(value, "schema");
    // Without a schema number, or below 2, the stored league is one higher than the index used
    // here: 3 becomes 2 and 0 stays 0. The result carries schema 4, so cleaning it again does not
    // shift it twice.
    if (!jr::finite(schema) || jr::number(schema) < 2) league = std::max<std::int64_t>(0, league - 1);
    const std::int64_t season = jr::int_part(jr::at(value, "season"), 1);
    json c = blank(static_cast<int>(clampi(league, 0, 4)), static_cast<int>(clampi(season, 1, 1000000000)));
    const int pr = per_round(c);

    const auto& results = jr::at(value, "results");
    if (results.is_array()) {
        std::set<std::string> ids;
        const std::size_t limit = static_cast<std::size_t>(total(c));
        // The limit counts entries read, not entries kept, so a later result does not replace one
        // skipped among the first 20 or 25.
        for (std::size_t i = 0; i < results.size() && i < limit; ++i) {
            const auto& r = results[i];
            const auto& id = jr::at(r, "id");
            const auto& winner = jr::at(r, "winner");
            if (!id.is_string() || !integer(winner)) continue;
            const auto w = jr::int_part(winner);
            if (w < -1 || w > 1 || !valid_score(jr::at(r, "score"), 4)) continue;
            const std::string cut = jr::cut(id.get<std::string>(), 64);
            // Ids are compared after the cut: two that share their first 64 characters count as
            // duplicates and the first is kept.
            if (!ids.insert(cut).second) continue;
            // `operator[]` on a const object needs the key to exist, which `valid_score` has just
            // established.
            const auto& s = r["score"];
            c["results"].push_back(
                {{"id", cut}, {"winner", w}, {"score", {jr::int_part(s[0]), jr::int_part(s[1])}}});
        }
    }

    const auto& ratings = jr::at(value, "ai_ratings");
    // Ratings are kept all together or not at all. `ensure_rounds` recomputes them when dropped.
    if (ratings.is_array() && static_cast<int>(ratings.size()) == pr) {
        bool ok = true;
        for (const auto& r : ratings)
            if (!jr::finite(r) || r.get<double>() < 0 || r.get<double>() > 110) ok = false;
        if (ok) c["ai_ratings"] = ratings;
    }

    const auto& teams = jr::at(value, "league_teams");
    if (AiTeams::valid(teams, pr)) c["league_teams"] = AiTeams::normalize(teams);

    const auto& ai = jr::at(value, "ai_results");
    if (ai.is_array()) {
        // Counts the results kept above, not those in the input. With 11 kept and 5 per round,
        // this gives 2, so only AI scores for rounds 0 and 1 stay.
        const std::int64_t rounds = static_cast<std::int64_t>(c["results"].size()) / pr;
        std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> seen;
        for (std::size_t i = 0; i < ai.size() && i < 50; ++i) {
            const auto& r = ai[i];
            const auto &round = jr::at(r, "round"), &a = jr::at(r, "a"), &b = jr::at(r, "b");
            if (!integer(round) || !integer(a) || !integer(b)) continue;
            const auto ri = jr::int_part(round), ai_ = jr::int_part(a), bi = jr::int_part(b);
            // Requiring `a` below `b` gives each pair one spelling: (1, 3) stays, (3, 1) goes.
            // `ensure_rounds` looks pairs up in that same order.
            if (ri < 0 || ri >= rounds || ai_ < 0 || ai_ >= bi || bi >= pr) continue;
            if (!valid_score(jr::at(r, "score"), race_to(c))) continue;
            if (!seen.insert({ri, ai_, bi}).second) continue;
            const auto& s = r["score"];
            c["ai_results"].push_back(
                {{"round", ri}, {"a", ai_}, {"b", bi}, {"score", {jr::int_part(s[0]), jr::int_part(s[1])}}});
        }
    }

    const auto& layouts = jr::at(value, "round_layouts");
    if (layouts.is_object()) {
        // Only the keys "0" to "4" are read, one per round.
        for (int r = 0; r < 5; ++r) {
            const auto& id = jr::at(layouts, std::to_string(r));
            if (id.is_string() && jr::length(id.get<std::string>()) <= 90)
                c["round_layouts"][std::to_string(r)] = id;
        }
    }
    return c;
}

// Builds the teams into `c` when the stored ones are not valid for this league, then returns a
// copy, so changing the returned value does not change the record.
json Progression::league_teams(json& c, const json* catalogue) {
    if (!c.is_object()) c = blank();
    if (!AiTeams::valid(jr::at(c, "league_teams"), per_round(c))) {
        const json cat = resolve_catalogue(catalogue);
        c["league_teams"] = AiTeams::build(cat, league_of(c), season_of(c), OPPONENTS, per_round(c));
        // Ratings are matched to teams by position, so those of the replaced teams no longer
        // apply.
        c["ai_ratings"] = json::array();
    }
    return c["league_teams"];
}

json Progression::ai_team(json& c, int index, const json* catalogue) {
    const json teams = league_teams(c, catalogue);
    for (const auto& t : teams)
        if (jr::int_part(jr::at(t, "index"), -1) == index) return t;
    const std::size_t n = std::max<std::size_t>(1, OPPONENTS.size());
    const std::string name =
        OPPONENTS.empty() ? std::string() : OPPONENTS[static_cast<std::size_t>(std::abs(index)) % n];
    return {{"index", index}, {"name", name}, {"tier", 0}, {"squad", json::array()}};
}

json Progression::ai_squad(json& c, int index, const json* catalogue) {
    const json teams = league_teams(c, catalogue);
    for (const auto& t : teams)
        if (jr::int_part(jr::at(t, "index"), -1) == index)
            return AiTeams::resolve(t, resolve_catalogue(catalogue), league_of(c));
    return json::array();
}

std::string Progression::opponent_name(json& c, int index, const json* catalogue) {
    return jr::text(jr::at(ai_team(c, index, catalogue), "name"));
}

double Progression::player_strength(const json& player) {
    return AiTeams::strength(player);
}

// Can be called repeatedly, since it computes only what is missing. Teams come first, then
// ratings, then scores, because each step reads the one before.
void Progression::ensure_rounds(json& c, const json* catalogue) {
    if (!c.is_object()) c = blank();
    if (!c["ai_results"].is_array()) c["ai_results"] = json::array();
    if (!c["ai_ratings"].is_array()) c["ai_ratings"] = json::array();
    LazyCatalogue cat{catalogue, {}};
    const int pr = per_round(c);
    if (!AiTeams::valid(jr::at(c, "league_teams"), pr)) {
        c["league_teams"] = AiTeams::build(cat.get(), league_of(c), season_of(c), OPPONENTS, pr);
        c["ai_ratings"] = json::array();
    }
    const json& teams = c["league_teams"];
    // Without league teams nothing can be rated or simulated.
    if (static_cast<int>(teams.size()) != pr) return;
    if (static_cast<int>(c["ai_ratings"].size()) != pr) {
        json ratings = json::array();
        for (const auto& t : teams) {
            double sum = 0;
            for (const auto& p : AiTeams::resolve(t, cat.get(), league_of(c)))
                sum += AiTeams::strength(p);
            // Divides by five whatever the squad size, so a missing player counts as zero. A
            // strength sum of 350 gives 70, then 71 for tier 1 or 69 for any other tier.
            ratings.push_back(sum / 5.0 + (jr::int_part(jr::at(t, "tier")) == 1 ? 1.0 : -1.0));
        }
        c["ai_ratings"] = ratings;
    }
    // Integer division counts complete rounds only: 9 results at 4 per round give 2, so AI matches
    // of the round in progress are not simulated yet.
    const int rounds = std::min(5, results_of(c) / pr);
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> have;
    // Pairs already stored are remembered so that their scores are neither replaced nor added
    // twice.
    for (const auto& r : c["ai_results"])
        have.insert({jr::int_part(jr::at(r, "round"), -1), jr::int_part(jr::at(r, "a"), -1),
                     jr::int_part(jr::at(r, "b"), -1)});
    // Held in 64 bits because the season can reach 1000000000, and its product with 1009 in the
    // seed would overflow a 32-bit `int`.
    const std::int64_t league = league_of(c), season = season_of(c);
    for (int r = 0; r < rounds; ++r) {
        for (int a = 0; a < pr; ++a) {
            for (int b = a + 1; b < pr; ++b) {
                if (have.count({r, a, b})) continue;
                // Each pairing has its own seed, so its score does not depend on which others were
                // simulated before. League 0, season 1, round 0, teams 0 and 1 give 17023 + 1009 +
                // 29 = 18061. Changing a factor changes every score not yet stored.
                Rng rng(17023 + league * 211 + season * 1009 + r * 7919 + a * 101 + b * 29);
                const json score =
                    simulate_score(jr::number(c["ai_ratings"][static_cast<std::size_t>(a)]),
                                   jr::number(c["ai_ratings"][static_cast<std::size_t>(b)]), race_to(c), rng);
                c["ai_results"].push_back({{"round", r}, {"a", a}, {"b", b}, {"score", score}});
                have.insert({r, a, b});
            }
        }
    }
}

json Progression::simulate_score(double a, double b, int race, Rng& rng) {
    // Chance for the first side to take each point: equal ratings give 0.5, a lead of 10 gives
    // about 0.73. The clamp below makes leads beyond about 15 count no further, so the weaker side
    // keeps at least 0.18.
    double chance = 1.0 / (1.0 + std::exp((b - a) / 10.0));
    chance = std::max(0.18, std::min(0.82, chance));
    int sa = 0, sb = 0;
    // With a race of 0 the loop would not run and the match would end 0-0. From 1 up, one side
    // always wins.
    if (race < 1) race = 1;
    while (sa < race && sb < race) {
        if (rng.next_double() < chance)
            ++sa;
        else
            ++sb;
    }
    return {sa, sb};
}

// Orders names as a reader would, ignoring letter case and comparing runs of digits by value:
// "Team 9" comes before "Team 10".
bool Progression::natural_less(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // For a run of zeros only, the search returns `npos`, and `min` turns that into the
            // whole length. The run becomes empty, which stands for zero.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // as text. Nothing is converted to an integer, so long runs cannot overflow.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j])));
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    // Reached when one name runs out: the one with nothing left comes first. "7" and "007" both
    // end here and count as equal.
    return (a.size() - i) < (b.size() - j);
}

// Row 0 is the user and row `i + 1` the AI team at position `i`. Scores are added through these
// positions, so sorting must come last. The record itself may change, because missing rounds are
// filled in first.
json Progression::standings(json& c, const std::string& ravu_name, const json* catalogue) {
    ensure_rounds(c, catalogue);
    const int pr = per_round(c);
    json rows = json::array();
    rows.push_back({{"name", ravu_name}, {"points", 0}, {"diff", 0}, {"played", 0}, {"user", true}});
    for (const auto& t : c["league_teams"])
        rows.push_back({{"name", jr::text(jr::at(t, "name"))},
                        {"points", 0},
                        {"diff", 0},
                        {"played", 0},
                        {"user", false},
                        {"tier", jr::int_part(jr::at(t, "tier"))}});
    // A side whose row is missing (league teams that could not be built) is skipped alone.
    auto side = [&](std::size_t x, std::int64_t own, std::int64_t other) {
        if (x >= rows.size()) return;
        auto& row = rows[x];
        // Three points for a win, one for a draw, none for a loss.
        row["points"] = row["points"].get<int>() + (own > other ? 3 : own == other ? 1 : 0);
        row["diff"] = row["diff"].get<std::int64_t>() + (own - other);
        row["played"] = row["played"].get<int>() + 1;
    };
    auto count = [&](std::size_t x, std::size_t y, std::int64_t px, std::int64_t py) {
        side(x, px, py);
        side(y, py, px);
    };
    const auto& results = c["results"];
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto& s = jr::at(results[i], "score");
        if (!valid_score(s, 1000)) continue;
        // The opponent comes from the position in the results, not from a stored name: with 4 per
        // round, result 5 counts against row 1 + 5 % 4 = 2. Reordering results would credit other
        // teams.
        count(0, 1 + i % static_cast<std::size_t>(pr), jr::int_part(s[0]), jr::int_part(s[1]));
    }
    for (const auto& r : c["ai_results"]) {
        const auto& s = jr::at(r, "score");
        if (!valid_score(s, 1000)) continue;
        const auto a = jr::int_part(jr::at(r, "a"), -1), b = jr::int_part(jr::at(r, "b"), -1);
        if (a < 0 || b < 0) continue;
        count(static_cast<std::size_t>(1 + a), static_cast<std::size_t>(1 + b), jr::int_part(s[0]),
              jr::int_part(s[1]));
    }
    std::vector<json> v(rows.begin(), rows.end());
    // Points decide, then score difference, then name. The stable sort keeps the user ahead of a
    // team equal on all three, since the user's row was added first.
    std::stable_sort(v.begin(), v.end(), [](const json& x, const json& y) {
        if (x["points"] != y["points"]) return x["points"].get<int>() > y["points"].get<int>();
        if (x["diff"] != y["diff"]) return x["diff"].get<std::int64_t>() > y["diff"].get<std::int64_t>();
        return natural_less(x["name"].get<std::string>(), y["name"].get<std::string>());
    });
    return json(v);
}

bool Progression::promoted(json& c, const std::string& name, const json* catalogue) {
    // Leaves before `standings`, so asking during a season does not change the record.
    if (!finished(c)) return false;
    const json table = standings(c, name, catalogue);
    // The user must hold one of the first two rows. The size test covers a table with the user's
    // row alone.
    for (std::size_t i = 0; i < table.size() && i < 2; ++i)
        if (jr::is_true(jr::at(table[i], "user"))) return true;
    return false;
}

json Progression::ai_tuning(int league, int tier) {
    static const double reaction[] = {1.65, 1.4, 1.2, 1.05, 0.92};
    static const double dispersion[] = {1.7, 1.57, 1.45, 1.32, 1.2};
    static const double agressivite[] = {0.6, 0.78, 0.96, 1.13, 1.28};
    const auto l = static_cast<std::size_t>(clampi(league, 0, 4));
    double r = reaction[l], d = dispersion[l], a = agressivite[l];
    // Tier 0 moves all three values towards those of a lower league, a positive tier towards a
    // higher one, and a negative tier leaves them alone. In league 2, tier 0 turns a reaction of
    // 1.2 into 1.26.
    if (tier == 0) {
        r *= 1.05;
        d *= 1.03;
        a *= 0.96;
    } else if (tier > 0) {
        r *= 0.96;
        d *= 0.98;
        a *= 1.04;
    }
    return {{"reaction", r}, {"dispersion", d}, {"agressivite", a}};
}

bool Progression::trainable(const std::string& skill) {
    for (const auto& s : SKILLS)
        if (skill == s.key) return true;
    return false;
}

// Entries that are not objects are dropped. The caller must pass the schema the data was saved
// with: running the result through again as schema 1 would double the levels again.
json Progression::clean_training(const json& value, int schema) {
    json out = json::object();
    if (!value.is_object()) return out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_object()) continue;
        json levels = json::object();
        auto keep = [&](const char* skill) {
            const auto& v = jr::at(it.value(), skill);
            // An absent skill counts as 0, but one stored as null or as something other than a
            // finite number is left out of the levels.
            const json& stored = v.is_null() && !jr::has(it.value(), skill) ? json(0) : v;
            if (!jr::finite(stored)) return;
            const auto whole = jr::int_part(stored);
            // Below schema 2, levels are limited to 0..10 and doubled: 7 becomes 14 and 12 becomes
            // 20. Later ones are only limited to 0..24.
            levels[skill] = schema < 2 ? clampi(whole, 0, 10) * 2 : clampi(whole, 0, 24);
        };
        if (schema < 2)
            for (const char* s : LEGACY_SKILLS)
                keep(s);
        else
            for (const auto& s : SKILLS)
                keep(s.key);
        out[it.key()] = levels;
    }
    return out;
}

json Progression::trained(const json& player, const json& levels) {
    json p = player;
    if (!p.is_object()) return p;
    p["communication"] = jr::int_part(jr::at(player, "communication"), 50);
    for (const auto& s : SKILLS) {
        // Read from the untouched `player`; a missing skill counts as 50.
        const std::int64_t base = jr::int_part(jr::at(player, s.key), 50);
        const std::int64_t points = clampi(jr::int_part(jr::at(levels, s.key), 0), 0, 24);
        // Training lifts a skill to 90 at most and never lowers it: 50 with 6 points gives 56, 80
        // with 24 gives 90, and 93 stays 93.
        p[s.key] = std::max(base, std::min<std::int64_t>(90, base + points));
    }
    return p;
}

} // namespace velkora
