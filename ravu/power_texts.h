#pragma once
// French texts of a player's once-per-match power, and the built-in "Double impact" power, as the
// club writes them into its effective players.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class PowerTexts {
public:
    static std::string description(const nlohmann::json& stats, bool brief = false);
    static nlohmann::json double_definition();
};

} // namespace velkora
