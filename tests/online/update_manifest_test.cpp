// Release manifest rules: version codes, the Android and Windows entries, and signatures.
#include <gtest/gtest.h>

#include "online/update_manifest.h"
#include "update_fixture.h"

namespace velkora::test {
namespace {

using nlohmann::json;
using update::version_code;

const std::string ORIGIN = "https://jeu.example";
const std::string SHA(64, 'a');

// The code is major × 10000 + minor × 100 + patch, so 12.34.56 gives 123456. Text from the first
// dash on is ignored, which is why "1.2.3-rc-2" gives 10203 and "-1.2.3" gives 0. Zero marks every
// form that is not three numbers.
TEST(VersionCode, Forms) {
    const std::pair<const char*, long long> rows[] = {
        {"1.2.3", 10203}, {"1.2.3-beta", 10203}, {"0.6.0-beta", 600}, {"12.34.56", 123456},
        {"1.2", 0},       {"1.2.3.4", 0},         {"", 0},            {"1..3", 0},
        {"a.b.c", 0},     {"1.2.x", 0},           {"-1.2.3", 0},      {"1.2.3-rc-2", 10203},
    };
    for (const auto& [text, code] : rows)
        EXPECT_EQ(version_code(text), code) << text;
    EXPECT_EQ(update::current_version(), "0.1.0");
    EXPECT_EQ(update::current_code(), 100);
}

// Starts from a valid entry and applies the changes as a JSON merge patch. A null value removes
// its key, so {"bytes", nullptr} tests a missing size and not a null one.
json windows(json changes = json::object()) {
    json w = {{"code", 10203},
              {"version", "1.2.3"},
              {"url", ORIGIN + "/game/downloads/Velkora-Ravu-The-Game-Windows-1.2.3.zip"},
              {"sha256", SHA},
              {"bytes", 1000}};
    w.merge_patch(changes);
    return w;
}

TEST(WindowsRelease, Rules) {
    // The size limit is 250 × 1024 × 1024 = 262144000 bytes, inclusive. The "-rc" row keeps code
    // 10203, which agrees with its version numbers, so the suffix alone makes it invalid. With
    // "-beta" the version is accepted, but the URL must leave the suffix out.
    const struct {
        const char* what;
        json changes;
        bool valid;
    } rows[] = {
        {"good", json::object(), true},
        {"code from another version", {{"code", 10204}}, false},
        {"code as a real equal to a whole number", {{"code", 10203.0}}, true},
        {"code with a fraction", {{"code", 10203.5}}, false},
        {"code as text", {{"code", "10203"}}, false},
        {"largest size", {{"bytes", 262144000}}, true},
        {"one byte more", {{"bytes", 262144001}}, false},
        {"empty archive", {{"bytes", 0}}, false},
        {"size missing", {{"bytes", nullptr}}, false},
        {"beta version, URL without -beta", {{"version", "1.2.3-beta"}}, true},
        {"beta version, URL with -beta",
         {{"version", "1.2.3-beta"}, {"url", ORIGIN + "/game/downloads/Velkora-Ravu-The-Game-Windows-1.2.3-beta.zip"}},
         false},
        {"other suffix", {{"version", "1.2.3-rc"}}, false},
        {"two-part version", {{"version", "1.2"}}, false},
        {"another origin", {{"url", "https://ailleurs.example/game/downloads/Velkora-Ravu-The-Game-Windows-1.2.3.zip"}}, false},
        {"text after .zip", {{"url", ORIGIN + "/game/downloads/Velkora-Ravu-The-Game-Windows-1.2.3.zip?x"}}, false},
        {"upper-case digest", {{"sha256", std::string(64, 'A')}}, false},
        {"short digest", {{"sha256", std::string(63, 'a')}}, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(update::valid_windows_release(windows(r.changes), 100, ORIGIN), r.valid) << r.what;
    // Newer than the current code only.
    EXPECT_TRUE(update::valid_windows_release(windows(), 10202, ORIGIN));
    // The entry's code is 10203, so a current code of 10202 accepts it and an equal one refuses
    // it. This keeps an installed version from being offered again.
    EXPECT_FALSE(update::valid_windows_release(windows(), 10203, ORIGIN));
    EXPECT_FALSE(update::valid_windows_release(json::array(), 0, ORIGIN));
}

TEST(AndroidRelease, Rules) {
    const std::string base = ORIGIN + "/game/downloads/Velkora-Ravu-The-Game-Android-";
    // Fractions are cut off before the comparison with 100: 100.7 becomes 100 and is not newer,
    // while 200.5 becomes 200 and is. The Windows rules refuse any fraction. The name 1.apk passes
    // with version 0.2.0, so the two are not compared.
    const struct {
        const char* what;
        json code;
        std::string url;
        bool valid;
    } rows[] = {
        {"good", 200, base + "0.2.0.apk", true},
        {"code with a fraction above", 100.7, base + "0.2.0.apk", false},
        {"real code above", 200.5, base + "1.apk", true},
        {"not newer", 100, base + "0.2.0.apk", false},
        {"code as text", "200", base + "0.2.0.apk", false},
        {"text after .apk", 200, base + "0.2.0.apk.exe", false},
        {"query after .apk", 200, base + "0.2.0.apk?x=1", false},
        {"no digits", 200, base + ".apk", false},
        {"beta in the name", 200, base + "0.2.0-beta.apk", false},
        {"another origin", 200, "https://ailleurs.example/game/downloads/Velkora-Ravu-The-Game-Android-0.2.0.apk", false},
        {"text before", 200, " " + base + "0.2.0.apk", false},
    };
    for (const auto& r : rows) {
        // The digest and version stay valid throughout, so the code and the URL alone decide each
        // row.
        const json info = {{"code", r.code}, {"version", "0.2.0"}, {"url", r.url}, {"sha256", SHA}};
        EXPECT_EQ(update::valid_android_release(info, 100, ORIGIN), r.valid) << r.what;
    }
    EXPECT_FALSE(update::valid_android_release({{"code", 200}, {"url", base + "1.apk"}, {"sha256", "x"}}, 100, ORIGIN));
}

TEST(ReleaseSignature, Rows) {
    const std::string manifest = R"({"code":200,"version":"0.2.0"})";
    const std::string good = sign(manifest);
    std::string changed = manifest;
    // Index 8 is the first digit after {"code": and so 200 becomes 300. The length and the JSON
    // form stay intact, which leaves only the signature to notice the change.
    changed[8] = '3';
    const std::string key = key_file("test-release.pub");
    ASSERT_EQ(key, update::release_public_key()); // the Linux build carries the test key
    // A trailing line end is accepted, but the size limit applies to the text as received: the 300
    // added spaces exceed 256 bytes by themselves. The 63-byte row is proper base64, so it tests
    // the decoded length and not the alphabet.
    const struct {
        const char* what;
        std::string manifest, signature;
        bool valid;
    } rows[] = {
        {"valid", manifest, good, true},
        {"valid with a line end", manifest, good + "\n", true},
        {"one manifest byte changed", changed, good, false},
        {"another key", manifest, sign(manifest, "other-release.seed"), false},
        {"missing", manifest, "", false},
        {"not base64", manifest, std::string(88, '*'), false},
        {"wrong length", manifest, crypto::base64_encode(std::string(63, 'x')), false},
        {"over 256 bytes", manifest, good + std::string(300, ' '), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(update::signature_valid(r.manifest, r.signature), r.valid) << r.what;
}

} // namespace
} // namespace velkora::test
