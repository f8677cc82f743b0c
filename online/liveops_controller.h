#pragma once
// The live-ops controller (`liveops` of the main object): the daily state of the signed-in account,
// the daily gift claim, the queue of match reports ("daily-pending.json") and the weekly colour.
// Every operation that earns something is a transaction bound to the cloud save: the save is
// uploaded first, the request carries its revision, and the save the server returns (credits
// already added) is installed. Credits are never added here.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Online;
class Ravu;
class Simulation;

class LiveopsController : public QObject {
public:
    using json = nlohmann::json;
    using Result = std::function<void(const json& result)>;
    using Callback = std::function<void()>;

    static constexpr const char* QUEUE_FILE = "daily-pending.json";
    static constexpr double CHECK_S = 30.0;
    static constexpr std::size_t QUEUE_CAP = 100;
    static constexpr int TRANSACTION_LIMIT_MS = 90000;
    static constexpr const char* CLAIM = "/account/daily/claim";
    static constexpr const char* REPORT = "/account/daily/report";
    static constexpr const char* COLOR = "/account/daily/color";

    static constexpr const char* BUSY = "Récupération déjà en cours.";
    static constexpr const char* SIGNED_OUT = "Connecte ton compte Velkora pour récupérer tes cadeaux.";
    static constexpr const char* KEPT =
        "Cadeau conservé sur ton compte. La synchronisation reprendra automatiquement.";
    static constexpr const char* CHANGED =
        "Le compte a changé pendant la récupération. Reconnecte-toi pour vérifier ton solde.";
    static constexpr const char* ALREADY =
        "Tes crédits du jour ont déjà été récupérés. Reviens demain pour ton prochain cadeau.";
    static constexpr const char* EARNED_TOAST = "+%d crédits · cadeaux et défis";
    static constexpr const char* COLOR_ADDED = "Couleur ajoutée à ton inventaire.";

    // What the controller needs of the program around it; every member may be empty.
    struct Host {
        std::function<bool()> match_exists;
        // A modal, the club screen or the online screen is open.
        std::function<bool()> screen_open;
        std::function<bool()> network_match;
        std::function<bool()> counted; // the counted-paintball setting
        // True when `sim` is still the running match's simulation (compared by address).
        std::function<bool(const Simulation* sim)> current;
        std::function<void(bool on)> blocker;
        std::function<void(const std::string&)> toast;
        std::function<void(std::int64_t added, std::int64_t balance)> earned;
        std::function<void(const std::string&)> message;
        std::function<void()> show; // the daily screen
    };
    Host host;

    explicit LiveopsController(QObject* parent = nullptr);

    // `folder` holds the queue file (the club's save folder).
    void setup(Online* client, Ravu* club, const std::filesystem::path& folder, bool enabled);
    // The periodic check (every 30 s, only when enabled).
    void tick(double dt);
    void refresh(Callback done = {});
    void transact(const std::string& path, const json& body, Result done = {});
    void claim_daily(Result done = {});
    void collect(const Simulation& sim, const json& career_context);
    void process_pending(Callback done = {});
    // The colour at `index` of the state's colours for the coupon `week`.
    void choose_color(const std::string& week, int index);
    void show();

    // The state when it belongs to the signed-in account, else null.
    json current_state() const;
    // True when the queue holds a report of that account.
    bool has_pending(const std::string& user) const;
    std::string signed_in() const;

    // Checks of what comes from the server and from the queue file.
    static bool valid_state(const json& state);
    static bool valid_report(const json& body);
    static json load_queue(const std::filesystem::path& file);
    bool save_queue() const;
    std::filesystem::path queue_path() const { return queue_; }

    json state = json::object();
    std::string account;
    json pending = json::array();
    bool enabled = false;
    bool busy = false;
    bool claiming = false;
    double elapsed = 0;
    int limit_ms = TRANSACTION_LIMIT_MS; // tests shorten it

private:
    struct Run;
    void attempt(const std::shared_ptr<Run>& run, int n);
    void settle(const std::shared_ptr<Run>& run, const json& answer);
    void finish(const std::shared_ptr<Run>& run, json result);
    void send_queue(std::vector<json> entries, std::size_t at, Callback done);

    QPointer<Online> client_;
    Ravu* club_ = nullptr;
    std::filesystem::path queue_;
    std::uint64_t serial_ = 0; // the running transaction's number
};

} // namespace velkora
