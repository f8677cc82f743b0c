#pragma once
// The linked-club guard: once a minute, while a team slot is linked to an online club and the user
// is signed in, it reads the account's club catalogue, refreshes the linked players of every slot,
// suspends those no longer shared, follows name and photo changes, and downloads the players'
// photos into the photo table with a per-account disk cache.
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

class Online;
class Ravu;
struct HttpResponse;

class GameCatalogGuard : public QObject {
public:
    using json = nlohmann::json;
    static constexpr const char* PREFIX = "/ravu/photo/";
    static constexpr int TIMEOUT_MS = 10000;

    explicit GameCatalogGuard(QObject* parent = nullptr);

    // Binds the API client and the club (whose file folder holds the disk cache) and resets the
    // display. `portraits` redraws the cards and the running match's players (the shell's hook).
    void setup(Online* client, Ravu* club, std::function<void()> portraits = {});
    // The per-frame callback (frame time in seconds).
    void poll(double dt);
    void reset_display(bool force = false);
    void apply_catalog(const json& answer);
    void refresh_portraits();

    double elapsed = 60;
    bool busy = false;
    int photo_generation = 0;
    std::set<std::string> photo_pending;
    std::map<std::string, std::string> photo_digests;
    std::map<std::string, std::string> photo_etags;
    std::string display_token, display_account;
    json display_source = json::object();
    // Re-poll delay of an active club the service reports as unavailable: 5, 10, 20, 40, then 60 s.
    double unavailable_delay = 5;
    // Per photo path: the next retry delay (2 doubling to 30 s) and the time left before it runs.
    struct Retry {
        double delay = 2;
        double left = -1; // < 0: none scheduled
    };
    std::map<std::string, Retry> retries;
    int photo_active = 0;
    // Photo downloads started (a test counts them).
    int photo_requests = 0;
    int photo_decodes = 0;

private:
    struct Job {
        std::string path, token, key;
        json source;
        int generation = 0;
    };
    void clear_display();
    bool current(const Job& job) const;
    bool linked_any() const;
    json active_source() const;
    std::string token() const;
    std::string account() const;
    std::string base() const;
    void suspend_players(const std::vector<std::string>& ids, bool persist);
    void remove_photo(const std::string& path);
    void fetch_photo(const std::string& path);
    void start_downloads();
    void download(const Job& job);
    void finish(const Job& job, const HttpResponse& response);
    void retry(const Job& job);
    // 1 installed, 0 refused, -1 the body does not decode.
    int install(const Job& job, const QByteArray& body);

    QPointer<Online> client_;
    Ravu* club_ = nullptr;
    std::function<void()> portraits_;
    std::deque<Job> jobs_;
};

} // namespace velkora
