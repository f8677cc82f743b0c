#pragma once
// The official layout catalogue, downloaded once per run and kept in "layouts-officiels.json".
#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class HttpClient;

class OfficialLayouts : public QObject {
public:
    using json = nlohmann::json;

    static constexpr const char* PATH = "/game-api/layouts";
    static constexpr const char* CACHE = "layouts-officiels.json";
    static constexpr int TIMEOUT_MS = 12000;
    static constexpr qint64 MAX_BYTES = 2000000;

    struct Host {
        std::filesystem::path folder; // the layout store's folder
        std::function<bool()> busy;   // a match exists or the layout workshop is open
        std::function<void()> reload; // the main object's layout reload
    };

    explicit OfficialLayouts(QObject* parent = nullptr);
    void setup(Host host, const std::string& origin);
    // A valid catalogue whose every layout also prepares into a sound layout.
    static bool acceptable(const json& catalog);

    int in_flight() const;
    bool answered = false;

private:
    void handle(int status, const QByteArray& body);

    Host host_;
    HttpClient* http_ = nullptr;
};

} // namespace velkora
