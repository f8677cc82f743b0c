/*
 * Decides which layout each of the five rounds of a league season is played on. A candidate list
 * is built from the shell's layouts and preferred order, and the plan walks it with an offset that
 * depends on the season, honouring ids stored in the career. Titles and the final choice both go
 * through the same plan, so they agree as long as the career and the lists do not change. Choosing
 * stores the id in the career, commits, and then selects the layout in the shell.
 */
#include "ravu/league_layouts.h"

#include <algorithm>
#include <vector>

#include "ravu/json_rules.h"
#include "ravu/ravu.h"
#include "ravu/shell_services.h"

namespace velkora {

json LeagueLayouts::candidates(const json& layouts, const json& order) {
    std::vector<std::string> ids, all;
    // Drops empty ids and repeats, keeping the position of the first occurrence.
    auto push = [&](std::vector<std::string>& v, const std::string& id) {
        if (!id.empty() && std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
    };
    std::vector<std::string> known;
    if (layouts.is_array())
        for (const auto& l : layouts)
            known.push_back(jr::text(jr::at(l, "id")));
    // The preferred order comes first, limited to layouts that exist; official layouts not yet
    // listed follow. Only when both give nothing do all known layouts become candidates.
    if (order.is_array())
        for (const auto& id : order)
            if (id.is_string() && std::find(known.begin(), known.end(), id.get<std::string>()) != known.end())
                push(ids, id.get<std::string>());
    if (layouts.is_array())
        for (const auto& l : layouts)
            if (jr::is_true(jr::at(l, "official"))) push(ids, jr::text(jr::at(l, "id")));
    if (ids.empty())
        for (const auto& id : known)
            push(ids, id);
    return ids;
}

std::string LeagueLayouts::plan(const json& career, const json& cands, int index) {
    const int count = cands.is_array() ? static_cast<int>(cands.size()) : 0;
    if (count == 0) return "";
    // Also bounds the loop below, which must run at least once for an id to be set.
    index = std::clamp(index, 0, 4);
    const int results = Progression::results_of(career);
    // Index of the latest round with at least one result: with 3 matches per round, 7 results give
    // (7 - 1) / 3 = 2, even though round 2 is unfinished. Without results it is -1, so no round
    // counts as played.
    const int last_played = results > 0 ? (results - 1) / Progression::per_round(career) : -1;
    // Moves the start on by five places per season: with 7 candidates, season 2 starts at 5 and
    // season 3 at 10 % 7 = 3. The wide type keeps the product from overflowing.
    const int offset =
        static_cast<int>(((static_cast<long long>(Progression::season_of(career)) - 1) * 5) % count);
    const json& stored = jr::at(career, "round_layouts");
    std::vector<std::string> taken;
    std::string id;
    auto is_candidate = [&](const std::string& v) {
        for (const auto& c : cands)
            if (c == v) return true;
        return false;
    };
    auto is_taken = [&](const std::string& v) {
        return std::find(taken.begin(), taken.end(), v) != taken.end();
    };
    // Replays from round 0 up to the requested one, because each pick depends on the layouts taken
    // before it.
    for (int r = 0; r <= index; ++r) {
        const std::string kept = jr::text(jr::at(stored, std::to_string(r)));
        // A stored id must still be a candidate. A repeat of an earlier round is accepted only for
        // a round already begun, so its layout does not change midway.
        if (!kept.empty() && is_candidate(kept) && (!is_taken(kept) || r <= last_played)) {
            id = kept;
        } else {
            id.clear();
            for (int k = 0; k < count && id.empty(); ++k) {
                // With offset 5, round 1 and 7 candidates the search starts at index 6, then wraps
                // to 0.
                const std::string c = cands[static_cast<std::size_t>((offset + r + k) % count)];
                if (!is_taken(c)) id = c;
            }
            // Reached when every candidate is taken, as with three layouts for five rounds; a
            // repeat is then allowed.
            if (id.empty()) id = cands[static_cast<std::size_t>((offset + r) % count)];
        }
        taken.push_back(id);
    }
    return id;
}

std::string LeagueLayouts::planned(ShellServices& shell, int index) {
    const Ravu& club = shell.club();
    return plan(jr::at(club.state, "career"), candidates(shell.layouts(), shell.league_layout_order()),
                index);
}

std::string LeagueLayouts::title(ShellServices& shell, int index) {
    const std::string id = planned(shell, index);
    const json& layouts = shell.layouts();
    if (!id.empty() && layouts.is_array())
        for (const auto& l : layouts)
            if (jr::text(jr::at(l, "id")) == id) return jr::text(jr::at(l, "nom"));
    return "Terrain à venir";
}

bool LeagueLayouts::choose(ShellServices& shell) {
    Ravu& club = shell.club();
    const json& career = jr::at(club.state, "career");
    // Integer division gives the round in progress: 7 results at 3 per round give 2. A finished
    // season would give 5 and is held at 4, the last round.
    const int index = std::min(4, Progression::results_of(career) / Progression::per_round(career));
    const std::string id = planned(shell, index);
    // The id is checked before it is stored, so a round never keeps a layout that does not exist.
    int found = -1;
    const json& layouts = shell.layouts();
    if (!id.empty() && layouts.is_array())
        for (std::size_t i = 0; i < layouts.size() && found < 0; ++i)
            if (jr::text(jr::at(layouts[i], "id")) == id) found = static_cast<int>(i);
    if (found < 0) return false;
    // Taken before `round_layouts` may be created, so commit receives the untouched state.
    const json previous = club.state;
    json& c = club.state["career"];
    if (!c["round_layouts"].is_object()) c["round_layouts"] = json::object();
    c["round_layouts"][std::to_string(index)] = id;
    if (!club.commit(previous)) {
        shell.toast(club.error);
        return false;
    }
    // Selected only once the commit has succeeded, so the shell does not switch to a layout the
    // career failed to keep.
    shell.select_layout(found);
    return true;
}

} // namespace velkora
