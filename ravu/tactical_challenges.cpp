/*
 * Turns a match's point history into challenge counts, claimed milestones and credits. Progress
 * lives in the club state under "challenges": a count per family, claims written like "snake:10",
 * and the highest point number seen per match. apply counts only points above that number, so
 * handing in a longer history of the same match pays just for the new points. valid and clean
 * check stored progress, and they read claims through the same parser as the payment loop, so a
 * claim names the same milestone in both places.
 */
#include "ravu/tactical_challenges.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/point_report.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

// The order matters: apply pairs these entries by index with its reached array, so intact, snake
// and dorito must keep places 0, 1 and 2.
const std::array<TacticalChallenges::Family, 3> TacticalChallenges::FAMILIES = {
    {{"intact", "CINQ DEBOUT"}, {"snake", "DOUBLE SNAKE"}, {"dorito", "DOUBLE DORITO"}}};

// The array always has four entries, so count tells how many are real: intact has three targets
// and its last 0 is padding that must not be read as a milestone.
const std::array<int, 4>& TacticalChallenges::targets(const std::string& family, std::size_t& count) {
    static const std::array<int, 4> intact = {10, 100, 1000, 0};
    static const std::array<int, 4> others = {1, 10, 100, 1000};
    count = family == "intact" ? 3 : 4;
    return family == "intact" ? intact : others;
}

// Credits for one milestone; a number outside the four steps pays nothing. A full snake ladder is
// worth 2 + 10 + 40 + 150 = 202, the intact one 200 because it starts at 10.
int TacticalChallenges::reward_of(int milestone) {
    switch (milestone) {
    case 1:
        return 2;
    case 10:
        return 10;
    case 100:
        return 40;
    case 1000:
        return 150;
    default:
        return 0;
    }
}

json TacticalChallenges::blank() {
    return {{"counts", {{"intact", 0}, {"snake", 0}, {"dorito", 0}}},
            {"claimed", json::array()},
            {"seen", json::object()}};
}

namespace {

bool whole_between(const json& v, double lo, double hi) {
    // The integral test stays first, because get<double> throws on a value such as a text or a
    // list.
    return jr::integral(v) && v.get<double>() >= lo && v.get<double>() <= hi;
}

bool family_known(const std::string& f) {
    return f == "intact" || f == "snake" || f == "dorito";
}

// The milestone a claim's number names, read as a whole number ("010" is 10); 0 when it names none.
int milestone_of(const std::string& family, const std::string& text) {
    if (text.empty()) return 0;
    long long m = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        // The cap keeps a long run of digits from overflowing. 1000000 is no target, so a capped
        // number names no milestone.
        m = std::min<long long>(m * 10 + (c - '0'), 1000000);
    }
    std::size_t n = 0;
    const auto& t = TacticalChallenges::targets(family, n);
    for (std::size_t i = 0; i < n; ++i)
        if (t[i] == m) return t[i];
    return 0;
}

// The family and milestone of a claimed key in any spelling the check lets through; false otherwise.
bool parse_claim(const json& k, std::string& family, int& milestone) {
    if (!k.is_string()) return false;
    const std::string& s = k.get_ref<const std::string&>();
    const auto colon = s.find(':');
    if (colon == std::string::npos) return false;
    family = s.substr(0, colon);
    if (!family_known(family)) return false;
    milestone = milestone_of(family, s.substr(colon + 1));
    return milestone != 0;
}

bool claimed(const json& list, const std::string& family, int milestone) {
    std::string f;
    int m = 0;
    for (const auto& k : list)
        if (parse_claim(k, f, m) && f == family && m == milestone) return true;
    return false;
}

// Seen match ids past the cap go oldest first: entries read from the file (whose order of first
// counting is lost, so in key order) before those counted since, never the match just counted.
void trim_seen(json& seen, std::vector<std::string>& order, const std::string& current) {
    // The current match is added before trimming, so a full map holds 129 entries here and loses
    // one.
    while (seen.size() > TacticalChallenges::SEEN_MAX) {
        std::string victim;
        for (auto it = seen.begin(); it != seen.end() && victim.empty(); ++it)
            if (it.key() != current && std::find(order.begin(), order.end(), it.key()) == order.end())
                victim = it.key();
        for (auto it = order.begin(); it != order.end() && victim.empty(); ++it)
            if (*it != current && seen.contains(*it)) victim = *it;
        if (victim.empty()) return;
        seen.erase(victim);
    }
    // The order list outlives slot switches; forget what no longer names a seen match.
    if (order.size() > 4 * TacticalChallenges::SEEN_MAX) {
        std::vector<std::string> kept;
        for (const auto& id : order)
            if (seen.contains(id)) kept.push_back(id);
        order.swap(kept);
    }
}

} // namespace

bool TacticalChallenges::valid(const json& value) {
    if (!value.is_object()) return false;
    const auto &counts = jr::at(value, "counts"), &claimed = jr::at(value, "claimed"),
               &seen = jr::at(value, "seen");
    if (!counts.is_object() || !claimed.is_array() || !seen.is_object()) return false;
    // Eleven is the sum of the ladders: three intact targets and four each for snake and dorito.
    if (seen.size() > 128 || claimed.size() > 11) return false;
    for (const auto& f : FAMILIES)
        if (!whole_between(jr::at(counts, f.key), 0, 1000000)) return false;
    for (const auto& k : claimed) {
        if (!k.is_string()) return false;
        std::string family;
        int milestone = 0;
        if (!parse_claim(k, family, milestone)) return false;
    }
    for (auto it = seen.begin(); it != seen.end(); ++it) {
        if (it.key().empty() || jr::length(it.key()) > 64) return false;
        if (!whole_between(it.value(), 1, 10000)) return false;
    }
    return true;
}

json TacticalChallenges::clean(const json& value) {
    // Progress that fails one check is replaced as a whole, not repaired in part.
    if (!valid(value)) return blank();
    json out = value;
    for (const auto& f : FAMILIES)
        out["counts"][f.key] = jr::int_part(value["counts"][f.key]);
    for (auto it = out["seen"].begin(); it != out["seen"].end(); ++it)
        it.value() = jr::int_part(it.value());
    // Claims in the plain spelling, each once: "snake:010" or a repeated claim would otherwise pay
    // again or push the list past its eleven entries.
    json claims = json::array();
    for (const auto& f : FAMILIES) {
        std::size_t n = 0;
        const auto& t = targets(f.key, n);
        for (std::size_t i = 0; i < n; ++i)
            if (claimed(value["claimed"], f.key, t[i]))
                claims.push_back(std::string(f.key) + ":" + std::to_string(t[i]));
    }
    out["claimed"] = claims;
    return out;
}

json TacticalChallenges::apply(Ravu& club, const std::string& match_id, const json& history, int team) {
    json settlement = {{"credits", 0}, {"unlocked", json::array()}, {"changed", false}};
    // These refusals come before the club state is touched, so a refused call changes nothing and
    // reports changed as false.
    if (match_id.empty() || jr::length(match_id) > 64 || (team != 0 && team != 1) ||
        !PointReport::valid(history))
        return settlement;
    json& progress = club.state["challenges"];
    if (!valid(progress)) progress = blank();
    // Read once, before the loop raises the stored number. With 3 stored and points 1 to 5 in the
    // history, only 4 and 5 are counted.
    const std::int64_t previous = jr::int_part(jr::at(progress["seen"], match_id), 0);
    if (std::find(club.seen_order.begin(), club.seen_order.end(), match_id) == club.seen_order.end())
        club.seen_order.push_back(match_id);
    std::int64_t credits = 0;
    for (const auto& p : history) {
        const std::int64_t number = jr::int_part(p["number"]);
        if (number <= previous) continue;
        auto& seen = progress["seen"][match_id];
        seen = std::max<std::int64_t>(jr::int_part(seen, 0), number);
        settlement["changed"] = true;
        // An ineligible point is already marked as seen above, so it adds to no count, now or in a
        // later call.
        if (!jr::is_true(p["eligible"])) continue;
        std::int64_t snake = 0, dorito = 0;
        for (const auto& r : p["players"]) {
            if (jr::int_part(r["team"]) != team) continue;
            snake += jr::int_part(r["snake_hits"]);
            dorito += jr::int_part(r["dorito_hits"]);
        }
        // Same order as FAMILIES. Hits are summed over the team's players, so two players with one
        // snake hit each reach 2; only intact also needs the point won.
        const bool reached[3] = {jr::int_part(p["winner"]) == team && jr::int_part(p["alive"][team]) == 5,
                                 snake >= 2, dorito >= 2};
        for (std::size_t f = 0; f < FAMILIES.size(); ++f) {
            if (!reached[f]) continue;
            const std::string key = FAMILIES[f].key;
            auto& count = progress["counts"][key];
            // The cap matches the upper bound in valid, so a very high count does not make the
            // stored progress invalid.
            count = std::min<std::int64_t>(1000000, jr::int_part(count) + 1);
            std::size_t n = 0;
            const auto& t = targets(key, n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::string claim = key + ":" + std::to_string(t[i]);
                // The whole ladder is tested, not just the newest step: a snake count going from 9
                // to 10 pays 10 credits, and 2 more if "snake:1" is still unclaimed.
                if (jr::int_part(count) < t[i] || claimed(progress["claimed"], key, t[i])) continue;
                progress["claimed"].push_back(claim);
                credits += reward_of(t[i]);
                settlement["unlocked"].push_back(std::string(FAMILIES[f].name) + " · " +
                                                 std::to_string(t[i]));
            }
        }
    }
    trim_seen(progress["seen"], club.seen_order, match_id);
    club.state["credits"] = jr::int_part(jr::at(club.state, "credits"), 0) + credits;
    settlement["credits"] = credits;
    return settlement;
}

} // namespace velkora
