#pragma once
// The remote configuration: the makers' player and cosmetic catalogue, the league's field order
// and the opponents' names, downloaded once per run and kept in "game-configuration.json" for
// offline starts.
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class HttpClient;
class Ravu;

class GameConfiguration : public QObject {
public:
    using json = nlohmann::json;

    static constexpr const char* PATH = "/game-api/configuration";
    static constexpr int TIMEOUT_MS = 12000;
    static constexpr qint64 MAX_BYTES = 500000;

    struct Host {
        Ravu* club = nullptr;
        json* league_layout_order = nullptr;
        std::function<bool()> busy; // a match exists or the layout workshop is open
        std::function<void(const json& players)> refresh_portraits;
        std::function<void()> club_changed; // rebuild the club screen when it is open
    };

    explicit GameConfiguration(QObject* parent = nullptr);

    // Applies a valid cache, then sends the one request of the run to `origin`.
    void setup(Host host, const std::string& origin);
    // The remote value's own rule and the packed catalogue's check of the merged catalogue.
    static bool acceptable(const json& configuration, const json& seed);
    // Puts a configuration into force; false (nothing changed) when it is not acceptable.
    bool apply(const json& configuration);
    std::filesystem::path cache_path() const;

    int in_flight() const;
    bool answered = false; // the request came back (whatever it held)

private:
    void handle(int status, const QByteArray& body);

    Host host_;
    HttpClient* http_ = nullptr;
    json seed_;
};

} // namespace velkora
