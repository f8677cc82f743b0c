#pragma once
// The test modes of the career screens ("league", "season-end", "trophies", "career-path",
// "season-page") and of the match modals ("pause", "help"), on a fixture club that never touches
// a file.
#include <nlohmann/json.hpp>

namespace velkora {

class Main;
class Ravu;

class CareerTestModes {
public:
    static void install(Main& game);
    // Results of a user who wins the first `wins` matches of each round 2–0 and loses the others 0–2.
    static nlohmann::json results(int count, int per_round, int wins);
    // The fixture: two finished seasons (a D4 title, then a D3 season) and a third season in D3
    // with six results. With `season_end_only`, a finished first season whose notice is pending.
    static void fixture(Ravu& club, bool season_end_only);
};

} // namespace velkora
