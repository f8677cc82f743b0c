#pragma once
// The Windows updater: checks the signed release manifest, offers the release once, downloads
// the archive straight to disk with its SHA-256 computed on the way, and hands it to the update
// program beside the game, then quits.
#include <QObject>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "online/updater_shell.h"
#include "platform/windows/update_host.h"

namespace velkora {

class HttpClient;
namespace crypto {
class Sha256;
}

class WindowsUpdate : public QObject {
public:
    static constexpr int CHECK_TIMEOUT_MS = 12000;
    static constexpr int DOWNLOAD_TIMEOUT_MS = 180000;
    static constexpr double PROGRESS_PERIOD = 0.15;
    static constexpr const char* GAME_EXE = "Velkora Ravu The Game.exe";
    static constexpr const char* UPDATER_EXE = "Velkora Update.exe";
    static constexpr const char* ARCHIVE = "windows-update.zip";
    static constexpr const char* JOB = "install-job.json";

    // `updater_build` is the packed "data/windows-updater-build.json".
    WindowsUpdate(UpdaterShell& shell, UpdateHost& host, std::filesystem::path updater_build,
                  QObject* parent = nullptr);
    ~WindowsUpdate() override;

    // Prints the start-up line; the first check runs only when enabled.
    void setup(bool test_mode, bool test_data);
    static bool enabled(bool exported, bool test_mode, bool test_data) { return exported && !test_mode && !test_data; }
    void check(bool manual = false);
    void tick(double dt);
    void press_main();
    void press_later();
    // The hand-over to the update program (the main button once the package is ready).
    void install();
    void fail(const std::string& message);

    // Fields read outside.
    nlohmann::json release = nlohmann::json::object();
    bool offered = false;
    bool checking = false;
    bool downloading = false;
    bool package_ready = false;
    bool installing = false;
    std::filesystem::path archive_path;
    UpdateOffer offer;
    qint64 received = 0; // bytes of the running download

    // Settings (tests point them elsewhere).
    std::string origin;
    long long current_code = 0;
    std::string public_key;
    int timeout_ms = CHECK_TIMEOUT_MS;
    int download_timeout_ms = DOWNLOAD_TIMEOUT_MS;
    // Runs once the update program is copied and the job written, before both are checked again
    // and started (tests change files here).
    std::function<void()> prepared;

private:
    void report(bool manual, const std::string& text);
    void open_offer();
    void refresh();
    void download();
    void finish_download(bool answered, int status);
    void progress();
    std::filesystem::path updates_folder() const;

    UpdaterShell& shell_;
    UpdateHost& host_;
    std::filesystem::path updater_build_;
    HttpClient* http_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<crypto::Sha256> digest_;
    bool write_failed_ = false;
    double progress_elapsed_ = 0;
};

} // namespace velkora
