#pragma once
// The user's rank after each completed round of a season.
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class CareerMath {
public:
    static json round_ranks(const json& c, const std::string& name, const json* catalogue = nullptr);
};

} // namespace velkora
