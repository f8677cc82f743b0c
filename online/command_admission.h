#pragma once
// The room's gate for one coach's commands: a sequence floor and a token bucket.
#include <cstdint>

#include <nlohmann/json.hpp>

namespace velkora {

class CommandAdmission {
public:
    static constexpr double TOKENS = 60.0;
    static constexpr double REFILL_PER_S = 30.0;

    std::int64_t floor = -1;
    double tokens = TOKENS;

    // A whole-number `seq` above the floor and one token: the floor takes it and a token goes.
    bool admit(const nlohmann::json& seq);
    void refill(double dt);
};

} // namespace velkora
