// The play-time counter: its file rule, counting in the foreground with capped frames, the files
// it keeps or leaves alone, and the reports to the local test game API.
#include <fstream>

#include "api_fixture.h"
#include "online/playtime.h"
#include "platform/files/save_file.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

const char* const DEVICE = "0123456789abcdef0123456789abcdef";

json good_state() {
    return {{"schema", 1},
            {"device", DEVICE},
            {"totals", {{"guest", 12}, {"7", 3600}}},
            {"remote", {{"7", {{"total_seconds", 7200}, {"device_seconds", 3000}}}}}};
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::trunc | std::ios::binary) << text;
}

TEST(PlaytimeRules, ValidStates) {
    const struct {
        const char* name;
        std::function<void(json&)> change;
        bool valid;
    } rows[] = {
        {"a whole state", [](json&) {}, true},
        {"no remote", [](json& s) { s.erase("remote"); }, true},
        {"schema as a real", [](json& s) { s["schema"] = 1.0; }, true},
        {"schema 2", [](json& s) { s["schema"] = 2; }, false},
        {"a 31-character device", [](json& s) { s["device"] = std::string(DEVICE).substr(1); }, false},
        {"an upper-case device", [](json& s) { s["device"] = "0123456789ABCDEF0123456789ABCDEF"; }, false},
        {"ten years", [](json& s) { s["totals"]["guest"] = 315576000; }, true},
        {"315,576,001 seconds", [](json& s) { s["totals"]["guest"] = 315576001; }, false},
        {"1.5 seconds", [](json& s) { s["totals"]["guest"] = 1.5; }, false},
        {"a whole real", [](json& s) { s["totals"]["guest"] = 12.0; }, true},
        {"a negative total", [](json& s) { s["totals"]["guest"] = -1; }, false},
        {"a total as text", [](json& s) { s["totals"]["guest"] = "12"; }, false},
        {"totals as a list", [](json& s) { s["totals"] = json::array(); }, false},
        {"an answer without device_seconds", [](json& s) { s["remote"]["7"].erase("device_seconds"); }, false},
        {"an answer of 0.5 s", [](json& s) { s["remote"]["7"]["total_seconds"] = 0.5; }, false},
        {"remote as a number", [](json& s) { s["remote"] = 3; }, false},
        {"a list", [](json& s) { s = json::array(); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        json s = good_state();
        row.change(s);
        EXPECT_EQ(Playtime::valid(s), row.valid);
    }
}

TEST(PlaytimeRules, TimeText) {
    EXPECT_EQ(Playtime::format_time(3725), "1 h 02 min");
    EXPECT_EQ(Playtime::format_time(59), "0 h 00 min");
    EXPECT_EQ(Playtime::format_time(7800), "2 h 10 min");
    EXPECT_EQ(Playtime::format_time(360000), "100 h 00 min");
}

class PlaytimeFiles : public ::testing::Test {
protected:
    void SetUp() override { folder = scratch_dir("playtime"); }
    fs::path file() const { return folder / Playtime::FILE_NAME; }
    fs::path backup() const { return files::sibling(file(), ".bak"); }
    json on_disk() const { return json::parse(read_all(file()), nullptr, false); }
    fs::path folder;
};

TEST_F(PlaytimeFiles, CountsForegroundTimeWithCappedFrames) {
    Playtime p;
    p.setup(nullptr, folder);
    // A new state is written at once, with a fresh device id.
    ASSERT_TRUE(fs::exists(file()));
    const json first = on_disk();
    EXPECT_TRUE(Playtime::valid(first));
    EXPECT_NE(first["device"], DEVICE);
    EXPECT_EQ(first["totals"], json::object());

    p.tick(12.0); // one long frame counts 5 s
    EXPECT_EQ(p.total("guest"), 5);
    for (int i = 0; i < 3; ++i)
        p.tick(0.4);
    EXPECT_EQ(p.total("guest"), 6); // 1.2 s: one second, the rest kept
    // In the background nothing counts; the first frame back counts nothing either.
    p.focus_changed(false);
    EXPECT_EQ(on_disk()["totals"]["guest"], 6); // the focus loss saved
    p.tick(3.0);
    p.focus_changed(true);
    p.tick(4.0);
    EXPECT_EQ(p.total("guest"), 6);
    p.tick(1.0);
    EXPECT_EQ(p.total("guest"), 7);
    EXPECT_EQ(p.seconds(), 7);
    EXPECT_EQ(p.description(), "0 h 00 min\nApplication au premier plan, menus et matchs.\n"
                               "Temps mesuré depuis cette mise à jour.");
    // The save at 10 s keeps the previous valid file as the backup.
    p.tick(0.9);
    EXPECT_EQ(on_disk()["totals"]["guest"], 8);
    EXPECT_TRUE(Playtime::valid(json::parse(read_all(backup()))));
    EXPECT_EQ(json::parse(read_all(backup()))["device"], first["device"]);
}

TEST_F(PlaytimeFiles, TheFilesItKeepsAndTheOnesItLeavesAlone) {
    // A broken main file: the backup is taken.
    write(file(), "{pas du json");
    write(backup(), good_state().dump());
    {
        Playtime p;
        p.setup(nullptr, folder);
        EXPECT_TRUE(p.enabled);
        EXPECT_EQ(p.total("7"), 3600);
        EXPECT_EQ(on_disk()["device"], DEVICE); // saved again from the backup's state
    }
    // Both present and invalid: measuring stops for the run and nothing is written.
    json bad = good_state();
    bad["schema"] = 2;
    write(file(), bad.dump());
    write(backup(), "[]");
    const std::string main_bytes = read_all(file()), backup_bytes = read_all(backup());
    {
        Playtime p;
        p.setup(nullptr, folder);
        EXPECT_FALSE(p.enabled);
        EXPECT_EQ(p.description(), "Compteur indisponible dans cette session.");
        p.tick(30.0);
        p.focus_changed(false);
        EXPECT_FALSE(p.save());
    }
    EXPECT_EQ(read_all(file()), main_bytes);
    EXPECT_EQ(read_all(backup()), backup_bytes);

    // Measuring off for the run (a test mode): nothing is written either.
    fs::remove(file());
    fs::remove(backup());
    {
        Playtime p;
        p.setup(nullptr, folder, false);
        p.tick(30.0);
        EXPECT_EQ(p.description(), "Compteur indisponible dans cette session.");
    }
    EXPECT_FALSE(fs::exists(file()));

    // A total past ten years makes the state invalid: it is no longer saved.
    write(file(), good_state().dump());
    {
        Playtime p;
        p.setup(nullptr, folder);
        p.state["totals"]["guest"] = Playtime::MAX_SECONDS;
        p.tick(1.0);
        EXPECT_FALSE(p.save());
    }
    EXPECT_EQ(json::parse(read_all(file()))["totals"]["guest"], 12);
}

class PlaytimeReports : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        data = scratch_dir("playtime-reports");
    }
    int reports() {
        int n = 0;
        for (const json& e : server.log())
            n += e.value("path", "") == "/account/playtime";
        return n;
    }
    void settle() { ASSERT_TRUE(pump_until([&] { return client->busy() == 0 && !counter.busy; })); }
    fs::path data;
    Playtime counter;
};

TEST_F(PlaytimeReports, ASignInReportsInTheSameTickAndTheAnswerSetsTheTimeShown) {
    counter.setup(client.get(), data);
    counter.tick(3.0);
    EXPECT_EQ(counter.total("guest"), 3);
    const std::string id = sign_in("pia");
    // Another device of this account already counted 4,000 s; this one 500 s by the server's word.
    const std::string device = counter.state["device"];
    ASSERT_EQ(server.api("POST", "/account/playtime", {{"device", "tablette"}, {"total_seconds", 4000}},
                         server.login("pia", "mot-de-passe"))
                  .status,
              200);
    ASSERT_EQ(server.api("POST", "/account/playtime", {{"device", device}, {"total_seconds", 500}},
                         server.login("pia", "mot-de-passe"))
                  .status,
              200);
    server.control("log/clear");
    counter.tick(2.0);
    EXPECT_EQ(counter.account, id);
    EXPECT_TRUE(counter.busy); // the report left in this tick
    settle();
    ASSERT_EQ(reports(), 1);
    EXPECT_EQ(server.log()[0].value("device", ""), device);
    // The server holds 500 s for this device: the local total is raised to it.
    EXPECT_EQ(counter.total(id), 500);
    EXPECT_EQ(counter.seconds(), 4500);
    EXPECT_EQ(json::parse(read_all(data / Playtime::FILE_NAME))["remote"][id]["device_seconds"], 500);

    // Local time not yet acknowledged adds to the account's total.
    counter.remote = {{"total_seconds", 7200}, {"device_seconds", 3000}};
    counter.state["totals"][id] = 3600;
    EXPECT_EQ(counter.seconds(), 7800);
    EXPECT_EQ(counter.description().substr(0, 11), "2 h 10 min\n");

    // Signing out moves counting to the guest at once; signing back in reports again at once.
    const std::string token = client->token;
    client->token.clear();
    counter.tick(2.0);
    EXPECT_EQ(counter.account, "guest");
    EXPECT_EQ(counter.total("guest"), 5);
    EXPECT_EQ(counter.total(id), 3600);
    server.control("log/clear");
    client->token = token;
    counter.tick(0.1);
    EXPECT_TRUE(counter.busy);
    settle();
    EXPECT_EQ(reports(), 1);
}

TEST_F(PlaytimeReports, AnswersThatCannotBeTrustedAreDropped) {
    counter.setup(client.get(), data);
    const std::string id = sign_in("noe");
    counter.tick(1.0);
    settle();
    counter.state["totals"][id] = 100;
    counter.focus_changed(false); // no time counts while the answers come
    const json kept = counter.state["remote"][id];
    const struct {
        const char* name;
        json body;
    } rows[] = {
        {"more than ten years for this device", {{"total_seconds", 315576001}, {"device_seconds", 315576001}}},
        {"a fraction", {{"total_seconds", 10.5}, {"device_seconds", 3}}},
        {"a negative total", {{"total_seconds", -1}, {"device_seconds", 3}}},
        {"no device_seconds", {{"total_seconds", 400}}},
        {"an error", {{"error", "Refusé."}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.fault("/account/playtime", "json", {{"body", row.body}});
        counter.tick(60.0);
        settle();
        EXPECT_EQ(counter.total(id), 100);
        EXPECT_EQ(counter.state["remote"][id], kept);
        EXPECT_TRUE(counter.save()); // saving goes on
    }
    // An answer for a login that was replaced meanwhile is dropped too.
    server.fault("/account/playtime", "json", {{"body", {{"total_seconds", 900}, {"device_seconds", 900}}}});
    counter.tick(60.0);
    client->token = "remplacé";
    settle();
    EXPECT_EQ(counter.total(id), 100);
}

} // namespace
} // namespace velkora::test
