// Friend links through the whole program against the local test game API: a start with
// --friend= reaches the friends hub, which accepts the code; a second start on the data folder of
// a running game hands its link over through the pending file and exits 0, and the running
// game's hub accepts it.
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

class ProgramFriendLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
        ASSERT_TRUE(server.start());
        server.seed({{"handle", "sol"}, {"password", "mot-de-passe"}, {"displayName", "Sol"}});
        server.seed({{"handle", "tom"}, {"password", "mot-de-passe"}, {"consent", true}});
        sol = server.login("sol", "mot-de-passe");
        const std::string url = server.api("POST", "/friends/link", json::object(), sol).json().value("url", "");
        ASSERT_GE(url.size(), 32u);
        code = url.substr(url.size() - 32);
        user = fresh_dir("friend-program");
    }
    void TearDown() override {
        std::error_code ec;
        if (!user.empty()) fs::remove_all(user, ec);
    }
    // tom signed in on `data`, the terms accepted in the per-user folder `terms`.
    void sign_in(const fs::path& data, const fs::path& terms) {
        fs::create_directories(data);
        fs::create_directories(terms);
        const json login = server.api("POST", "/login", {{"handle", "tom"}, {"password", "mot-de-passe"}}).json();
        ASSERT_TRUE(login.contains("token"));
        std::ofstream(data / "online-session.json")
            << json{{"token", login["token"]}, {"user", login["user"]}, {"origin", server.origin()}}.dump();
        std::ofstream(terms / "game-terms.cfg") << "[terms]\nversion=game-2026-10-09\naccepted_at=1767225600\n";
    }
    int count(const std::string& path, int status) {
        int n = 0;
        for (const json& e : server.log())
            n += e.value("path", "") == path && e.value("status", 0) == status;
        return n;
    }
    bool friends_with_tom() {
        const json f = server.api("GET", "/friends", nullptr, sol).json();
        if (f.is_object() && f.contains("friends") && f["friends"].is_array())
            for (const json& e : f["friends"])
                if (e.value("handle", "") == "tom" && e.value("status", "") == "accepted") return true;
        return false;
    }
    template <class F>
    bool wait_for(F done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    }
    // The whole program on the per-user folder of `xdg` (no test-data folder), in its own group.
    pid_t start_game(const fs::path& xdg, const std::string& args) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            const std::string cmd = "exec " + game_command(xdg, args) + " >/dev/null 2>&1";
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    std::string game_command(const fs::path& xdg, const std::string& args) {
        return "env -u VELKORA_TEST_DATA XDG_DATA_HOME='" + xdg.string() +
               "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" +
               std::string(VELKORA_EXE) + "' --api-origin='" + server.origin() + "' " + args;
    }

    ApiProcess server;
    std::string sol, code;
    fs::path user;
};

TEST_F(ProgramFriendLink, AStartWithALinkReachesTheHubWhichAcceptsIt) {
    const fs::path data = user / "saves";
    sign_in(data, user / "xdg" / "velkora-ravu");
    const fs::path shot = user / "hub.png";
    const RunResult r = run("XDG_DATA_HOME='" + (user / "xdg").string() + "' " +
                            display_command(data.string(), "--qa=menu --api-origin='" + server.origin() +
                                                               "' '--friend=zavevodevez://friend?code=" + code +
                                                               "' --capture='" + shot.string() + "'"));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("CAPTURE " + shot.string() + " 0"), std::string::npos) << r.out;
    EXPECT_EQ(count("/friends/link-accept", 200), 1);
    EXPECT_GE(count("/friends", 200), 1); // the hub's lists, after the acceptance
    EXPECT_TRUE(friends_with_tom());
    EXPECT_FALSE(fs::exists(data / "pending-friend.json"));
    EXPECT_GT(fs::file_size(shot), 0u);
}

TEST_F(ProgramFriendLink, ASecondStartHandsItsLinkToTheRunningGameAndLeaves) {
    const fs::path xdg = user / "xdg", data = xdg / "velkora-ravu";
    sign_in(data, data);
    const pid_t first = start_game(xdg, "");
    struct Stop {
        pid_t pid;
        ~Stop() { stop_group(pid); }
    } stop{first};
    // Running and signed in: its lock is taken and its first presence ping went out.
    const bool running =
        wait_for([&] { return fs::exists(data / "velkora-ravu.lock") && count("/presence", 200) > 0; }, 40);
    EXPECT_TRUE(running);
    // The running game's acceptance is held back, so the handed-over file can be seen.
    server.fault("/friends/link-accept", "slow", {{"delay_ms", 6000}});
    const auto t0 = std::chrono::steady_clock::now();
    const RunResult second =
        run("timeout 60 " + game_command(xdg, "'--friend=zavevodevez://friend?code=" + code + "'"));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(second.exit_code, 0) << second.out;
    EXPECT_EQ(read_all(data / "pending-friend.json"), code);
    EXPECT_EQ(fs::file_size(data / "pending-friend.json"), 32u);
    // The running game reads the file within 0.5 s, opens its hub and accepts the code.
    EXPECT_TRUE(wait_for([&] { return count("/friends/link-accept", 200) == 1; }, 20));
    EXPECT_TRUE(wait_for([&] { return !fs::exists(data / "pending-friend.json"); }, 10));
    EXPECT_TRUE(friends_with_tom());
    std::printf("second start handed over and exited in %.1f s\n", took);
}

} // namespace
} // namespace velkora::test
