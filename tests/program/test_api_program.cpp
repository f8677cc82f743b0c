// The whole program against the local test game API: a stored login at start-up, a login the
// server no longer knows, and an origin the program refuses.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "api_process.h"
#include "program_run.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

RunResult run_menu(const std::filesystem::path& user, const std::string& origin, const std::filesystem::path& png) {
    return run("VELKORA_TEST_DATA='" + user.string() +
               "' QT_QPA_PLATFORM=xcb ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' '" VELKORA_EXE
               "' --api-origin='" +
               origin + "' --qa=menu --capture='" + png.string() + "'");
}

void write_login(const std::filesystem::path& user, const json& session) {
    std::ofstream(user / "online-session.json") << session.dump();
}

// The paths the server saw, each with its status and whether Authorization was sent.
std::vector<std::string> seen(ApiProcess& server) {
    std::vector<std::string> out;
    for (const json& e : server.log())
        out.push_back(e.value("method", "") + " " + e.value("path", "") + " " + std::to_string(e.value("status", 0)) +
                      (e.value("authorization", false) ? " +auth" : ""));
    return out;
}

// Takes the presence pings out of `calls` and counts them: a signed-in start sends its first in
// its first frame, beside the login steps.
int take_presence(std::vector<std::string>& calls, const std::string& ping) {
    const auto n = std::count(calls.begin(), calls.end(), ping);
    calls.erase(std::remove(calls.begin(), calls.end(), ping), calls.end());
    return static_cast<int>(n);
}

// No file of `dir` but the login file holds `token`.
void expect_token_only_in_login_file(const std::filesystem::path& dir, const std::string& token) {
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
        if (!f.is_regular_file() || f.path().filename() == "online-session.json") continue;
        EXPECT_EQ(read_all(f.path()).find(token), std::string::npos) << f.path();
    }
}

TEST(ProgramApi, StoredLoginStartsTheLoginStepsAndTakesThePublicName) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    server.seed({{"handle", "lou"}, {"password", "mot-de-passe"}, {"displayName", "Lou des Dunes"}});
    const json login = server.api("POST", "/login", {{"handle", "lou"}, {"password", "mot-de-passe"}}).json();
    const std::string token = login.value("token", "");
    ASSERT_FALSE(token.empty()) << login.dump();
    server.control("log/clear");

    const auto user = fresh_dir("api-signed-in");
    json stored_user = login["user"];
    stored_user.erase("displayName");
    write_login(user, {{"token", token}, {"user", stored_user}, {"cloud_revision", 0}, {"origin", server.origin()}});
    const auto png = user / "menu.png";
    const RunResult r = run_menu(user, server.origin(), png);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("CAPTURE " + png.string() + " 0\n"), std::string::npos) << r.out;
    // The login's sync (the account has not consented yet), then its public name; and the presence.
    std::vector<std::string> calls = seen(server);
    EXPECT_EQ(take_presence(calls, "POST /presence 200 +auth"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"GET /account/save 428 +auth", "GET /profile/public 200 +auth"}));

    const json file = json::parse(read_all(user / "online-session.json"), nullptr, false);
    EXPECT_EQ(file.value("token", ""), token);
    EXPECT_EQ(file["user"].value("displayName", ""), "Lou des Dunes");
    EXPECT_EQ(file["user"]["id"], login["user"]["id"]);

    // The token shows nowhere else: not in what the program or the server printed, nor in their files.
    EXPECT_EQ(r.out.find(token), std::string::npos);
    EXPECT_EQ(server.output().find(token), std::string::npos);
    expect_token_only_in_login_file(user, token);
    expect_token_only_in_login_file(server.data(), token);
    std::filesystem::copy_file(png, std::filesystem::temp_directory_path() / "velkora-api-signed-in.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(user);
}

TEST(ProgramApi, LoginTheServerNoLongerKnowsSignsOut) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    const std::string token = "ffffeeeeddddccccbbbbaaaa99998888ffffeeeeddddccccbbbbaaaa99998888";
    const auto user = fresh_dir("api-expired");
    write_login(user, {{"token", token},
                       {"user", {{"id", "41"}, {"handle", "ancien"}}},
                       {"cloud_hash", "abc"},
                       {"cloud_revision", 4},
                       {"origin", server.origin()}});
    const auto png = user / "menu.png";
    const RunResult r = run_menu(user, server.origin(), png);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // The login's first call, its sync, signs out; nothing follows. The first frame's presence
    // ping left with the stored token before that answer.
    std::vector<std::string> calls = seen(server);
    EXPECT_LE(take_presence(calls, "POST /presence 401 +auth"), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"GET /account/save 401 +auth"});
    const json file = json::parse(read_all(user / "online-session.json"), nullptr, false);
    EXPECT_EQ(file.value("token", "?"), "");
    EXPECT_TRUE(file["user"].empty());
    // The cloud bookkeeping stays for the next account.
    EXPECT_EQ(file.value("cloud_hash", ""), "abc");
    EXPECT_EQ(file.value("cloud_revision", 0), 4);
    EXPECT_EQ(file.value("cloud_owner", ""), "41");
    EXPECT_EQ(r.out.find(token), std::string::npos);
    EXPECT_EQ(server.output().find(token), std::string::npos);
    std::filesystem::copy_file(png, std::filesystem::temp_directory_path() / "velkora-api-signed-out.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(user);
}

TEST(ProgramApi, RefusedOriginKeepsTheBuildsOrigin) {
    if (!xvfb_present()) GTEST_SKIP() << "xvfb-run is not installed";
    ApiProcess server;
    ASSERT_TRUE(server.start());
    const auto user = fresh_dir("api-refused");
    // A plain http origin that is not loopback is refused; the login written for it does not hold.
    const std::string origin = "http://jeu.example:" + std::to_string(server.port());
    write_login(user, {{"token", "jeton-de-test"}, {"origin", origin}});
    const auto png = user / "menu.png";
    const RunResult r = run_menu(user, origin, png);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Origine du jeu en ligne refusée : " + origin), std::string::npos) << r.out;
    EXPECT_TRUE(server.log().empty());
    EXPECT_EQ(r.out.find("jeton-de-test"), std::string::npos);
    std::filesystem::remove_all(user);
}

} // namespace
} // namespace velkora::test
