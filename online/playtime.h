#pragma once
// The play-time counter: how long the game is in the foreground, per account and for the
// signed-out "guest", kept in "playtime.json" and reported to the game API for the signed-in
// account, which answers with the account's total over all its devices.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class Online;

class Playtime : public QObject {
public:
    using json = nlohmann::json;

    static constexpr const char* FILE_NAME = "playtime.json";
    static constexpr const char* GUEST = "guest";
    static constexpr const char* PATH = "/account/playtime";
    // Ten years of 365.25 days.
    static constexpr std::int64_t MAX_SECONDS = 315576000;
    static constexpr double FRAME_CAP_S = 5.0;
    static constexpr double SAVE_EVERY_S = 10.0;
    static constexpr double SYNC_EVERY_S = 60.0;
    static constexpr const char* UNAVAILABLE = "Compteur indisponible dans cette session.";
    static constexpr const char* FOREGROUND = "Application au premier plan, menus et matchs.";
    static constexpr const char* SINCE = "Temps mesuré depuis cette mise à jour.";

    explicit Playtime(QObject* parent = nullptr);
    // Saves when measuring.
    ~Playtime() override;

    // Loads "playtime.json" of `folder` (or its backup), or starts a new state when neither
    // file exists. `focused`: the game window has the focus now.
    void setup(Online* client, const std::filesystem::path& folder, bool measure = true, bool focused = true);
    // The per-frame tick (frame time in seconds); also while the game is paused.
    void tick(double dt);
    // Focus lost or the application paused; focus regained or resumed.
    void focus_changed(bool focused);

    std::string description() const;
    std::int64_t seconds() const;
    static std::string format_time(std::int64_t seconds);
    static bool valid(const json& value);
    // False while measuring is off, without a file, or with a state that is not valid.
    bool save();
    // The local total of `who` on this device (0 when none).
    std::int64_t total(const std::string& who) const;

    // ---- Fields ----
    json state;
    std::string account = GUEST;
    bool active = true;
    bool enabled = true;
    bool busy = false;
    double fraction = 0;
    json remote = json::object();
    double save_elapsed = 0;
    double sync_elapsed = SYNC_EVERY_S;
    bool skip_frame = false;
    std::filesystem::path file;

private:
    void report();
    std::string current_account() const;

    QPointer<Online> client_;
};

} // namespace velkora
