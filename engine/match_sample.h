#pragma once
// Seeded whole matches in which the coach gives no orders: team 0 follows the layout's start
// plans, the computer coaches team 1. Counts who wins points and matches and who eliminates
// whom, for tests and the balance figures.
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace velkora {

class MatchData;

struct SampleSetup {
    int matches = 12;
    int level = 1;
    int factors_of = -1; // the computer plays `level` with the reaction/spread/aggression of this level
    double boost0 = 0, boost1 = 0; // added to every skill attribute of the side's squad
    int race_to = 4;
    std::int64_t first_seed = 1000;
};

struct SampleFigures {
    int matches = 0, points = 0, points_with_elimination = 0, clock_ends = 0;
    std::array<int, 2> match_wins{}, point_wins{}, eliminations_made{};
    long long steps = 0;
    double simulated_s = 0;

    double point_share(int team) const;
    double elimination_share(int team) const;
    double match_share(int team) const;
};

// The squad with `boost` added to each skill attribute (kept within 0 to 100).
nlohmann::json boosted_squad(const nlohmann::json& squad, double boost);

// Plays the sample on the data's layouts in turn (both squads from its roster).
SampleFigures play_sample(const MatchData& data, const SampleSetup& setup);

} // namespace velkora
