#pragma once
// The two checks of a downloaded configuration that the club's load uses on the cached
// "game-configuration.json": its validity and the merge of its catalogue with the packed one.
#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class RemoteCatalogue {
public:
    static constexpr const char* CACHE = "game-configuration.json";
    // The whole RemoteConfiguration value (catalogue, optional layouts and opponents).
    static bool valid(const json& value);
    // The remote catalogue completed from the packed one (the seed).
    static json catalogue_defaults(const json& remote, const json& seed);
};

} // namespace velkora
