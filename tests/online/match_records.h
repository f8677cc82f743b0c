#pragma once
// Records taken from real seeded matches, and a state frame built from a simulation the way
// the room streams it, for mirroring, connection and command tests.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data.h"

namespace velkora {
class Simulation;
}

namespace velkora::test {

using json = nlohmann::json;

MatchData test_data();

struct MatchSample {
    std::vector<json> players; // without stats
    std::vector<json> events;
    std::vector<json> balls;
};

// Plays a network match with seeded plans on both sides for `steps` steps, sampling records.
MatchSample sample_match(const MatchData& data, int layout, std::int64_t seed, int steps);

// Sets up a network match and leaves it in prep with plans installed.
void setup_match(Simulation& sim, const MatchData& data, int layout, std::int64_t seed);
// Steps until the phase is `phase` (or `max_steps` steps went by).
bool step_until(Simulation& sim, const char* phase, int max_steps = 60 * 400);

// The state frame for team 0 or 1 (in its perspective).
json test_frame(const Simulation& sim, std::int64_t seq, int team);

// Equal up to 1e-9 on numbers (whole and real alike).
bool near_equal(const json& a, const json& b, std::string* where = nullptr);

} // namespace velkora::test
