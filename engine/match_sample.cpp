/*
 * Plays seeded matches in fixed steps of 1/60 s and adds up their outcomes. play_sample derives
 * both squads from one roster, then takes each Simulation through setup, format, plans and
 * countdown in that order. After a point that does not end the match, it moves to the next one and
 * repeats plans and countdown. The share methods turn the totals into fractions.
 */
#include "engine/match_sample.h"

#include <algorithm>

#include "engine/data.h"
#include "engine/headless_match.h"
#include "engine/simulation.h"

namespace velkora {

namespace {
double share(int part, int other) {
    // Gives 0 when neither side has scored, which avoids dividing by zero; 3 against 1 gives 0.75.
    return part + other > 0 ? static_cast<double>(part) / (part + other) : 0.0;
}
} // namespace

double SampleFigures::point_share(int team) const {
    return share(point_wins[team], point_wins[1 - team]);
}
double SampleFigures::elimination_share(int team) const {
    return share(eliminations_made[team], eliminations_made[1 - team]);
}
double SampleFigures::match_share(int team) const {
    return share(match_wins[team], match_wins[1 - team]);
}

nlohmann::json boosted_squad(const nlohmann::json& squad, double boost) {
    nlohmann::json out = squad;
    static const char* const SKILLS[] = {"vitesse",    "esquive",  "billes",      "precision",
                                         "vision",     "sang_froid", "poteyage", "coordination"};
    if (!out.is_array()) return out;
    // Entries that are not objects and skills that are missing or not numeric stay as they are. A
    // skill of 95 with a boost of 10 ends at 100.
    for (auto& p : out)
        for (const char* k : SKILLS)
            if (p.is_object() && p.contains(k) && p[k].is_number())
                p[k] = std::clamp(p[k].get<double>() + boost, 0.0, 100.0);
    return out;
}

SampleFigures play_sample(const MatchData& source, const SampleSetup& s) {
    MatchData data = source;
    data.squad = boosted_squad(source.roster, s.boost0);
    data.enemy_squad = boosted_squad(source.roster, s.boost1);
    // The default of -1 skips this. Otherwise the whole difficulty entry is overwritten in the
    // local data, while the simulation still gets s.level.
    if (s.factors_of >= 0 && data.rules.contains("ia") && data.rules["ia"].contains("difficultes")) {
        nlohmann::json& levels = data.rules["ia"]["difficultes"];
        if (levels.is_array() && s.level < static_cast<int>(levels.size()) &&
            s.factors_of < static_cast<int>(levels.size()))
            levels[s.level] = levels[s.factors_of];
    }
    SampleFigures f;
    const int layouts = data.layouts.is_array() ? static_cast<int>(data.layouts.size()) : 0;
    for (int m = 0; m < s.matches && layouts > 0; ++m) {
        Simulation sim;
        // Layouts rotate and seeds count up: with 5 layouts and a first seed of 1000, m = 6 plays
        // layout 1 with seed 1006. A failed setup is skipped, so f.matches can end below
        // s.matches.
        if (!sim.setup(data, m % layouts, s.level, s.first_seed + m)) continue;
        sim.configure_format(s.race_to);
        install_headless_plans(sim);
        sim.start_countdown();
        bool eliminated = false;
        // Caps a match at about 33,333 simulated seconds; one that reaches the cap still counts as
        // played.
        for (long long n = 0; n < 2000000; ++n) {
            sim.step(1.0 / 60.0);
            ++f.steps;
            for (const SimEvent& e : sim.events)
                if (e.type == EventType::Elimination && !e.false_start) {
                    eliminated = true;
                    // Shooters 0 to 4 belong to team 0 and 5 to 9 to team 1, so 7 / 5 = 1. Without
                    // a shooter in that range the elimination still marks the point but is
                    // credited to nobody.
                    if (e.shooter >= 0 && e.shooter < 10) ++f.eliminations_made[e.shooter / 5];
                }
            sim.events.clear();
            if (sim.phase != "point_end" && sim.phase != "match_end") continue;
            ++f.points;
            f.points_with_elimination += eliminated ? 1 : 0;
            eliminated = false;
            const bool clock_end = sim.phase == "match_end" && sim.reason == "Fin du temps réglementaire";
            // When time runs out, the winner is counted for the match only, not for a point. The
            // test depends on the exact text of sim.reason.
            if (!clock_end && sim.winner >= 0) ++f.point_wins[sim.winner];
            if (sim.phase == "match_end") {
                f.clock_ends += clock_end ? 1 : 0;
                break;
            }
            sim.next_point();
            install_headless_plans(sim);
            sim.start_countdown();
        }
        ++f.matches;
        f.simulated_s += sim.total_time;
        if (sim.winner >= 0) ++f.match_wins[sim.winner];
    }
    return f;
}

} // namespace velkora
