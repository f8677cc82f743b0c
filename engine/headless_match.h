#pragma once
// A seeded match played headless, both sides on plans drawn from the layout's start plans,
// for tests, benchmarks and a quick look at how a layout plays.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class MatchData;
class Simulation;

struct HeadlessResult {
    bool ok = false;
    int score0 = 0, score1 = 0;
    int winner = -1;
    int points = 0;
    long long steps = 0;
    double simulated_s = 0;
    std::string reason;
};

// A plan for `team` from the layout's start plan number `index` (team 0's coordinates).
nlohmann::json headless_plan(const nlohmann::json& layout, int index);

// Installs seeded plans for the coached sides of a prepared point.
void install_headless_plans(Simulation& sim);

// Orders of a coach for a coached side's last survivor (who waits for them), and for the whole
// side once a point drags past 45 s: fire at the nearest opponent, then run to an open spot that
// sees him.
void coach_survivors(Simulation& sim, std::array<double, 2>& next_order);

// Plays a whole match (set-up, plans, countdown, every point) and answers the result; at most
// max_steps steps. With `verbose`, prints one line per point and the final score.
HeadlessResult play_headless_match(const MatchData& data, int layout_index, int level, std::int64_t seed,
                                   int race_to = 4, bool verbose = false, long long max_steps = 2000000,
                                   bool network = false);

} // namespace velkora
