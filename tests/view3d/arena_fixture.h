/*
 * Builds arena input in memory, without MatchData::load_all(): obstacle() makes one module, and
 * match_data() wraps an array of them as the only layout, at index 0, beside the few rules.
 */
#pragma once
// Small layouts and match data for the arena tests.
#include <string>
#include <vector>

#include "engine/data.h"

namespace velkora::test {

inline json obstacle(const std::string& type, double x, double y, double w, double d, double h,
                     double angle = 0) {
    // Coordinates are truncated: a box at (18, 22.5) gets "box18-22", so near neighbours of one
    // type can share an id.
    return {{"id", type + std::to_string(int(x)) + "-" + std::to_string(int(y))},
            {"type", type},
            {"x", x},
            {"y", y},
            {"w", w},
            {"d", d},
            {"h", h},
            {"angle", angle}};
}

inline MatchData match_data(const json& modules) {
    MatchData data;
    // The build tests expect this 900 as the size of the ball multimesh.
    data.rules = {{"tir", {{"limite_billes", 900}}},
                  {"visuel",
                   {{"couleur_allies", "21b9ab"},
                    {"couleur_adversaires", "e35469"},
                    {"max_particules", 600},
                    {"max_impacts", 240}}}};
    data.layouts = json::array({{{"id", "t"},
                                 {"nom", "Test"},
                                 {"description", ""},
                                 {"modules", modules},
                                 {"plans", json::array()}}});
    return data;
}

} // namespace velkora::test
