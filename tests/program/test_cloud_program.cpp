// The whole program with the cloud save and the start-up downloads against the local test game
// API: the account's club on the home page, a credit grant paid once, and the caches of the
// remote configuration and the official layouts used by a later offline start.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"
#include "ravu/ravu.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Runs the program against a local server and compares the files it leaves in its user folder.
// program() builds the shell command that ties that folder, a virtual display and the server's
// address together. In the first test the folder carries the state from run to run, so the order
// counts: the server's club is installed, a grant is added, and a last run shows that it is not
// added again. The second test lets a game fill its caches, stops the server and starts the
// program once more on the same folder.
std::string program(const fs::path& user, const std::string& origin, const std::string& args) {
    return "VELKORA_TEST_DATA='" + user.string() + "' XDG_DATA_HOME='" + (user / "xdg").string() +
           "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
           "' --api-origin='" +
           origin + "' " + args;
}

// The copy in the temporary folder outlives the user folder, which the tests remove. A failed copy
// only sets the error code and does not fail the test.
void keep_capture(const fs::path& png, const std::string& name) {
    std::error_code ec;
    fs::copy_file(png, fs::temp_directory_path() / name, fs::copy_options::overwrite_existing, ec);
}

TEST(ProgramCloud, TheAccountsClubComesHomeAndAGrantIsPaidOnce) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    server.seed({{"handle", "sam"}, {"password", "mot-de-passe"}, {"consent", true}});
    const json login = server.api("POST", "/login", {{"handle", "sam"}, {"password", "mot-de-passe"}}).json();
    const std::string token = login.value("token", "");
    ASSERT_FALSE(token.empty());

    // The server's set: "SERVEUR FC" with 345 credits.
    const auto user = fresh_dir("cloud-program");
    // A starter club supplies a complete state, of which only the name and the credits are
    // changed, so those two fields tell the server's club from the device's.
    Ravu starter;
    starter.setup("");
    starter.save();
    json club = starter.state;
    club["name"] = "SERVEUR FC";
    club["credits"] = 345;
    ASSERT_EQ(server.api("POST", "/account/save", {{"revision", 0}, {"files", {{"ravu.json", club}}}}, token)
                  .status,
              200);

    // The device holds "LOCAL FC".
    json local = club;
    local["name"] = "LOCAL FC";
    local["credits"] = 20;
    std::ofstream(user / "ravu.json") << local.dump(1, '\t');
    // With a token, its user and the same origin that --api-origin gets, the program starts
    // already signed in.
    std::ofstream(user / "online-session.json")
        << json{{"token", token}, {"user", login["user"]}, {"origin", server.origin()}}.dump();

    const auto png = user / "menu.png";
    const RunResult first = run(program(user, server.origin(), "--qa=menu --capture='" + png.string() + "'"));
    EXPECT_EQ(first.exit_code, 0) << first.out;
    const json installed = json::parse(read_all(user / "ravu.json"));
    EXPECT_EQ(installed.value("name", ""), "SERVEUR FC");
    EXPECT_EQ(installed.value("credits", 0), 345);
    EXPECT_EQ(json::parse(read_all(user / "ravu.json.before-cloud")).value("name", ""), "LOCAL FC");
    // The local club was kept aside too.
    bool kept = false;
    // The names of the backup folders are not known here, so each one is searched, and one holding
    // "LOCAL FC" is enough.
    for (const auto& d : fs::directory_iterator(user / "cloud-backups"))
        kept = kept || json::parse(read_all(d.path() / "ravu.json")).value("name", "") == "LOCAL FC";
    EXPECT_TRUE(kept);
    keep_capture(png, "velkora-cloud-home.png");

    // A grant of 12: paid and told once.
    server.control("grant", {{"handle", "sam"}, {"id", "essai-12"}, {"amount", 12}, {"revision", 50}});
    const auto png2 = user / "grant.png";
    const RunResult second =
        run(program(user, server.origin(), "--qa=menu --capture='" + png2.string() + "'"));
    EXPECT_EQ(second.exit_code, 0) << second.out;
    const json paid = json::parse(read_all(user / "ravu.json"));
    // The server club's 345 plus the grant's 12.
    EXPECT_EQ(paid.value("credits", 0), 357);
    EXPECT_EQ(paid["credit_grants_applied"], json::array({"essai-12"}));
    keep_capture(png2, "velkora-cloud-grant.png");

    // Same folder and same server, with no new grant: a second payment would show as 369 instead
    // of 357.
    const auto png3 = user / "again.png";
    const RunResult third =
        run(program(user, server.origin(), "--qa=menu --capture='" + png3.string() + "'"));
    EXPECT_EQ(third.exit_code, 0) << third.out;
    EXPECT_EQ(json::parse(read_all(user / "ravu.json")).value("credits", 0), 357);
    keep_capture(png3, "velkora-cloud-again.png");
    fs::remove_all(user);
}

TEST(ProgramCloud, StartUpDownloadsAreCachedForAnOfflineStart) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    const auto user = fresh_dir("downloads-program");
    // Without a test mode; stopped once both downloads are answered.
    const pid_t pid = ::fork();
    // setsid() makes the child the leader of a new process group whose id is its pid, which gives
    // stop_group() one id for the shell and what it starts. _exit() is reached only if execl()
    // fails, and leaves without running the test program's own exit work in the copy.
    if (pid == 0) {
        ::setsid();
        const std::string cmd = program(user, server.origin(), "") + " >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Each successful answer for either path adds one. The count must be exactly two, so a third
    // download would fail the check after the loop.
    const auto answered = [&] {
        int n = 0;
        for (const json& e : server.log())
            n += (e.value("path", "") == "/configuration" || e.value("path", "") == "/layouts") &&
                 e.value("status", 0) == 200;
        return n == 2;
    };
    const auto fixture = [](const char* name) {
        return read_all(fs::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures" / name);
    };
    // An answer in the server's log does not mean the file is written yet, so the wait also needs
    // both caches to equal the fixtures byte for byte. A half-written file does not count.
    const auto cached = [&] {
        return read_all(user / "game-configuration.json") == fixture("configuration.json") &&
               read_all(user / "layouts-officiels.json") == fixture("layouts.json");
    };
    // The loop gives up after 60 seconds without failing by itself. The checks after it tell which
    // part is missing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(answered() && cached()) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop_group(pid);
    // The server is still running here, as its log has to be asked once more.
    EXPECT_TRUE(answered());
    EXPECT_EQ(read_all(user / "game-configuration.json"), fixture("configuration.json"));
    EXPECT_EQ(read_all(user / "layouts-officiels.json"), fixture("layouts.json"));

    // Offline, the library lists the downloaded layout.
    const std::string origin = server.origin();
    // The origin was read beforehand, and the next run gets the same address, where this server no
    // longer answers.
    server.stop();
    const auto png = user / "library.png";
    const RunResult r = run(program(user, origin, "--qa=library --capture='" + png.string() + "'"));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    keep_capture(png, "velkora-downloaded-library.png");
    fs::remove_all(user);
}

} // namespace
} // namespace velkora::test
