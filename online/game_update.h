#pragma once
// The Android updater: checks the signed release manifest, offers the release once, and drives
// the platform's update class (download, status polled every 0.5 s, install).
#include <QObject>
#include <string>

#include <nlohmann/json.hpp>

#include "online/updater_shell.h"
#include "platform/android/game_update_bridge.h"

namespace velkora {

class HttpClient;

class GameUpdate : public QObject {
public:
    static constexpr int CHECK_TIMEOUT_MS = 10000;
    static constexpr double STATUS_PERIOD = 0.5;

    // `bridge` is null when the platform class is missing; `browser` opens the package URL then.
    GameUpdate(UpdaterShell& shell, GameUpdateBridge* bridge, SystemBrowser* browser, QObject* parent = nullptr);
    ~GameUpdate() override;

    // The first check runs at once.
    void setup();
    void check(bool manual = false);
    // Per frame: the offer, and the status poll while a download runs.
    void tick(double dt);
    // The offer modal's buttons.
    void press_main();
    void press_later();

    // Fields read outside.
    nlohmann::json release = nlohmann::json::object(); // the held release, empty when none
    bool offered = false;
    bool checking = false;
    bool downloading = false;
    bool install_requested = false;
    UpdateOffer offer;

    // Settings (tests point them elsewhere).
    std::string origin;         // the game API origin
    long long current_code = 0; // the game's version code; 0 never checks
    std::string public_key;     // empty: the built-in release key
    int timeout_ms = CHECK_TIMEOUT_MS;

private:
    void report(bool manual, const std::string& text);
    void open_offer();
    void refresh();
    void download();
    void install();
    void poll();

    UpdaterShell& shell_;
    GameUpdateBridge* bridge_;
    SystemBrowser* browser_;
    HttpClient* http_;
    double poll_elapsed_ = 0;
};

} // namespace velkora
