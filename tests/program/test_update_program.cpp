// The update test modes of the whole program against the local game API's release folder: each
// opens its offer modal over the platform stand-ins; a plain Linux run has no updater.
#include <sodium.h>

#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "api_process.h"
#include "platform/crypto/signature.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// The key pair is derived from a seed file in the source tree, so the same message gives the same
// Ed25519 signature on each run. The 64 raw signature bytes are returned as base64 text.
std::string sign(const std::string& message) {
    std::string seed_text = read_all(std::filesystem::path(VELKORA_SOURCE_DIR) / "tests/release_keys/test-release.seed");
    const std::string seed = crypto::base64_decode(seed_text, crypto_sign_SEEDBYTES);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(seed.data()));
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    return crypto::base64_encode(std::string(reinterpret_cast<char*>(sig), sizeof sig));
}

class UpdateProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
        site = fresh_dir("update-site");
        std::filesystem::create_directories(site / "downloads");
        // The fixed seed yields the same 300000 bytes on each run; the cast keeps the low 8 bits
        // of each 32-bit draw.
        std::mt19937 g(3);
        std::string zip(300000, '\0');
        for (char& c : zip) c = static_cast<char>(g());
        std::ofstream(site / "downloads/Velkora-Ravu-The-Game-Windows-0.2.0.zip", std::ios::binary) << zip;
        // The server has to run before the manifest is built, because the download URLs contain
        // its origin. A failed start ends SetUp here and the test body is not run.
        ASSERT_TRUE(server.start({}, {"--release", site.string()}));
        crypto::Sha256 h;
        h.add(zip.data(), zip.size());
        const std::string o = server.origin();
        // The outer fields describe the Android package and the nested ones the Windows archive.
        // SetUp writes no APK, so the hash of 64 letters c matches no file, while the Windows hash
        // and size come from the archive above.
        const json manifest = {{"code", 200},
                               {"version", "0.2.0"},
                               {"url", o + "/game/downloads/Velkora-Ravu-The-Game-Android-0.2.0.apk"},
                               {"sha256", std::string(64, 'c')},
                               {"windows",
                                {{"code", 200},
                                 {"version", "0.2.0"},
                                 {"url", o + "/game/downloads/Velkora-Ravu-The-Game-Windows-0.2.0.zip"},
                                 {"sha256", h.hex()},
                                 {"bytes", zip.size()}}}};
        // Dumped once and used twice: the signature holds only for the exact bytes stored in
        // release.json, so signing a differently spaced dump would not match.
        const std::string m = manifest.dump();
        std::ofstream(site / "release.json", std::ios::binary) << m;
        // The line break follows the signature only; the manifest itself gets none, since its
        // bytes are what is signed.
        std::ofstream(site / "release.json.sig") << sign(m) << "\n";
    }
    RunResult run_mode(const std::string& mode, const std::filesystem::path& user, const std::filesystem::path& png) {
        return run("VELKORA_TEST_DATA='" + user.string() +
                   "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
                   "' --api-origin='" + server.origin() + "' --qa=" + mode + " --capture='" + png.string() + "'");
    }
    std::filesystem::path site;
    ApiProcess server;
};

TEST_F(UpdateProgram, TestModesOpenTheirOffer) {
    const struct {
        const char* mode;
        bool windows;
        // True when the mode must fetch a file from the downloads folder, not just the manifest
        // and its signature.
        bool downloads;
    } rows[] = {
        {"update-windows", true, false},
        {"update-windows-ready", true, true},
        {"update-android", false, false},
        {"update-android-ready", false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        const auto user = fresh_dir("update-user");
        const auto png = user / "capture.png";
        // One server serves all four rows, so without this the archive fetched by
        // "update-windows-ready" would still be in the log and fail the "update-android" row.
        server.control("log/clear");
        const RunResult res = run_mode(r.mode, user, png);
        EXPECT_EQ(res.exit_code, 0) << res.out;
        const bool line = res.out.find("WINDOWS_UPDATE_STARTUP exported=false enabled=false\n") != std::string::npos;
        EXPECT_EQ(line, r.windows) << res.out;
        // A null image covers both a missing capture and one that cannot be decoded.
        EXPECT_FALSE(QImage(QString::fromStdString(png.string())).isNull());
        bool manifest = false, signature = false, download = false;
        for (const json& e : server.log()) {
            const std::string p = e.value("path", "");
            manifest |= p == "/game/release.json";
            signature |= p == "/game/release.json.sig";
            // rfind with position 0 is a prefix test: it matches only at the start of the path.
            download |= p.rfind("/game/downloads/", 0) == 0;
        }
        EXPECT_TRUE(manifest && signature);
        EXPECT_EQ(download, r.downloads);
        if (r.downloads) {
            EXPECT_TRUE(std::filesystem::exists(user / "updates/windows-update.zip"));
        }
    }
}

TEST_F(UpdateProgram, LinuxMenuHasNoUpdater) {
    const auto user = fresh_dir("update-menu");
    const RunResult res = run_mode("menu", user, user / "menu.png");
    EXPECT_EQ(res.exit_code, 0) << res.out;
    EXPECT_EQ(res.out.find("WINDOWS_UPDATE_STARTUP"), std::string::npos);
    // A log entry without a path reads as an empty string, for which rfind returns npos, so it
    // passes.
    for (const json& e : server.log())
        EXPECT_NE(e.value("path", "").rfind("/game/", 0), 0u) << e.dump();
}

} // namespace
} // namespace velkora::test
