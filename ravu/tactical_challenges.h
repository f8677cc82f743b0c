#pragma once
// Tactical challenges: points won with five players in, or with two eliminations from the snake or
// the dorito side, counted per team slot, with milestones that pay credits once.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;
class Ravu;

class TacticalChallenges {
public:
    struct Family {
        const char* key;
        const char* name;
    };
    static const std::array<Family, 3> FAMILIES;
    static constexpr std::size_t SEEN_MAX = 128;
    static const std::array<int, 4>& targets(const std::string& family, std::size_t& count);
    static int reward_of(int milestone);

    static json blank();
    static bool valid(const json& value);
    static json clean(const json& value);
    // Counts the match's new points for `team` into the active slot's progress and pays milestones
    // into the club's credits; saves nothing. Returns a ChallengeSettlement.
    static json apply(Ravu& club, const std::string& match_id, const json& history, int team = 0);
};

} // namespace velkora
