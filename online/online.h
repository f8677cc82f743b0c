#pragma once
// The game API client: the one object through which the game speaks JSON to the game API. It
// holds the login (bearer token and account), turns every call into an ApiResult, keeps the
// login and the cloud-save bookkeeping in "online-session.json", and starts the work that follows
// a login. Everything runs on the game thread; calls answer through callbacks, several at once.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class HttpClient;
struct HttpResponse;
class MatchData;
class Ravu;

class Online : public QObject {
public:
    using json = nlohmann::json;
    using Result = std::function<void(const json& result)>;
    using Callback = std::function<void()>;

    static constexpr const char* SESSION_FILE = "online-session.json";
    static constexpr int TIMEOUT_MS = 15000;
    static constexpr std::int64_t BODY_CAP = 2500000;
    static constexpr const char* NO_START = "Connexion indisponible. Réessaie dans un instant.";
    static constexpr const char* NO_ANSWER = "Le serveur ne répond pas. Vérifie ta connexion Internet.";
    static constexpr const char* INVALID = "Réponse du serveur invalide.";
    static constexpr const char* ACCOUNT_CHANGED = "Le compte a changé pendant la connexion. Réessaie.";
    static constexpr std::int64_t NEVER_SYNCED = -100000;

    explicit Online(QObject* parent = nullptr);
    ~Online() override;

    // Reads the login file of `folder`; with a stored token, `session_ready` runs once the
    // current frame is over. The origin is the game API origin in force at that moment.
    void setup(const std::filesystem::path& folder);

    // GET when `body` is null, else POST of its JSON text. `done` receives the ApiResult on the
    // game thread; with a `context`, nothing is delivered once that object is gone.
    void request(const std::string& path, const json& body, Result done, QObject* context = nullptr);
    void request(const std::string& path, Result done, QObject* context = nullptr) {
        request(path, nullptr, std::move(done), context);
    }

    void save_session();
    void logout(Callback done = {});
    void refresh_layout_access(Callback done = {});
    bool can_edit_official_layouts() const;
    // The start of a login: after `setup` found a token or after a token answer.
    void session_ready();
    // What the cloud save and the credit grants need of the program around the client. Every
    // member may be empty (tests, the room server).
    struct Host {
        Ravu* club = nullptr;
        std::function<std::string()> match_phase;          // "" when no match exists
        std::function<bool()> idle;                         // an idle menu page (automatic sync)
        std::function<void()> reload;                       // strategy book, layouts, preferences
        std::function<bool(const json&)> preferences_valid; // the preferences file's check
        // Carries this device's links to online clubs into a downloaded club state.
        std::function<void(json& club_state)> preserve_team_links;
        // The linked-club guard: reset its display so that it polls at the next frame, and hand it
        // the sign-out answer.
        std::function<void()> guard_reset;
        std::function<void(const json& answer)> guard_answer;
        std::function<void()> guard_poll; // the guard polls the club catalogue at its next frame
        std::function<bool()> terms_accepted; // the terms file holds the current version
        std::function<void(const std::string&)> toast;
        std::function<void()> club_changed; // rebuild the club screen when it is open
    };
    Host host;

    static constexpr const char* SIGNED_OUT = "Connecte ton compte Velkora pour synchroniser ta progression.";
    static constexpr const char* SYNC_CHANGED = "Le compte a changé pendant la synchronisation.";
    static constexpr const char* SYNC_SLOW =
        "La synchronisation prend plus de temps que prévu. Réessaie dans un instant.";
    static constexpr const char* SYNC_MATCH = "La progression sera synchronisée après le match.";
    static constexpr const char* SYNC_RESUME = "La synchronisation reprendra après le match ou la connexion.";
    static constexpr const char* SYNC_KEPT =
        "Synchronisation momentanément impossible. Tes données locales sont conservées.";
    static constexpr const char* FRESH_FAILED =
        "Impossible de préparer la sauvegarde de ce compte. Les données précédentes sont conservées.";
    static constexpr const char* SYNC_CONFLICT = "Nouvelle progression reçue, synchronisation en cours…";
    static constexpr const char* LOCAL_KEPT =
        "Progression du compte installée ; ta progression locale est gardée à part.";
    static constexpr const char* GRANTS_TOAST = "%d crédits de test récupérés sur ton compte.";
    static constexpr std::int64_t SYNC_WAIT_MS = 40000;
    static constexpr std::int64_t FAST_PATH_MS = 2000;
    static constexpr double AUTO_SYNC_S = 15.0;

    // The cloud synchronisation (SyncResult to `done`).
    void ensure_cloud(bool forced, Result done);
    // A forced synchronisation.
    void upload_save(Result done = {});
    // The four save files as a set; "ravu.json" is the live club state.
    json local_save() const;
    // Installs a save set and reloads what reads it; false leaves the files as they were.
    bool restore_save(const json& files, bool preserve_links = true);
    // The per-frame tick: the automatic synchronisation every 15 s on idle menu pages.
    void tick(double dt);
    void sync_cloud();
    void refresh_credit_grants();
    // Merges the server set's linked players into the club's slots.
    void refresh_roster_links();
    std::filesystem::path folder() const;
    // Milliseconds of the monotonic clock.
    static std::int64_t now_ms();

    // The club sent with "/rooms/invite" and "/rooms/accept" (AccountRavuPacket): the guard is made
    // to poll, then the club fills `data` for a match at `level`. An empty object when it cannot
    // (the club's `error` says why).
    json ravu_packet(Ravu& club, MatchData& data, int level);
    // The packet alone, without the guard's poll.
    static json club_packet(Ravu& club, MatchData& data, int level);

    // Calls and login steps under way (a test capture waits for them).
    int busy() const;
    HttpClient& http() { return *http_; }
    static bool failed(const json& result) { return !result.is_object() || result.contains("error"); }
    // An account id compared as text.
    static std::string id_text(const json& id);

    // ---- Fields ----
    std::string origin;   // the game API origin the login belongs to
    std::string endpoint; // origin + "/game-api"
    std::string token;
    json user = json::object();
    std::string file;
    std::int64_t cloud_revision = 0;
    bool cloud_ready = false;
    bool cloud_busy = false;
    std::string cloud_hash;
    std::string cloud_owner;
    std::int64_t cloud_synced_at = NEVER_SYNCED;
    double cloud_elapsed = 0;
    std::string official_access_token;
    bool official_access_allowed = false;

    int timeout_ms = TIMEOUT_MS; // tests shorten it
    // True while a match exists (the shell's simulation is set); no forced upload then.
    std::function<bool()> match_exists;

private:
    void read_session();
    json answer(const std::string& path, const std::string& call_token, const HttpResponse& response);
    void withdraw_permission();
    void start_session_later();
    // Runs `fn` after the current frame, unless this object is gone.
    void later(Callback fn);
    void wait_and_sync(bool forced, std::string t, std::int64_t deadline, Result done);
    void attempt(std::string t, int left, Result done);
    void synchronize_once(const std::string& expected, Result done);
    void read_save(const std::string& expected, bool consent_sent, Result done);
    void decide(const std::string& expected, const json& answer, Result done);
    void upload(const std::string& expected, std::int64_t revision, const json& current, Result done);
    bool match_running() const;

    HttpClient* http_ = nullptr;
    int steps_ = 0;
};

} // namespace velkora
