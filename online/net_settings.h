#pragma once
// Build settings of the online services: the game API origin and what derives from it.
#include <string>

namespace velkora {

class NetSettings {
public:
    // Scheme and host of the game's web service, without a trailing slash.
    static std::string game_api_origin();
    // "wss://" and the host of the game API origin.
    static std::string socket_origin();
    // The host of the game API origin followed by "/game/", without scheme.
    static std::string game_site();
    // The origin set by the build.
    static std::string build_origin();
    // Tests and the --api-origin switch point the origin elsewhere; "" restores the build's value.
    static void set_game_api_origin(const std::string& origin);
    // The origin form of `text` (scheme, host and port only, no trailing slash), or "" when it is
    // not an https origin or an http origin of 127.0.0.1 or ::1.
    static std::string checked_origin(const std::string& text);
};

} // namespace velkora
