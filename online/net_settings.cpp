#include "online/net_settings.h"

#ifndef VELKORA_GAME_API_ORIGIN
#define VELKORA_GAME_API_ORIGIN "https://vorizovizur.com"
#endif

namespace velkora {

namespace {
std::string& origin_override() {
    static std::string o;
    return o;
}

std::string host_of(const std::string& origin) {
    const auto scheme = origin.find("://");
    std::string rest = scheme == std::string::npos ? origin : origin.substr(scheme + 3);
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    return rest;
}
} // namespace

std::string NetSettings::game_api_origin() {
    return origin_override().empty() ? std::string(VELKORA_GAME_API_ORIGIN) : origin_override();
}

std::string NetSettings::socket_origin() {
    return "wss://" + host_of(game_api_origin());
}

std::string NetSettings::game_site() {
    return host_of(game_api_origin()) + "/game/";
}

void NetSettings::set_game_api_origin(const std::string& origin) {
    origin_override() = origin;
}

} // namespace velkora
