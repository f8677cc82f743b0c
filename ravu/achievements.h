#pragma once
// XP, levels and the once-only record of a finished season with its bonus and trophy.
#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;
class Ravu;

class Achievements {
public:
    static constexpr int WIN_XP = 50;
    static constexpr int DRAW_XP = 30;
    static constexpr int LOSS_XP = 20;

    static long long threshold(long long level);
    static long long level(long long xp);
    static json level_progress(long long xp); // {level, current, next}
    // Records the active slot's finished season once (changes the state in memory only) and returns
    // its SeasonRecord; the existing record when already recorded; an empty map when not finished.
    static json finish(Ravu& club);
};

} // namespace velkora
