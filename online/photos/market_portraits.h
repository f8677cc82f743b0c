#pragma once
// Downloads the photos of the available market players into the photo table, without
// credentials, two at a time, and keeps them fresh every 60 s with their entity tags.
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Online;
struct HttpResponse;

class MarketPortraits : public QObject {
public:
    static constexpr const char* PREFIX = "/market/photo/";
    static constexpr int TIMEOUT_MS = 10000;

    explicit MarketPortraits(QObject* parent = nullptr);
    // `client` gives the endpoint and the HTTP client; `portraits` redraws the cards.
    void setup(Online* client, std::function<void()> portraits = {});
    // Retargets the downloads to the available market players of the list (records or a map).
    void refresh(const nlohmann::json& players);
    // The per-frame callback.
    void poll(double dt);

    std::set<std::string> allowed, pending;
    std::map<std::string, std::string> etags;
    int active = 0;
    int generation = 0;
    double elapsed = 0;
    // A failed path is asked again alone: 3 s, doubling to 60 s; its own success resets it.
    struct Retry {
        double delay = 3;
        double left = -1;
    };
    std::map<std::string, Retry> retries;

private:
    struct Job {
        std::string path;
        int generation = 0;
    };
    void queue(const std::string& path);
    void pump();
    void download(const Job& job);
    void finish(const Job& job, const HttpResponse& r);
    void failed(const std::string& path);

    QPointer<Online> client_;
    std::function<void()> portraits_;
    std::deque<Job> jobs_;
};

} // namespace velkora
