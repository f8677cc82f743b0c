/*
 * Lets updater tests run without a real shell, phone, browser or installed program. The fakes
 * answer from public fields that a test sets beforehand, and they record the calls made to them
 * for the test to check afterwards. ReleaseServer supplies the other side: it writes a manifest,
 * its signature and the downloads into a folder that the local API serves once started. The
 * signatures are made with key pairs derived from seed files in the source tree.
 */
#pragma once
// Fakes of the shell, the Android bridge, the browser and the Windows host for the updaters, a
// release folder served by the local game API, and manifests signed with the test keys.
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_fixture.h"
#include "online/updater_shell.h"
#include "platform/android/game_update_bridge.h"
#include "platform/crypto/signature.h"
#include "platform/windows/update_host.h"

namespace velkora::test {

// Removes the line ends that close a text file, so that the value can be decoded or compared as it
// is. The path starts at the source folder, so the working directory of the test does not matter.
inline std::string key_file(const std::string& name) {
    std::string s = read_all(std::filesystem::path(VELKORA_SOURCE_DIR) / "tests/release_keys" / name);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Base64 of the detached signature of `message` by the key pair made from `seed_file`.
inline std::string sign(const std::string& message, const std::string& seed_file = "test-release.seed") {
    // The seed must decode to exactly crypto_sign_SEEDBYTES bytes, because the key function reads
    // that many from the pointer. The same seed gives the same key pair each time, so no secret
    // key has to be stored.
    const std::string seed = crypto::base64_decode(key_file(seed_file), crypto_sign_SEEDBYTES);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.data()));
    // The length output is null because a detached signature has a fixed size, crypto_sign_BYTES,
    // which is also what sizeof gives below.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    return crypto::base64_encode(std::string(reinterpret_cast<char*>(sig), sizeof sig));
}

// Makes the parent folders first and writes in binary mode, so the bytes on disk are the ones that
// were signed. The file is closed when the function returns.
inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class FakeShell : public UpdaterShell {
public:
    bool match = false, other_modal = false, terms = true, network = false;
    bool offer_is_open = false;
    std::vector<std::string> toasts, reports, statuses;
    int offers_opened = 0, saves = 0;
    UpdateOffer shown;

    bool match_running() const override { return match; }
    // An open offer counts as a modal too. Code that must tell the updater's own offer from
    // another modal has to ask offer_open() as well.
    bool modal_open() const override { return other_modal || offer_is_open || report_open; }
    bool terms_accepted() const override { return terms; }
    bool network_in_use() const override { return network; }
    void toast(const std::string& t) override { toasts.push_back(t); }
    void open_offer(const UpdateOffer& o) override {
        ++offers_opened;
        offer_is_open = true;
        shown = o;
    }
    void refresh_offer(const UpdateOffer& o) override {
        shown = o;
        // Keeps changes of status, not calls: refreshing with "a", "a", "b" leaves two entries.
        // The status an offer is opened with is not recorded here, but it is in `shown`.
        if (statuses.empty() || statuses.back() != o.status) statuses.push_back(o.status);
    }
    bool offer_open() const override { return offer_is_open; }
    // Closes the offer and the report. `other_modal` stays as the test set it, since it stands for
    // a modal of another part of the game.
    void close_modal() override {
        offer_is_open = false;
        report_open = false;
    }
    void open_report(const std::string& m) override {
        reports.push_back(m);
        report_open = true;
    }
    void save_preferences() override { ++saves; }
    bool report_open = false;
};

class FakeBridge : public GameUpdateBridge {
public:
    std::string download_answer = "started";
    std::vector<std::string> statuses; // answered in turn, the last one repeated
    std::vector<std::string> installs = {"installing"};
    std::vector<std::string> calls;
    std::string url, sha256;
    long long code = 0;
    std::string download(const std::string& u, const std::string& s, long long c) override {
        calls.push_back("download");
        url = u;
        sha256 = s;
        code = c;
        return download_answer;
    }
    std::string status() override {
        calls.push_back("status");
        if (statuses.empty()) return "";
        // With "a" and "b" listed, the calls return "a", "b", "b" and so on, which lets a test
        // poll as often as it likes. An empty list answers with an empty string.
        const std::string s = statuses.front();
        if (statuses.size() > 1) statuses.erase(statuses.begin());
        return s;
    }
    std::string install() override {
        calls.push_back("install");
        // Works like status(), but the list must hold at least one entry, because there is no
        // check for an empty one.
        const std::string s = installs.front();
        if (installs.size() > 1) installs.erase(installs.begin());
        return s;
    }
    int count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
};

class FakeBrowser : public SystemBrowser {
public:
    std::vector<std::string> opened;
    void open_url(const std::string& url) override { opened.push_back(url); }
};

class FakeHost : public UpdateHost {
public:
    std::string name = "Velkora Ravu The Game.exe";
    std::filesystem::path folder, user_data;
    bool is_installed = true, is_exported = true, safe = false, start_ok = true;
    struct Start {
        std::filesystem::path program;
        std::vector<std::string> args;
    };
    std::vector<Start> starts;
    int quits = 0;

    std::string executable_name() const override { return name; }
    std::filesystem::path executable_folder() const override { return folder; }
    bool installed() const override { return is_installed; }
    bool exported() const override { return is_exported; }
    std::filesystem::path user_data_folder() const override { return user_data; }
    long long process_id() const override { return 4242; }
    bool safe_graphics() const override { return safe; }
    // The start is recorded before the result is given, so a test that sets `start_ok` to false
    // can still see what was tried.
    bool start_detached(const std::filesystem::path& p, const std::vector<std::string>& a) override {
        starts.push_back({p, a});
        return start_ok;
    }
    void quit() override { ++quits; }
};

// A local game API serving a release folder; `publish` writes a manifest and its signature.
class ReleaseServer {
public:
    std::filesystem::path dir = scratch_dir("release-site");
    ApiProcess server;

    bool start() { return server.start({}, {"--release", dir.string()}); }
    std::string origin() const { return server.origin(); }
    // Takes the signature as given, so a test can publish one that does not match its manifest.
    void publish(const std::string& manifest, const std::string& signature) {
        write_file(dir / "release.json", manifest);
        write_file(dir / "release.json.sig", signature);
    }
    void publish(const nlohmann::json& manifest) {
        // The manifest is turned into text once, and that same string is both signed and written.
        // A second dump with other spacing would break the signature. The line end is added to the
        // signature file, not to the signed text.
        const std::string m = manifest.dump();
        publish(m, sign(m) + "\n");
    }
    // Puts `bytes` under downloads/ and returns its address.
    std::string put_download(const std::string& name, const std::string& bytes) {
        // The folder downloads/ on disk is reached under /game/downloads/ on the server, so the
        // two paths must be changed together.
        write_file(dir / "downloads" / name, bytes);
        return origin() + "/game/downloads/" + name;
    }
};

} // namespace velkora::test
