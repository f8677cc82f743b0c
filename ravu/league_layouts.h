#pragma once
// The layout of each career round: planned from the configured order, then the official layouts,
// never twice in a season while enough layouts exist, and fixed when the round's match starts.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class ShellServices;

class LeagueLayouts {
public:
    static std::string planned(ShellServices& shell, int index);
    static std::string title(ShellServices& shell, int index);
    static bool choose(ShellServices& shell);
    // The candidate ids without repeats (configured order, official layouts, else every layout).
    static nlohmann::json candidates(const nlohmann::json& layouts, const nlohmann::json& order);
    // The planning itself, over a career record and candidate ids.
    static std::string plan(const nlohmann::json& career, const nlohmann::json& candidates, int index);
};

} // namespace velkora
