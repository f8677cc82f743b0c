/*
 * Rebuilds the league table once per completed round from a trimmed copy of the career, and
 * collects the user's place in each table.
 */
#include "ravu/career_math.h"

#include "ravu/json_rules.h"
#include "ravu/progression.h"

namespace velkora {

json CareerMath::round_ranks(const json& c, const std::string& name, const json* catalogue) {
    json ranks = json::array();
    const int pr = Progression::per_round(c);
    for (int i = 0; i < 5; ++i) {
        const int needed = (i + 1) * pr;
        // Stops at the first round that is not fully played: with 3 matches per round and 7
        // results, 3 and 6 pass, 9 stops, so two ranks come back.
        if (Progression::results_of(c) < needed) break;
        json copy = c;
        json results = json::array();
        for (int k = 0; k < needed; ++k)
            results.push_back(c["results"][static_cast<std::size_t>(k)]);
        copy["results"] = results;
        json ai = json::array();
        // An AI result without a readable round counts as 99 and stays out of the table.
        if (jr::at(c, "ai_results").is_array())
            for (const auto& r : c["ai_results"])
                if (jr::int_part(jr::at(r, "round"), 99) <= i) ai.push_back(r);
        copy["ai_results"] = ai;
        const json table = Progression::standings(copy, name, catalogue);
        for (std::size_t k = 0; k < table.size(); ++k)
            if (jr::is_true(jr::at(table[k], "user"))) ranks.push_back(static_cast<int>(k) + 1);
    }
    return ranks;
}

} // namespace velkora
