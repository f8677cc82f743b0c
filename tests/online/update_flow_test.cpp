// The Android and Windows updaters against the local game API's release folder, over fakes of
// the shell, the Android bridge, the browser and the Windows host.
#include <gtest/gtest.h>

#include <random>

#include "online/game_update.h"
#include "online/update_manifest.h"
#include "online/windows_update.h"
#include "update_fixture.h"

namespace velkora::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The expected texts are shared constants because several tables name them. InstallRefusals also
// compares such a pointer with BAD_ARCHIVE, so its rows must use the constant itself and not a
// second literal with the same words.
const char* LATEST = "Tu utilises la dernière version disponible.";
const char* BAD_ARCHIVE = "Le fichier reçu n’est pas valide. Réessaie.";
const char* CUT = "Téléchargement interrompu. Le jeu reste utilisable.";
const char* BAD_TOOL = "L’outil de mise à jour n’est pas valide. Réinstalle le dossier Windows complet.";

// The fixed seed gives the same bytes on each run, so digests and sizes stay repeatable. Each
// character keeps the low 8 bits of one generator output. Two calls with the same length and the
// default seed return equal archives.
std::string random_bytes(std::size_t n, unsigned seed = 7) {
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(g());
    return s;
}

// Hashes the bytes with the project's own Sha256 and returns the hex form that the manifests
// carry, so the entries built below agree with the files they describe.
std::string digest(const std::string& bytes) {
    crypto::Sha256 h;
    h.add(bytes.data(), bytes.size());
    return h.hex();
}

class UpdateTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(site.start()); }

    // Code 200 is what version 0.2.0 encodes to (0 × 10000 + 2 × 100 + 0), above the 100 of the
    // running 0.1.0. The digest has the right form, 64 lower-case hex characters, but belongs to
    // no file made here. That is enough for the Android tests, which only check that it reaches
    // the bridge unchanged.
    json android_manifest() const {
        return {{"code", 200},
                {"version", "0.2.0"},
                {"url", site.origin() + "/game/downloads/Velkora-Ravu-The-Game-Android-0.2.0.apk"},
                {"sha256", std::string(64, 'b')}};
    }
    // Stores the archive on the server and derives the digest and size from the same bytes, so an
    // entry is consistent unless a test breaks it on purpose.
    json windows_entry(const std::string& archive, const std::string& version = "0.2.0") {
        // The file name drops everything from the first dash: "0.2.0-beta" gives
        // Windows-0.2.0.zip, while the version field keeps the suffix. Without a dash, find
        // returns npos and substr keeps the whole version.
        const std::string url =
            site.put_download("Velkora-Ravu-The-Game-Windows-" + version.substr(0, version.find('-')) + ".zip", archive);
        return {{"code", update::version_code(version)},
                {"version", version},
                {"url", url},
                {"sha256", digest(archive)},
                {"bytes", archive.size()}};
    }
    // A null bridge selects the path where the package URL goes to the browser. The updater keeps
    // using the fixture's shell, so the test reads its effects there after each press or tick.
    std::unique_ptr<GameUpdate> android(GameUpdateBridge* b, SystemBrowser* br = nullptr) {
        auto u = std::make_unique<GameUpdate>(shell, b, br);
        u->origin = site.origin();
        u->timeout_ms = 4000;
        return u;
    }
    // Takes the flag as a function because it changes while events are pumped. An ASSERT in a
    // helper leaves only the helper, so the calling test still runs on after a timeout, with the
    // failure recorded.
    void wait_check(const std::function<bool()>& checking) { ASSERT_TRUE(pump_until([&] { return !checking(); })); }

    ReleaseServer site;
    FakeShell shell;
};

// ---- Android ----

TEST_F(UpdateTest, AndroidCheckHoldsSignedReleaseAndOffersOnce) {
    site.publish(android_manifest());
    FakeBridge bridge;
    auto u = android(&bridge);
    u->setup();
    wait_check([&] { return u->checking; });
    ASSERT_EQ(u->release.value("code", 0), 200);
    // The check only stores the release. The offer is opened by the next tick, which is why the
    // tests wait for the check first and tick afterwards.
    u->tick(0.016);
    ASSERT_EQ(shell.offers_opened, 1);
    EXPECT_EQ(shell.shown.title, "MISE À JOUR DISPONIBLE");
    EXPECT_EQ(shell.shown.paragraph, "Version 0.2.0. Tes équipes et tes sauvegardes seront conservées. Android "
                                     "demande une confirmation pour installer la nouvelle version.");
    EXPECT_EQ(shell.shown.status, "");
    EXPECT_EQ(shell.shown.main.text, "METTRE À JOUR");
    EXPECT_EQ(shell.shown.second.text, "PLUS TARD");
    u->press_later();
    u->tick(0.016);
    EXPECT_EQ(shell.offers_opened, 1); // once per release
    // A manual check clears `offered`: the offer comes back.
    u->check(true);
    wait_check([&] { return u->checking; });
    u->tick(0.016);
    EXPECT_EQ(shell.offers_opened, 2);
}

// Every manifest whose signature fails is reported as an invalid answer and nothing is held,
// offered or downloaded.
TEST_F(UpdateTest, BadSignaturesHoldNothing) {
    const std::string m = android_manifest().dump();
    std::string changed = m;
    // The dump sorts its keys, so the first "200" is the value of code, and the edit turns it into
    // 900. The text is still valid JSON with a newer code, which leaves the signature as the only
    // reason to refuse it.
    changed[changed.find("200")] = '9';
    // Each row spoils one thing about the signature. The '#' characters are outside the base64
    // alphabet, while "court" is encoded properly but decodes to just five bytes, so decoding and
    // length are tested apart.
    const struct {
        const char* what;
        std::string manifest, signature;
        bool sig_file = true;
    } rows[] = {
        {"one manifest byte changed", changed, sign(m)},
        {"another key", m, sign(m, "other-release.seed")},
        {"missing", m, "", false},
        {"not base64", m, std::string(88, '#')},
        {"wrong length", m, crypto::base64_encode("court")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        site.publish(r.manifest, r.signature);
        // Publishing an empty signature would still leave a file to serve, so this row deletes it.
        // An absent signature must give the invalid-answer text, not the unavailable text that an
        // absent manifest gets.
        if (!r.sig_file) fs::remove(site.dir / "release.json.sig");
        FakeShell s;
        FakeBridge bridge;
        GameUpdate u(s, &bridge, nullptr);
        u.origin = site.origin();
        u.check(true);
        ASSERT_TRUE(pump_until([&] { return !u.checking; }));
        EXPECT_TRUE(u.release.empty());
        EXPECT_EQ(s.reports, std::vector<std::string>{"Réponse de mise à jour invalide. Réessaie plus tard."});
        // A tick after the failed check would open an offer if a release had been kept, so the
        // zero counts below cover the later path as well as the check itself.
        u.tick(1);
        EXPECT_EQ(s.offers_opened, 0);
        EXPECT_TRUE(bridge.calls.empty());

        // The Windows updater reads the same published files but answers with a toast instead of a
        // modal report, and with the text it also uses for a manifest without a windows entry.
        FakeShell ws;
        FakeHost host;
        WindowsUpdate w(ws, host, "");
        w.origin = site.origin();
        w.check(true);
        ASSERT_TRUE(pump_until([&] { return !w.checking; }));
        EXPECT_TRUE(w.release.empty());
        EXPECT_EQ(ws.toasts, std::vector<std::string>{"Vérification Windows indisponible. Tu peux continuer à jouer."});
    }
}

// The place of the answer depends on the shell's state when the check ends: a match gets a toast
// that does not interrupt play, an open modal suppresses the answer, and any other state opens the
// report.
TEST_F(UpdateTest, AndroidManualReports) {
    const struct {
        const char* what;
        bool match, modal;
        size_t toasts, reports;
    } rows[] = {
        {"during a match: a toast", true, false, 1, 0},
        {"over a modal: nothing", false, true, 0, 0},
        {"otherwise the modal", false, false, 0, 1},
    };
    // The running build has code 100, so 50 is older and the signed answer leads to the "latest
    // version" text. The entry needs no URL or digest for that.
    site.publish(json{{"code", 50}}); // not newer
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        FakeShell s;
        s.match = r.match;
        s.other_modal = r.modal;
        GameUpdate u(s, nullptr, nullptr);
        u.origin = site.origin();
        u.check(true);
        ASSERT_TRUE(pump_until([&] { return !u.checking; }));
        EXPECT_EQ(s.toasts.size(), r.toasts);
        EXPECT_EQ(s.reports.size(), r.reports);
        for (const auto& t : s.toasts) EXPECT_EQ(t, LATEST);
        for (const auto& t : s.reports) EXPECT_EQ(t, LATEST);
    }
    // An automatic check reports nothing; no answer and a missing manifest have their own text.
    FakeShell quiet;
    GameUpdate a(quiet, nullptr, nullptr);
    a.origin = site.origin();
    // This check receives the same older manifest as the manual ones above, so only the false
    // argument explains the empty report list.
    a.check(false);
    ASSERT_TRUE(pump_until([&] { return !a.checking; }));
    EXPECT_TRUE(quiet.reports.empty());
    fs::remove(site.dir / "release.json");
    a.check(true);
    ASSERT_TRUE(pump_until([&] { return !a.checking; }));
    EXPECT_EQ(quiet.reports, std::vector<std::string>{"Vérification indisponible. Réessaie avec Internet."});
}

TEST_F(UpdateTest, UnsetVersionNeverChecks) {
    site.publish(android_manifest());
    auto u = android(nullptr);
    // An empty version encodes to 0, which means the build does not know its own version. Any
    // release would look newer than 0, so even a manual check must stop before it sends a request.
    u->current_code = update::version_code("");
    u->check(true);
    EXPECT_FALSE(u->checking);
    FakeHost host;
    WindowsUpdate w(shell, host, "");
    w.origin = site.origin();
    w.current_code = 0;
    w.check(true);
    EXPECT_FALSE(w.checking);
    // Pumping for 100 ms gives a request queued by either updater time to reach the server.
    // Reading the log at once could miss it.
    pump_for(100);
    EXPECT_TRUE(site.server.log().empty());
}

struct AndroidRun {
    FakeBridge bridge;
    std::unique_ptr<GameUpdate> u;
};

TEST_F(UpdateTest, AndroidStatusLinesAndSingleAutomaticInstall) {
    site.publish(android_manifest());
    FakeBridge bridge;
    // One answer is taken per poll. The empty first one stands for a download that has not
    // reported yet and must leave the preparation line in place.
    bridge.statuses = {"", "downloading", "checking", "ready", "ready", "ready"};
    auto u = android(&bridge);
    u->check();
    wait_check([&] { return u->checking; });
    u->tick(0.016);
    ASSERT_TRUE(shell.offer_is_open);
    u->press_main();
    EXPECT_EQ(bridge.url, android_manifest()["url"]);
    EXPECT_EQ(bridge.sha256, std::string(64, 'b'));
    EXPECT_EQ(bridge.code, 200);
    EXPECT_TRUE(u->downloading);
    EXPECT_FALSE(shell.shown.main.enabled);
    // 0.3 s is below the 0.5 s polling period, so the bridge has not been asked yet. The elapsed
    // time is kept and counts towards the first poll.
    u->tick(0.3);
    EXPECT_EQ(bridge.count("status"), 0); // every 0.5 s
    // Together with the earlier 0.3 s this makes 2.8 s, which holds five whole periods and so five
    // polls: empty, downloading, checking, ready, ready. The sixth answer stays unused.
    for (int i = 0; i < 5; ++i)
        u->tick(0.25), u->tick(0.25);
    EXPECT_EQ(bridge.count("status"), 5);
    // The fourth poll finds the file ready and at once asks Android to install, which gives the
    // "Confirme" line. The fifth poll shows the ready line again but does not install again, so
    // the count of installs stays at one.
    EXPECT_EQ(shell.statuses, (std::vector<std::string>{
                                  "", "Préparation…", "Téléchargement de la mise à jour…", "Vérification du fichier…",
                                  "Prête. Android te demandera de confirmer l’installation.",
                                  "Confirme Mettre à jour dans la fenêtre Android.",
                                  "Prête. Android te demandera de confirmer l’installation."}));
    EXPECT_EQ(bridge.count("install"), 1);
    EXPECT_EQ(shell.shown.main.text, "INSTALLER LA MISE À JOUR");
    EXPECT_TRUE(shell.shown.main.enabled);
    // The button installs while the download runs.
    bridge.installs = {"permission"};
    u->press_main();
    EXPECT_EQ(shell.shown.status, "Autorise Velkora à installer ses mises à jour, reviens ici puis touche Installer.");
    bridge.installs = {"error"};
    u->press_main();
    EXPECT_EQ(shell.shown.status, "Installation indisponible. Réessaie ou télécharge depuis le site.");
    EXPECT_EQ(bridge.count("download"), 1);
}

TEST_F(UpdateTest, AndroidAutomaticInstallNeedsOpenOfferAndNoMatch) {
    site.publish(android_manifest());
    // Both rows reach the ready state with one condition missing: the first closes the offer, the
    // second leaves it open and starts a match. The Android dialog must not appear over play or
    // after the player chose to wait.
    for (const char* when : {"offer closed", "match"}) {
        SCOPED_TRACE(when);
        FakeShell s;
        FakeBridge bridge;
        bridge.statuses = {"ready"};
        GameUpdate u(s, &bridge, nullptr);
        u.origin = site.origin();
        u.check();
        ASSERT_TRUE(pump_until([&] { return !u.checking; }));
        u.tick(0.016);
        u.press_main();
        if (std::string(when) == "match") s.match = true;
        else u.press_later();
        // A single step of 0.5 s is enough for one poll, which returns "ready". install_requested
        // stays false, so the one automatic request has not been used up.
        u.tick(0.5);
        EXPECT_EQ(bridge.count("install"), 0);
        EXPECT_FALSE(u.install_requested);
    }
}

TEST_F(UpdateTest, AndroidDownloadErrorsAndNoBridge) {
    site.publish(android_manifest());
    FakeBridge bridge;
    // Here the bridge refuses the download outright, so downloading must go back to false at once
    // and no polling starts. The second half covers a download that starts and then fails during a
    // poll.
    bridge.download_answer = "error";
    auto u = android(&bridge);
    u->check();
    wait_check([&] { return u->checking; });
    u->tick(0);
    u->press_main();
    EXPECT_EQ(shell.shown.status, "Téléchargement indisponible. Réessaie avec Internet.");
    EXPECT_FALSE(u->downloading);
    bridge.download_answer = "ok";
    // The second press is a retry on the same open offer. The first poll reads "downloading" and
    // the second reads "error", which ends the download and turns the button into a retry.
    bridge.statuses = {"downloading", "error"};
    u->press_main();
    u->tick(0.5);
    u->tick(0.5);
    EXPECT_EQ(shell.shown.status, "Téléchargement interrompu. Tu peux réessayer.");
    EXPECT_EQ(shell.shown.main.text, "RÉESSAYER");
    EXPECT_TRUE(shell.shown.main.enabled);
    EXPECT_FALSE(u->downloading);
    u->tick(0.5);
    EXPECT_EQ(bridge.count("status"), 2); // polling stopped

    // Without the platform class the package URL goes to the browser, and nothing else happens.
    FakeShell s;
    FakeBrowser browser;
    GameUpdate b(s, nullptr, &browser);
    b.origin = site.origin();
    b.check();
    ASSERT_TRUE(pump_until([&] { return !b.checking; }));
    b.tick(0);
    b.press_main();
    EXPECT_EQ(browser.opened, std::vector<std::string>{android_manifest()["url"].get<std::string>()});
    EXPECT_FALSE(b.downloading);
}

// The offer conditions of both platforms.
TEST_F(UpdateTest, OfferConditions) {
    // One signed manifest serves both platforms: the Android fields sit at the top level and the
    // Windows release is nested under its own key.
    site.publish(json{{"code", 200},
                      {"version", "0.2.0"},
                      {"url", site.origin() + "/game/downloads/Velkora-Ravu-The-Game-Android-0.2.0.apk"},
                      {"sha256", std::string(64, 'b')},
                      {"windows", windows_entry("PK-archive")}});
    // The two platforms differ in the last row only. Being in a lobby or room holds back the
    // Windows offer but not the Android one, while a match, another modal or unaccepted terms hold
    // back both.
    const struct {
        const char* what;
        bool match, modal, terms, network;
        bool android, windows;
    } rows[] = {
        {"all clear", false, false, true, false, true, true},
        {"match", true, false, true, false, false, false},
        {"another modal", false, true, true, false, false, false},
        {"terms not accepted", false, false, false, false, false, false},
        {"lobby or room", false, false, true, true, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        FakeShell a;
        a.match = r.match, a.other_modal = r.modal, a.terms = r.terms, a.network = r.network;
        // Each updater gets its own copy of the prepared shell, so an offer opened by one neither
        // adds to the other's count nor stands in its way as an open window.
        FakeShell w = a;
        GameUpdate ga(a, nullptr, nullptr);
        ga.origin = site.origin();
        FakeHost host;
        WindowsUpdate gw(w, host, "");
        gw.origin = site.origin();
        // The checks run whatever the obstacle is, because the conditions apply to the offer and
        // not to the request. The release is held, and so the later ticks can offer it without a
        // second check.
        ga.check();
        gw.check();
        ASSERT_TRUE(pump_until([&] { return !ga.checking && !gw.checking; }));
        ga.tick(0.016);
        gw.tick(0.016);
        EXPECT_EQ(a.offers_opened, r.android ? 1 : 0);
        EXPECT_EQ(w.offers_opened, r.windows ? 1 : 0);
        // Once the obstacle is gone the offer comes up, once.
        a.match = w.match = a.other_modal = w.other_modal = a.network = w.network = false;
        a.terms = w.terms = true;
        // Offers already open are closed by hand here. The count of one after two more ticks then
        // comes from the memory of the offer, not from a window that is still open.
        a.offer_is_open = w.offer_is_open = false;
        ga.tick(0.016), gw.tick(0.016), ga.tick(0.016), gw.tick(0.016);
        EXPECT_EQ(a.offers_opened, 1);
        EXPECT_EQ(w.offers_opened, 1);
    }
}

// ---- Windows ----

class WindowsTest : public UpdateTest {
public:
    // The base SetUp must run first because it starts the server. The updater program and the
    // build file then agree on the digest, so an install succeeds unless a test changes one of
    // them.
    void SetUp() override {
        UpdateTest::SetUp();
        root = scratch_dir("windows-host");
        host.folder = root / "Velkora Ravu";
        host.user_data = root / "AppData";
        write_file(host.folder / "Velkora Update.exe", tool);
        build_file = root / "windows-updater-build.json";
        write_file(build_file, json{{"sha256", digest(tool)}}.dump());
    }
    // Each call gives a new updater with no held release and cleared flags, but shell, host and
    // folders are shared with earlier ones. Tests that loop must reset those themselves.
    std::unique_ptr<WindowsUpdate> make() {
        auto u = std::make_unique<WindowsUpdate>(shell, host, build_file);
        u->origin = site.origin();
        u->timeout_ms = 4000;
        return u;
    }
    // Checks, opens the offer and downloads; returns once the download ended.
    void download(WindowsUpdate& u) {
        u.check();
        ASSERT_TRUE(pump_until([&] { return !u.checking; }));
        u.tick(0.016);
        ASSERT_TRUE(shell.offer_is_open);
        u.press_main();
        ASSERT_TRUE(pump_until([&] {
            u.tick(0.15);
            return !u.downloading;
        }));
    }
    fs::path archive() const { return host.user_data / "updates" / "windows-update.zip"; }

    fs::path root, build_file;
    std::string tool = "MZ update program";
    FakeHost host;
};

TEST_F(WindowsTest, DownloadsWithProgressAndBecomesReady) {
    // 6 << 20 is 6 × 1,048,576 = 6,291,456 bytes, which makes the transfer long enough to have
    // progress worth reporting.
    const std::string bytes = random_bytes(6 << 20);
    site.publish(json{{"windows", windows_entry(bytes)}});
    auto u = make();
    u->check();
    ASSERT_TRUE(pump_until([&] { return !u->checking; }));
    u->tick(0.016);
    EXPECT_EQ(shell.shown.title, "MISE À JOUR WINDOWS");
    EXPECT_EQ(shell.shown.paragraph, "Version 0.2.0 disponible. Télécharge-la ici, puis relance le jeu pour "
                                     "l’installer. Tes équipes et sauvegardes sont conservées.");
    EXPECT_EQ(shell.shown.main.text, "TÉLÉCHARGER LA MISE À JOUR");
    EXPECT_EQ(shell.shown.second.text, "PLUS TARD");
    u->press_main();
    ASSERT_TRUE(u->downloading);
    EXPECT_EQ(shell.shown.status, "Téléchargement…");
    EXPECT_FALSE(shell.shown.main.enabled);
    EXPECT_EQ(shell.shown.second.text, "CONTINUER À JOUER");
    u->tick(0.1);
    EXPECT_EQ(shell.shown.status, "Téléchargement…"); // every 0.15 s
    // 0.1 + 0.05 completes the 0.15 s refresh period. No events have been pumped since the press,
    // so nothing has been received and the figure must be 0.
    u->tick(0.05);
    EXPECT_EQ(shell.shown.status, "Téléchargement : 0 %");
    ASSERT_TRUE(pump_until([&] {
        u->tick(0.15);
        return !u->downloading;
    }));
    // How many progress lines appear depends on timing, so the test checks the form of each one
    // and not their number or values.
    for (const std::string& s : shell.statuses)
        if (s.rfind("Téléchargement :", 0) == 0) {
            // The prefix contains accented letters of two bytes each. strlen counts bytes, as
            // substr does, so the cut lands on the first digit, and stoi stops at the space before
            // the percent sign.
            const int n = std::stoi(s.substr(strlen("Téléchargement : ")));
            EXPECT_TRUE(n >= 0 && n <= 100) << s;
            EXPECT_EQ(s, "Téléchargement : " + std::to_string(n) + " %");
        }
    EXPECT_TRUE(u->package_ready);
    EXPECT_EQ(shell.shown.status, "Prête. Le jeu se fermera normalement puis se relancera.");
    EXPECT_EQ(shell.shown.main.text, "INSTALLER ET RELANCER");
    EXPECT_TRUE(shell.shown.main.enabled);
    EXPECT_EQ(read_all(archive()), bytes);
}

TEST_F(WindowsTest, DownloadFaults) {
    const std::string bytes = random_bytes(200000);
    const struct {
        const char* what;
        const char* fault;
        const char* text;
    } rows[] = {
        {"wrong digest", "digest", BAD_ARCHIVE},
        {"body longer than bytes", "longer", CUT},
        {"redirect", "redirect", CUT},
        {"status 404", "status404", CUT},
    };
    // A digest error is found only once the whole file has arrived, so it has its own text. The
    // other faults count as an interrupted transfer. In all rows the partial or wrong archive must
    // be gone and the button must offer a retry.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const json entry = windows_entry(bytes);
        site.publish(json{{"windows", entry}});
        // Removing the origin from the URL leaves the path, such as /game/downloads/ followed by
        // the file name, which is the form the server matches faults against.
        site.server.fault(entry["url"].get<std::string>().substr(site.origin().size()), r.fault,
                          {{"port", site.server.port()}});
        // Assigning in place keeps the shell object that updaters refer to while clearing the
        // previous row's open offer, texts and lists.
        shell = FakeShell{};
        auto u = make();
        download(*u);
        EXPECT_EQ(shell.shown.status, r.text);
        EXPECT_EQ(shell.shown.main.text, "RÉESSAYER");
        EXPECT_TRUE(shell.shown.main.enabled);
        EXPECT_FALSE(u->package_ready);
        EXPECT_FALSE(fs::exists(archive()));
        EXPECT_LE(u->received, static_cast<qint64>(bytes.size()));
        // A body longer than `bytes` ends at `bytes` + 1 at the latest (or at its declared length).
        // The retry button downloads again, and the clean file is ready.
        u->press_main();
        // No tick runs in this wait. The download must finish through events alone, with ticks
        // needed only for the progress text.
        ASSERT_TRUE(pump_until([&] { return !u->downloading; }));
        EXPECT_TRUE(u->package_ready);
    }
}

TEST_F(WindowsTest, ChecksAndManualReports) {
    auto u = make();
    const json entry = windows_entry("PK-one");
    site.publish(json{{"windows", entry}});
    u->check(true);
    ASSERT_TRUE(pump_until([&] { return !u->checking; }));
    // Comparing the whole entry shows that the windows part is held unchanged. A manual check that
    // finds a release shows no toast, since the offer itself is the answer.
    ASSERT_EQ(u->release, entry);
    EXPECT_TRUE(shell.toasts.empty());
    // The order of the tests matters here. Code 100 equals the running version, so the bare entry
    // is reported as up to date although its other fields are missing. Code 300 is newer, and only
    // then do the missing URL, digest and size make it invalid.
    const struct {
        const char* what;
        json manifest;
        const char* toast;
    } rows[] = {
        {"not newer", json{{"windows", {{"code", 100}}}}, LATEST},
        {"code absent", json{{"windows", json::object()}}, LATEST},
        {"newer but invalid", json{{"windows", {{"code", 300}, {"version", "0.3.0"}}}},
         "Informations de mise à jour invalides. Réessaie plus tard."},
        {"no windows entry", json{{"code", 200}}, "Vérification Windows indisponible. Tu peux continuer à jouer."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        shell.toasts.clear();
        site.publish(r.manifest);
        u->check(true);
        ASSERT_TRUE(pump_until([&] { return !u->checking; }));
        EXPECT_EQ(shell.toasts, std::vector<std::string>{r.toast});
        EXPECT_EQ(u->release, entry); // the release found earlier stays held
    }
    shell.toasts.clear();
    fs::remove(site.dir / "release.json");
    u->check(true);
    ASSERT_TRUE(pump_until([&] { return !u->checking; }));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"Vérification indisponible. Réessaie plus tard."});
    // Automatic checks say nothing.
    shell.toasts.clear();
    // The manifest is still deleted, so this check fails just as the manual one did. Only the
    // silence differs.
    u->check(false);
    ASSERT_TRUE(pump_until([&] { return !u->checking; }));
    EXPECT_TRUE(shell.toasts.empty());
}

TEST_F(WindowsTest, GoodInstallHandsOverAndQuits) {
    const std::string bytes = random_bytes(50000);
    site.publish(json{{"windows", windows_entry(bytes, "0.2.0-beta")}});
    host.safe = true;
    auto u = make();
    download(*u);
    ASSERT_TRUE(u->package_ready);
    u->press_main();
    // This has to be an ASSERT because the next lines index starts[0], which would be out of range
    // if no process had been started.
    ASSERT_EQ(host.starts.size(), 1u);
    const fs::path updates = host.user_data / "updates";
    // The program that runs is a copy in the user data folder, not the one beside the game,
    // because the game folder is the target it has to update.
    EXPECT_EQ(host.starts[0].program, updates / "Velkora Update.exe");
    EXPECT_EQ(host.starts[0].args, std::vector<std::string>{(updates / "install-job.json").string()});
    EXPECT_EQ(read_all(updates / "Velkora Update.exe"), tool);
    const json job = json::parse(read_all(updates / "install-job.json"));
    // The job file is the whole hand-over to the update program. It repeats the digest so that the
    // archive can be checked again, and keeps the full version with its suffix although the
    // archive's name has none.
    EXPECT_EQ(job, (json{{"target", host.folder.string()},
                         {"archive", archive().string()},
                         {"sha256", digest(bytes)},
                         {"version", "0.2.0-beta"},
                         {"pid", 4242},
                         {"restart", true},
                         {"safe_graphics", true}}));
    EXPECT_EQ(shell.saves, 1);
    EXPECT_EQ(host.quits, 1);
    EXPECT_TRUE(u->installing);
    EXPECT_FALSE(shell.shown.main.enabled);
    u->press_main(); // an installation started: refused silently
    EXPECT_EQ(host.starts.size(), 1u);
}

TEST_F(WindowsTest, InstallRefusals) {
    const std::string bytes = random_bytes(40000);
    // Each spoil function runs after a good download and before the install press, so the refusal
    // must come from checks made at install time and not from the earlier state.
    const struct {
        const char* what;
        std::function<void(WindowsTest&, WindowsUpdate&)> spoil;
        const char* text;
    } rows[] = {
        {"wrong executable name", [](WindowsTest& t, WindowsUpdate&) { t.host.name = "velkora.exe"; },
         "L’outil de mise à jour manque. Réinstalle le dossier Windows complet."},
        {"no update program", [](WindowsTest& t, WindowsUpdate&) { fs::remove(t.host.folder / "Velkora Update.exe"); },
         "L’outil de mise à jour manque. Réinstalle le dossier Windows complet."},
        {"update program changed", [](WindowsTest& t, WindowsUpdate&) { write_file(t.host.folder / "Velkora Update.exe", "MZ autre"); },
         BAD_TOOL},
        {"build file not an object", [](WindowsTest& t, WindowsUpdate&) { write_file(t.build_file, "[1]"); }, BAD_TOOL},
        {"copied program changed before start",
         [](WindowsTest& t, WindowsUpdate& u) {
             // The prepared hook runs after the copy is made and before it starts. Changing the
             // copy there shows that its digest is checked at that point too, not just on the
             // source program.
             u.prepared = [&t] { write_file(t.host.user_data / "updates" / "Velkora Update.exe", "MZ piégé"); };
         },
         BAD_TOOL},
        {"archive changed after the download",
         [](WindowsTest& t, WindowsUpdate&) { write_file(t.archive(), "PK autre"); }, BAD_ARCHIVE},
        {"job file cannot be opened",
         [](WindowsTest& t, WindowsUpdate&) { fs::create_directories(t.host.user_data / "updates" / "install-job.json"); },
         "Impossible de préparer l’installation."},
        {"no process starts", [](WindowsTest& t, WindowsUpdate&) { t.host.start_ok = false; },
         "Installation indisponible. Le jeu reste ouvert."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A row can leave a changed copy, a damaged archive or a directory named install-job.json
        // behind. Removing the whole folder keeps those from deciding the next row's result.
        fs::remove_all(host.user_data);
        write_file(host.folder / "Velkora Update.exe", tool);
        write_file(build_file, json{{"sha256", digest(tool)}}.dump());
        host.name = "Velkora Ravu The Game.exe";
        host.start_ok = true;
        host.starts.clear();
        host.quits = 0;
        shell = FakeShell{};
        site.publish(json{{"windows", windows_entry(bytes)}});
        auto u = make();
        download(*u);
        ASSERT_TRUE(u->package_ready);
        r.spoil(*this, *u);
        u->press_main();
        EXPECT_EQ(shell.shown.status, r.text);
        EXPECT_EQ(shell.shown.main.text, "RÉESSAYER");
        // Any refusal clears package_ready, so the same package cannot go straight to another
        // install. The game must also stay open, hence the check on quits.
        EXPECT_FALSE(u->package_ready);
        EXPECT_EQ(host.quits, 0);
        // The last row does reach the start call and fails there, so its list of starts is left
        // unchecked. The other rows must stop before that call.
        if (std::string(r.what) != "no process starts") {
            EXPECT_TRUE(host.starts.empty());
        }
        // This compares pointers, which works because the row was filled from the same constant. A
        // wrong archive digest must also delete the file, so that a later attempt cannot use it
        // again.
        if (r.text == BAD_ARCHIVE) {
            EXPECT_FALSE(fs::exists(archive()));
        }
    }
}

TEST_F(WindowsTest, SilentInstallRefusals) {
    const std::string bytes = random_bytes(30000);
    site.publish(json{{"windows", windows_entry(bytes)}});
    const struct {
        const char* what;
        std::function<void(WindowsTest&, WindowsUpdate&)> set;
    } rows[] = {
        {"match", [](WindowsTest& t, WindowsUpdate&) { t.shell.match = true; }},
        {"lobby or room", [](WindowsTest& t, WindowsUpdate&) { t.shell.network = true; }},
        {"not ready", [](WindowsTest&, WindowsUpdate& u) { u.package_ready = false; }},
        {"download running", [](WindowsTest&, WindowsUpdate& u) { u.downloading = true; }},
        {"installing", [](WindowsTest&, WindowsUpdate& u) { u.installing = true; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        shell = FakeShell{};
        auto u = make();
        download(*u);
        ASSERT_TRUE(u->package_ready);
        // The state is set after the download, since a match or a lobby set earlier would have
        // kept the offer from opening.
        r.set(*this, *u);
        const std::string before = shell.shown.status;
        // install is called directly because the main button starts a download when the package is
        // not ready. These refusals must leave the status, saves and archive as they were.
        u->install();
        EXPECT_TRUE(host.starts.empty());
        EXPECT_EQ(host.quits, 0);
        EXPECT_EQ(shell.shown.status, before);
        EXPECT_EQ(shell.saves, 0);
        EXPECT_TRUE(fs::exists(archive()));
    }
    // Outside an installed build, the download is refused.
    host.is_installed = false;
    shell = FakeShell{};
    auto u = make();
    u->check();
    ASSERT_TRUE(pump_until([&] { return !u->checking; }));
    u->tick(0);
    u->press_main();
    EXPECT_EQ(shell.shown.status, "Disponible dans la version Windows installée.");
    EXPECT_EQ(shell.shown.main.text, "RÉESSAYER");
}

TEST_F(WindowsTest, StartupLineAndEnableRule) {
    // Checks are enabled only when the build is exported and neither test flag is set. Each
    // disabled row changes just one of the three, so each condition is shown to be enough by
    // itself.
    const struct {
        bool exported, test_mode, test_data;
        const char* line;
        bool checks;
    } rows[] = {
        {true, false, false, "WINDOWS_UPDATE_STARTUP exported=true enabled=true\n", true},
        {false, false, false, "WINDOWS_UPDATE_STARTUP exported=false enabled=false\n", false},
        {true, true, false, "WINDOWS_UPDATE_STARTUP exported=true enabled=false\n", false},
        {true, false, true, "WINDOWS_UPDATE_STARTUP exported=true enabled=false\n", false},
    };
    site.publish(json{{"windows", windows_entry("PK")}});
    for (const auto& r : rows) {
        host.is_exported = r.exported;
        auto u = make();
        // The capture surrounds setup alone, so the comparison covers exactly the one line it
        // prints, including the line end.
        testing::internal::CaptureStdout();
        u->setup(r.test_mode, r.test_data);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.line);
        // The flag is read before any events are pumped, so setup itself must have started the
        // check. In the disabled rows the wait below ends at once and no release is held.
        EXPECT_EQ(u->checking, r.checks);
        pump_until([&] { return !u->checking; });
        EXPECT_EQ(!u->release.empty(), r.checks);
    }
}

} // namespace
} // namespace velkora::test
