// The whole program outside test modes and without a test-data folder keeps "playtime.json" in
// the user data folder and, signed in, reports this device's time to the local test game API.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Seeds an account, starts the game in a child process, then polls its data folder and the API log
// until both name the same device.
TEST(ProgramPlaytime, ASignedInRunKeepsItsFileAndReportsItsDevice) {
    if (run("command -v xvfb-run >/dev/null").exit_code != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    server.seed({{"handle", "tom"}, {"password", "mot-de-passe"}, {"consent", true}});
    const json login = server.api("POST", "/login", {{"handle", "tom"}, {"password", "mot-de-passe"}}).json();
    ASSERT_TRUE(login.contains("token"));

    const auto user = fresh_dir("playtime-program");
    const fs::path data = user / "xdg" / "velkora-ravu";
    fs::create_directories(data);
    // The temporary stream closes at the end of this statement, so the login is fully written
    // before the game starts.
    std::ofstream(data / "online-session.json")
        << json{{"token", login["token"]}, {"user", login["user"]}, {"origin", server.origin()}}.dump();

    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // setsid makes the child leader of a new group whose id is `pid`, so the shell, xvfb-run and
    // the game can be stopped together. _exit is reached only if execl fails, and skips the exit
    // handlers copied from the test process.
    if (pid == 0) {
        ::setsid();
        const std::string cmd = "env -u VELKORA_TEST_DATA XDG_DATA_HOME='" + (user / "xdg").string() +
                                "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" +
                                std::string(VELKORA_EXE) + "' --api-origin='" + server.origin() + "' >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The id in the file, or "" while the text does not parse, as with a half-written file: parse
    // is told not to throw.
    const auto device = [&] {
        const json state = json::parse(read_all(data / "playtime.json"), nullptr, false);
        return state.is_object() && state.contains("device") && state["device"].is_string()
                   ? state["device"].get<std::string>()
                   : std::string();
    };
    // Without the `d.empty()` test, a log entry lacking a device would match a file not yet
    // written, both being "".
    const auto reported = [&] {
        const std::string d = device();
        for (const json& e : server.log())
            if (e.value("path", "") == "/account/playtime" && e.value("status", 0) == 200 && !d.empty() &&
                e.value("device", "") == d)
                return true;
        return false;
    };
    // -1 means not seen yet; otherwise seconds since before the fork, so display start-up counts
    // too.
    double written_after = -1;
    const auto end = started + std::chrono::seconds(40);
    while (!reported() && std::chrono::steady_clock::now() < end) {
        if (written_after < 0 && !device().empty())
            written_after = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop_group(pid);
    EXPECT_FALSE(device().empty());
    EXPECT_TRUE(reported());
    std::printf("playtime.json written %.1f s after the start\n", written_after);
    fs::remove_all(user);
}

} // namespace
} // namespace velkora::test
