/*
 * Keeps one origin for the game's web service and derives the socket and site addresses from it on
 * each call. An override set at run time is read first and the build's macro is the fallback, so a
 * change takes effect on the next call.
 */
#include "online/net_settings.h"

#include <QUrl>

#include "platform/net/http_client.h"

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

std::string NetSettings::build_origin() {
    return VELKORA_GAME_API_ORIGIN;
}

std::string NetSettings::checked_origin(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t.back() == '/') t.pop_back();
    const QUrl url(QString::fromStdString(t), QUrl::StrictMode);
    if (!url.isValid() || !HttpClient::allowed_url(url)) return "";
    if (!url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()) return "";
    const std::string back = url.toString(QUrl::FullyEncoded).toStdString();
    // Only a text that is its own normal form is taken (no hidden spaces or escapes).
    return back == t ? back : "";
}

void NetSettings::set_game_api_origin(const std::string& origin) {
    origin_override() = origin;
}

} // namespace velkora
