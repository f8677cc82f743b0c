#pragma once
// Credits that the game API hands out, added to the club once each.
#include <cstdint>

#include <nlohmann/json.hpp>

namespace velkora {

class Ravu;

class CreditGrants {
public:
    // {ok, added}: the whole list is checked first; grants already in the club's receipts are
    // skipped, those at or below `known_revision` are recorded without credits.
    static nlohmann::json apply(Ravu& club, const nlohmann::json& grants, std::int64_t known_revision);
    static bool valid(const nlohmann::json& grants);
};

} // namespace velkora
