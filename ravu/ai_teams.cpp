/*
 * Builds computer-run squads from the player catalogue without any randomness, so the same inputs
 * give the same teams. Eligible players are sorted from weakest to strongest, and each team picks,
 * role by role, the player nearest a target position in that order. Squads are compared by an
 * order-free signature so that no two teams field the same five. Teams carry only player ids,
 * which are later checked for shape or turned back into player objects through the same pool.
 */
#include "ravu/ai_teams.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "ravu/json_rules.h"

namespace velkora {

// Roles are filled in this order, and a squad's ids are stored in it too.
const std::array<const char*, 5> AiTeams::SLOTS = {"middle", "back", "back", "middle", "front"};
// Target place of each team within a role's strength order, 0 being the weakest and 1 the
// strongest. A sixth team starts again at the first value.
const std::array<double, 5> AiTeams::TARGETS = {0.12, 0.32, 0.7, 0.92, 0.8};

namespace {

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

std::string id_of(const json& p) {
    return jr::text(jr::at(p, "id"));
}

} // namespace

// A weighted mean of eight attributes, where a missing one counts as 50. The base weights add up
// to 1, and a position's extra weights raise the total to 1.09, so the sum is divided by the real
// total. A player with 50 everywhere scores 50 in any position, or 54 with a non-empty `special`
// object.
double AiTeams::strength(const json& player) {
    struct W {
        const char* key;
        double weight;
    };
    W w[] = {{"precision", 0.2}, {"vitesse", 0.15}, {"coordination", 0.14}, {"sang_froid", 0.14},
             {"vision", 0.11},   {"esquive", 0.1},  {"poteyage", 0.08},     {"communication", 0.08}};
    const std::string poste = lower(jr::text(jr::at(player, "poste")));
    // The indexes below refer to rows of `w`, so reordering that table would boost other
    // attributes. The two position tests are independent, and a text matching both gets both
    // boosts.
    if (contains(poste, "snake") || contains(poste, "avant")) {
        w[1].weight += 0.06;
        w[5].weight += 0.03;
    }
    if (contains(poste, "fond")) {
        w[0].weight += 0.06;
        w[7].weight += 0.03;
    }
    double sum = 0, weights = 0;
    for (const auto& e : w) {
        sum += jr::number(jr::at(player, e.key), 50.0) * e.weight;
        weights += e.weight;
    }
    double s = sum / weights;
    const auto& special = jr::at(player, "special");
    if (special.is_object() && !special.empty()) s += 4.0;
    return s;
}

std::string AiTeams::role(const json& player) {
    const std::string poste = lower(jr::text(jr::at(player, "poste")));
    // Tested first, so a position text with both a back and a front word counts as back. Empty or
    // unknown text ends up as middle.
    if (contains(poste, "fond") || contains(poste, "back")) return "back";
    if (contains(poste, "snake") || contains(poste, "avant")) return "front";
    return "middle";
}

// Returns eligible players from weakest to strongest; `build` relies on that order when it turns
// positions into strength targets.
json AiTeams::pool(const json& catalogue, int league) {
    const auto& players = jr::at(catalogue, "players");
    std::vector<const json*> exact, below;
    if (players.is_array()) {
        for (const auto& p : players) {
            if (!p.is_object() || jr::is_true(jr::at(p, "retired")) ||
                jr::is_true(jr::at(p, "market_player")))
                continue;
            // Squads refer to players by id, so an entry without a text id could not be found
            // again.
            if (!jr::at(p, "id").is_string()) continue;
            const auto req = jr::int_part(jr::at(p, "league_required"), 0);
            // `below` also includes the exact matches, so falling back to it widens the choice and
            // loses nobody.
            if (req == league) exact.push_back(&p);
            if (req <= league) below.push_back(&p);
        }
    }
    // Fewer than five players cannot fill a squad: with four in the exact league, everyone
    // required at that league or lower is used instead.
    std::vector<const json*>& chosen = exact.size() < 5 ? below : exact;
    struct Entry {
        const json* p;
        double s;
        std::string id;
    };
    std::vector<Entry> entries;
    for (const json* p : chosen)
        entries.push_back({p, strength(*p), id_of(*p)});
    // Equal strengths (within a relative 1e-5) go by id. The tolerance makes the order
    // non-transitive, so an insertion sort keeps it well defined where std::sort would not.
    auto before = [](const Entry& a, const Entry& b) {
        const double scale = std::max(std::fabs(a.s), std::fabs(b.s));
        // At a strength of 60 the tolerance is 0.0006, so a smaller gap is settled by id.
        if (std::fabs(a.s - b.s) <= 1e-5 * scale) return a.id < b.id;
        return a.s < b.s;
    };
    for (std::size_t i = 1; i < entries.size(); ++i) {
        Entry e = entries[i];
        std::size_t j = i;
        while (j > 0 && before(e, entries[j - 1])) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = e;
    }
    json out = json::array();
    for (const auto& e : entries)
        out.push_back(*e.p);
    return out;
}

// Sorting first makes the result independent of order: squads {b, a} and {a, b} both give "a,b".
std::string AiTeams::signature(const json& ids) {
    std::vector<std::string> v;
    if (ids.is_array())
        for (const auto& id : ids)
            v.push_back(jr::text(id));
    std::sort(v.begin(), v.end());
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + v[i];
    return s;
}

// Checks shape and uniqueness only; whether the ids exist in a catalogue is not tested. Indexes
// must be distinct and between 0 and 7, so an `amount` above 8 can never pass.
bool AiTeams::valid(const json& teams, int amount) {
    if (!teams.is_array() || static_cast<int>(teams.size()) != amount) return false;
    std::set<std::int64_t> indexes;
    std::set<std::string> signatures;
    for (const auto& t : teams) {
        if (!t.is_object()) return false;
        const auto& name = jr::at(t, "name");
        if (!name.is_string() || name.get<std::string>().empty() || jr::length(name.get<std::string>()) > 48)
            return false;
        const auto& index = jr::at(t, "index");
        if (!jr::integral(index) || jr::int_part(index) < 0 || jr::int_part(index) > 7) return false;
        if (!indexes.insert(jr::int_part(index)).second) return false;
        const auto& tier = jr::at(t, "tier");
        if (!jr::integral(tier) || (jr::int_part(tier) != 0 && jr::int_part(tier) != 1)) return false;
        const auto& squad = jr::at(t, "squad");
        if (!squad.is_array() || squad.size() != 5) return false;
        std::set<std::string> ids;
        for (const auto& id : squad) {
            if (!id.is_string() || id.get<std::string>().empty() || jr::length(id.get<std::string>()) > 64)
                return false;
            if (!ids.insert(id.get<std::string>()).second) return false;
        }
        // Two teams may share players, but not all five.
        if (!signatures.insert(signature(squad)).second) return false;
    }
    return true;
}

// Rewrites `index` and `tier` as integers in a copy, adding them where absent. Entries that are
// not objects stay as they are, and anything but an array becomes an empty array.
json AiTeams::normalize(const json& teams) {
    json out = teams;
    if (!out.is_array()) return json::array();
    for (auto& t : out) {
        if (!t.is_object()) continue;
        t["index"] = jr::int_part(jr::at(t, "index"));
        t["tier"] = jr::int_part(jr::at(t, "tier"));
    }
    return out;
}

// Gives either all `amount` teams or an empty array, never a partial list. It is empty when there
// are fewer than five candidates, no names, or no way left to make a squad unique.
json AiTeams::build(const json& catalogue, int league, int season, const std::vector<std::string>& names,
                    int amount) {
    const json candidates = pool(catalogue, league);
    if (candidates.size() < 5 || names.empty()) return json::array();
    const std::size_t n = candidates.size();
    std::vector<std::string> roles(n), ids(n);
    std::vector<double> strengths(n);
    for (std::size_t i = 0; i < n; ++i) {
        roles[i] = role(candidates[i]);
        ids[i] = id_of(candidates[i]);
        strengths[i] = strength(candidates[i]);
    }
    json teams = json::array();
    std::set<std::string> used;
    for (int slot = 0; slot < amount; ++slot) {
        const double target = TARGETS[static_cast<std::size_t>(slot) % TARGETS.size()];
        std::vector<std::size_t> picked;
        // Captures `picked` by reference, so it sees each new pick and also serves the replacement
        // search below.
        auto taken = [&](std::size_t k) {
            return std::find(picked.begin(), picked.end(), k) != picked.end();
        };
        for (const char* wanted : SLOTS) {
            std::vector<std::size_t> options;
            for (std::size_t k = 0; k < n; ++k)
                if (roles[k] == wanted) options.push_back(k);
            // When nobody has the wanted role, the whole pool stands in for it, still in strength
            // order.
            if (options.empty())
                for (std::size_t k = 0; k < n; ++k)
                    options.push_back(k);
            // Spreads the options over 0 to 1; the minimum of 1 avoids dividing by zero when there
            // is a single option. With four options and target 0.32 the places are 0, 0.33, 0.67
            // and 1, so the second one is picked.
            const double span = std::max<double>(1.0, static_cast<double>(options.size()) - 1.0);
            std::size_t best = n;
            double best_d = 0;
            for (std::size_t i = 0; i < options.size(); ++i) {
                if (taken(options[i])) continue;
                const double d = std::fabs(static_cast<double>(i) / span - target);
                // `best == n` means nothing chosen yet. The strict comparison keeps the weaker
                // player when two are equally near.
                if (best == n || d < best_d) {
                    best = options[i];
                    best_d = d;
                }
            }
            // Reached when every option is already in the squad, for example one back for two back
            // slots. It takes the weakest free player of any role; one exists because at most four
            // are picked so far and `n` is at least five.
            if (best == n)
                for (std::size_t k = 0; k < n && best == n; ++k)
                    if (!taken(k)) best = k;
            picked.push_back(best);
        }
        auto sig_of = [&](const std::vector<std::size_t>& squad) {
            json list = json::array();
            for (auto k : squad)
                list.push_back(ids[k]);
            return signature(list);
        };
        // A repeated squad is made unique by changing one player. All five places are tried with
        // every free player of the same role, and the swap with the smallest strength gap that
        // gives an unused signature wins, the earliest on a tie.
        if (used.count(sig_of(picked))) {
            bool found = false;
            std::size_t best_place = 0, best_k = 0;
            double best_diff = 0;
            for (std::size_t place = 0; place < picked.size(); ++place) {
                for (std::size_t k = 0; k < n; ++k) {
                    // Compares with the role of the player in that place, which may differ from
                    // the slot's wanted role after a fallback.
                    if (taken(k) || roles[k] != roles[picked[place]]) continue;
                    auto trial = picked;
                    trial[place] = k;
                    if (used.count(sig_of(trial))) continue;
                    const double diff = std::fabs(strengths[k] - strengths[picked[place]]);
                    if (!found || diff < best_diff) {
                        found = true;
                        best_diff = diff;
                        best_place = place;
                        best_k = k;
                    }
                }
            }
            if (!found) return json::array();
            picked[best_place] = best_k;
        }
        used.insert(sig_of(picked));
        // Shifts the names by one each season: with eight names in season 3, the first team takes
        // name 2 and the seventh name 0. Names stay distinct while `amount` does not exceed their
        // number. The season must be at least 1, since the sum is cast to an unsigned type.
        const std::size_t index = static_cast<std::size_t>(slot + season - 1) % names.size();
        json squad = json::array();
        for (auto k : picked)
            squad.push_back(ids[k]);
        // Tier 0 goes to the first two teams, whose targets 0.12 and 0.32 are the lowest.
        teams.push_back({{"index", static_cast<int>(index)},
                         {"name", names[index]},
                         {"tier", slot < 2 ? 0 : 1},
                         {"squad", squad}});
    }
    return teams;
}

// Keeps the squad's order. An id no longer in the pool for this league is dropped, so the result
// can hold fewer than five players.
json AiTeams::resolve(const json& team, const json& catalogue, int league) {
    json out = json::array();
    const auto& squad = jr::at(team, "squad");
    if (!squad.is_array()) return out;
    const json candidates = pool(catalogue, league);
    for (const auto& id : squad) {
        for (const auto& p : candidates) {
            if (jr::at(p, "id") == id) {
                out.push_back(p);
                break;
            }
        }
    }
    return out;
}

std::string AiTeams::tier_name(int tier) {
    return tier == 0 ? "Équilibré" : "Relevé";
}

} // namespace velkora
