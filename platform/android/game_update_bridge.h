#pragma once
// The game's side of the Android update class (com.vorizovizur.GameUpdate), reached through the
// bridge to Android classes with the current activity as first argument. The Android build
// provides the real bridge; the Linux build and the tests use fakes.
//
// Contract of the Android class:
// - download(activity, url, sha256, code): starts downloading the package at `url` into the
//   application's private storage and answers at once: "error" when the download cannot start,
//   any other text when it started. It must not follow redirects and must verify TLS.
// - status(activity): "downloading", "checking" (the package's SHA-256 is being compared with
//   `sha256`), "ready" (the digest matched), "error" (the download failed or the digest did not
//   match; the file is then deleted). Any other answer is shown as preparing.
// - install(activity): hands the verified package to the system installer: "permission" (the
//   user must first allow this game to install packages), "error", or "installing" (the system's
//   confirmation is on screen). It installs only a package whose digest matched and whose
//   version code equals `code`.
#include <memory>
#include <string>

namespace velkora {

class GameUpdateBridge {
public:
    virtual ~GameUpdateBridge() = default;
    virtual std::string download(const std::string& url, const std::string& sha256, long long code) = 0;
    virtual std::string status() = 0;
    virtual std::string install() = 0;
};

// Opening a web address in the system browser.
class SystemBrowser {
public:
    virtual ~SystemBrowser() = default;
    virtual void open_url(const std::string& url) = 0;
};

} // namespace velkora

#if defined(__ANDROID__)
namespace velkora {
// Made by the Android build's platform layer: the bridge to GameUpdate (null when the class is
// missing) and the system browser.
std::unique_ptr<GameUpdateBridge> make_game_update_bridge();
std::unique_ptr<SystemBrowser> make_system_browser();
} // namespace velkora
#endif
