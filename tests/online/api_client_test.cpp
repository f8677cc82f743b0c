// The game API client against the local test game API: the outcome of every kind of answer,
// the sign-in and sign-out rules, the login file, the order of the login steps, and TLS.
#include <QSslCertificate>
#include <sys/stat.h>

#include "api_fixture.h"
#include "platform/net/http_client.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

const std::string CONSENT = "Accepte les conditions pour synchroniser ta progression.";

// One request and what its callback should get. kept_key names a field that must still be in the
// result, which tells an answer passed on with its fields from one replaced by a bare error.
struct ResultRow {
    const char* name;
    const char* fault; // fault on the path's next answer, "" for none
    json fault_args;
    const char* path;
    const char* error; // nullptr: a success
    int http_status;   // -1: none
    const char* kept_key = nullptr;
};

// All rows share one signed-in client, so each also checks that the token outlives the failures
// before it.
TEST_F(ApiClientTest, EveryKindOfAnswerGivesItsResult) {
    sign_in("ana");
    const std::string token = client->token;
    // A JSON object that comes with an error status or an error text keeps its http_status, even
    // when that is 200. A list, an empty body or plain text gives INVALID without a status. The
    // two size rows stand on either side of the limit: 2,500,000 bytes pass, one byte more ends as
    // NO_ANSWER.
    const ResultRow rows[] = {
        {"error with 428", "", {}, "/account/save", CONSENT.c_str(), 428},
        {"error with 400", "answer", {{"status", 400}, {"body", R"({"error":"Requête refusée."})"}, {"type", "application/json"}},
         "/profile/public", "Requête refusée.", 400},
        {"error with 200", "error200", {}, "/profile/public", "Refusé par le serveur.", 200, "detail"},
        {"500 without error", "status500", {}, "/profile/public", Online::INVALID, 500, "detail"},
        {"a list", "list", {}, "/profile/public", Online::INVALID, -1},
        {"an empty body", "empty", {}, "/profile/public", Online::INVALID, -1},
        {"text that is not JSON", "text", {}, "/profile/public", Online::INVALID, -1},
        {"a stall", "stall", {}, "/profile/public", Online::NO_ANSWER, -1},
        {"a cut connection", "cut", {{"times", 3}}, "/profile/public", Online::NO_ANSWER, -1},
        {"2,500,001 bytes", "size", {{"bytes", 2500001}}, "/profile/public", Online::NO_ANSWER, -1},
        {"2,500,000 bytes", "size", {{"bytes", 2500000}}, "/profile/public", nullptr, -1, "pad"},
        {"token on another path", "token", {}, "/profile/public", nullptr, -1, "token"},
        {"a plain answer", "", {}, "/profile/public", nullptr, -1, "displayName"},
    };
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (*row.fault) server.fault(row.path, row.fault, row.fault_args);
        const json r = call(row.path);
        if (row.error) {
            EXPECT_EQ(r.value("error", ""), row.error);
        } else {
            EXPECT_FALSE(r.contains("error")) << r.dump().substr(0, 200);
        }
        // A negative value means the key must be absent, which is stricter than a status of 0.
        if (row.http_status < 0) {
            EXPECT_FALSE(r.contains("http_status"));
        } else {
            EXPECT_EQ(r.value("http_status", 0), row.http_status);
        }
        if (row.kept_key) {
            EXPECT_TRUE(r.contains(row.kept_key));
        }
        // Nothing of this signs the account in or out.
        EXPECT_EQ(client->token, token);
    }

    // None of these runs leaves the token in the server's output or files.
    EXPECT_EQ(server.output().find(token), std::string::npos);
    for (const auto& f : std::filesystem::recursive_directory_iterator(server.data())) {
        if (f.is_regular_file()) {
            EXPECT_EQ(read_all(f.path()).find(token), std::string::npos) << f.path();
        }
    }

    // No listener, and an address the client refuses to use.
    client->endpoint = "http://127.0.0.1:" + std::to_string(free_tcp_port()) + "/game-api";
    EXPECT_EQ(call("/profile/public").value("error", ""), Online::NO_ANSWER);
    // Plain http to an address that is not loopback is refused, and so is ftp even on loopback.
    // Both give NO_START, which callers can tell from the NO_ANSWER of a port that does not reply.
    client->endpoint = "http://192.0.2.1/game-api";
    EXPECT_EQ(call("/profile/public").value("error", ""), Online::NO_START);
    client->endpoint = "ftp://127.0.0.1/game-api";
    EXPECT_EQ(call("/profile/public").value("error", ""), Online::NO_START);
}

// The redirect points at a second server that is really listening. NO_ANSWER alone would not show
// that the client stayed away from it; the empty log does.
TEST_F(ApiClientTest, RedirectIsNoAnswerAndTheOtherPortHearsNothing) {
    ApiProcess other;
    ASSERT_TRUE(other.start());
    sign_in("bea");
    server.fault("/friends", "redirect", {{"port", other.port()}});
    EXPECT_EQ(call("/friends").value("error", ""), Online::NO_ANSWER);
    EXPECT_TRUE(other.log().empty()) << other.log().dump();
}

TEST_F(ApiClientTest, Unauthorized401SignsOutOnlyTheAccountThatMadeTheCall) {
    const std::string id = sign_in("cleo");
    // Values that a sign-out could wipe. They are set by hand and saved so that the checks further
    // down can show that a 401 clears the token and the user but leaves these four alone.
    client->cloud_revision = 7;
    client->cloud_hash = "abc";
    client->cloud_owner = id;
    client->cloud_ready = true;
    client->save_session();

    // A wrong password on "/login" leaves the stored login byte for byte.
    const std::string before = session_text();
    const json wrong = call("/login", {{"handle", "cleo"}, {"password", "faux"}});
    EXPECT_EQ(wrong.value("http_status", 0), 401);
    EXPECT_EQ(session_text(), before);
    EXPECT_FALSE(client->token.empty());

    // A 401 to a call made with an older token leaves the new login alone.
    const std::string current = client->token;
    // The older token is in place only while the request starts. When its 401 comes back,
    // client->token differs from the one the call was made with, so the sign-out must not happen.
    client->token = "older-token";
    bool got = false;
    client->request("/friends", [&](const json&) { got = true; });
    client->token = current;
    ASSERT_TRUE(pump_until([&] { return got; }));
    EXPECT_EQ(client->token, current);

    // The server forgets the token: the next call signs out locally, without "/logout".
    server.api("POST", "/logout", json::object(), current);
    // Removes the "/logout" that the test itself has just sent, so that any such entry found later
    // comes from the client.
    server.control("log/clear");
    const json r = call("/friends");
    EXPECT_EQ(r.value("http_status", 0), 401);
    EXPECT_EQ(client->token, "");
    EXPECT_TRUE(client->user.empty());
    EXPECT_EQ(client->cloud_revision, 7);
    EXPECT_EQ(client->cloud_hash, "abc");
    EXPECT_EQ(client->cloud_owner, id);
    EXPECT_TRUE(client->cloud_ready);
    // The absence of a request cannot be waited for, so the loop runs for a while to let a
    // deferred "/logout" show up.
    pump_for(200);
    for (const json& e : server.log())
        EXPECT_NE(e.value("path", ""), "/logout");
    // The local sign-out has to reach the disk as well, or the dead token would be read again at
    // the next start.
    const json file = json::parse(session_text());
    EXPECT_EQ(file["token"], "");
    EXPECT_EQ(file["cloud_hash"], "abc");

    // A 401 whose body is no JSON object does not sign out.
    client->token = current;
    server.fault("/friends", "text");
    EXPECT_EQ(call("/friends").value("error", ""), Online::INVALID);
    EXPECT_EQ(client->token, current);
}

// The stored owner is compared with the id in the login answer, and the stored hash must not be
// empty. Only the first row meets both: revision 5 and "h1" stay and cloud_ready becomes true. The
// other two end with revision 0, no hash and cloud_ready false, although the second has the right
// owner.
TEST_F(ApiClientTest, TokenAnswerKeepsTheCloudOnlyForItsOwner) {
    const std::string id = server.seed({{"handle", "dan"}, {"password", "mot-de-passe"}});
    struct Row {
        const char* name;
        std::string owner, hash;
        bool ready;
    } rows[] = {{"same owner with a hash", id, "h1", true},
                {"same owner without a hash", id, "", false},
                {"another owner", "4242", "h1", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->token.clear();
        client->cloud_owner = row.owner;
        client->cloud_hash = row.hash;
        client->cloud_revision = 5;
        // Starts as false, so the true expected in the first row can only come from the login
        // answer.
        client->cloud_ready = false;
        const json r = call("/login", {{"handle", "dan"}, {"password", "mot-de-passe"}});
        ASSERT_FALSE(Online::failed(r)) << r.dump();
        EXPECT_EQ(client->cloud_ready, row.ready);
        EXPECT_EQ(client->cloud_revision, row.ready ? 5 : 0);
        EXPECT_EQ(client->cloud_hash, row.ready ? row.hash : "");
        EXPECT_EQ(Online::id_text(client->user["id"]), id);
    }

    // A token answer that arrives after another login took the place is refused.
    client->token = "first";
    bool got = false;
    json r;
    client->request("/login", {{"handle", "dan"}, {"password", "mot-de-passe"}}, [&](const json& x) {
        r = x;
        got = true;
    });
    // Changes the token between the start of the request and the handling of its answer. The
    // answer then finds "second" where "first" was, and its own token must not be stored.
    client->token = "second";
    ASSERT_TRUE(pump_until([&] { return got; }));
    EXPECT_EQ(r.value("error", ""), Online::ACCOUNT_CHANGED);
    EXPECT_EQ(client->token, "second");
}

// Every row writes a file, sets the origin and lets a new client read it. Content that cannot be
// used falls back to empty, 0 or false and raises no error.
TEST_F(ApiClientTest, LoginFileReadsEveryShape) {
    struct Row {
        const char* name;
        const char* text; // nullptr: no file
        bool build_origin; // read under the build's own origin
        std::string token, owner;
        std::int64_t revision;
        bool ready;
    };
    const std::string here = server.origin();
    // Has no "cloud_owner" key, yet its row expects the owner "12": the owner is then taken from
    // the user's id, with the number turned into text.
    const std::string complete = json{{"token", "tk"},
                                      {"user", {{"id", 12}, {"displayName", "Éloi"}}},
                                      {"cloud_revision", 3},
                                      {"cloud_ready", true},
                                      {"cloud_hash", "hh"},
                                      {"origin", here}}
                                     .dump();
    // A file of another origin loses its token but keeps its revision: the row expects 3 beside an
    // empty token.
    const std::string elsewhere = json{{"token", "tk"}, {"cloud_revision", 3}, {"origin", "https://ailleurs.example"}}.dump();
    // The token stands before the nesting and is valid by itself, but the row expects it to be
    // dropped too. The file is refused whole and not read in part.
    const std::string deep =
        R"({"token":"tk","user":{"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
    const Row rows[] = {
        {"missing", nullptr, false, "", "", 0, false},
        {"a list", "[1, 2]", false, "", "", 0, false},
        {"not JSON", "{token", false, "", "", 0, false},
        {"nested 100000 deep", deep.c_str(), true, "", "", 0, false},
        {"a token alone", R"({"token":"seul"})", true, "seul", "", 0, false},
        {"complete", complete.c_str(), false, "tk", "12", 3, true},
        {"another origin", elsewhere.c_str(), false, "", "", 3, false},
        {"no origin with a test origin", R"({"token":"seul"})", false, "", "", 0, false},
        {"values of other kinds", R"({"token":5,"user":[1],"cloud_revision":"3","cloud_ready":1})", true, "", "", 0,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto dir = scratch_dir("session-read");
        if (row.text) std::ofstream(dir / Online::SESSION_FILE) << row.text;
        // Must come before setup(), which compares the origin in use with the one in the file. The
        // two rows that hold only the token "seul" show the difference: without an origin key the
        // file counts under the build's own origin and is ignored under the test origin.
        NetSettings::set_game_api_origin(row.build_origin ? "" : here);
        {
            Online c; // freed before its deferred login start can run
            c.setup(dir);
            EXPECT_EQ(c.token, row.token);
            EXPECT_EQ(c.cloud_owner, row.owner);
            EXPECT_EQ(c.cloud_revision, row.revision);
            EXPECT_EQ(c.cloud_ready, row.ready);
            // Holds for the row whose "user" is the list [1] as well, so code that looks up keys
            // in user does not meet another kind of value.
            EXPECT_TRUE(c.user.is_object());
            if (row.token.empty()) {
                EXPECT_TRUE(c.user.empty());
            }
        }
        std::filesystem::remove_all(dir);
    }
    // The last row leaves the build's own origin set, and the setting is global, so the fixture's
    // origin is put back.
    NetSettings::set_game_api_origin(here);
}

TEST_F(ApiClientTest, LoginFileIsCompactSortedPrivateAndSurvivesAFailedWrite) {
    sign_in("eve");
    const std::string text = session_text();
    const json parsed = json::parse(text);
    // nlohmann::json keeps object keys sorted and dump() without an indent adds no spaces, so the
    // text survives this round trip unchanged only if it was written that way.
    EXPECT_EQ(text, parsed.dump()); // compact, keys sorted
    for (const char* key : {"token", "user", "cloud_revision", "cloud_ready", "cloud_hash", "cloud_owner", "origin"})
        EXPECT_TRUE(parsed.contains(key)) << key;
    EXPECT_EQ(parsed["origin"], server.origin());
    struct stat st{};
    ASSERT_EQ(::stat((folder / Online::SESSION_FILE).c_str(), &st), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for the others, because the file holds the token.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A temporary file that cannot be made leaves the old file whole.
    const auto tmp = folder / (std::string(Online::SESSION_FILE) + ".tmp");
    // A directory under the temporary file's name makes opening it for writing fail even for root,
    // whom removed permission bits would not stop.
    std::filesystem::create_directory(tmp);
    client->user["displayName"] = "Autre nom";
    client->save_session();
    EXPECT_EQ(session_text(), text);
    std::filesystem::remove(tmp);
    // The failed save left the new name in memory, so the same call succeeds once the directory is
    // gone.
    client->save_session();
    EXPECT_EQ(json::parse(session_text())["user"]["displayName"], "Autre nom");
}

// The paths the server saw, each with whether Authorization was sent.
std::vector<std::string> seen(ApiProcess& server) {
    std::vector<std::string> out;
    for (const json& e : server.log())
        out.push_back(e.value("method", "") + " " + e.value("path", "") + (e.value("authorization", false) ? " +auth" : ""));
    return out;
}

TEST_F(ApiClientTest, LoginStepsRunInOrderAndStopWhenTheTokenChanges) {
    server.seed({{"handle", "fay"}, {"password", "mot-de-passe"}, {"displayName", "Fay des Dunes"}});
    // Made while signed out, so it must appear in the log without "+auth", like the same call
    // after the sign-out.
    call("/friends");
    call("/login", {{"handle", "fay"}, {"password", "mot-de-passe"}});
    // The login's answer arrives before its follow-up requests are done. Waiting for busy() to
    // reach 0 keeps them from mixing with those of the sign-out, as the log is compared in exact
    // order.
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    const std::string token = client->token;
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(json::parse(session_text())["user"]["displayName"], "Fay des Dunes");
    bool out = false;
    client->logout([&] { out = true; });
    ASSERT_TRUE(pump_until([&] { return out; }));
    EXPECT_EQ(client->token, "");
    call("/friends");
    // The login's sync (refused for want of consent), its public name, the sign-out's forced sync.
    EXPECT_EQ(seen(server), (std::vector<std::string>{"GET /friends", "POST /login", "GET /account/save +auth",
                                                      "GET /profile/public +auth", "GET /account/save +auth",
                                                      "POST /logout +auth", "GET /friends"}));

    // A sign-out right after the token answer stops the login steps.
    server.control("log/clear");
    bool got = false;
    // The callback clears the token before the follow-up steps get their turn. They must notice
    // this and send nothing, which leaves the login alone in the log.
    client->request("/login", {{"handle", "fay"}, {"password", "mot-de-passe"}}, [&](const json&) {
        client->token.clear();
        got = true;
    });
    ASSERT_TRUE(pump_until([&] { return got; }));
    pump_for(300);
    EXPECT_EQ(seen(server), (std::vector<std::string>{"POST /login"}));

    // A logout whose account was replaced meanwhile leaves the new one signed in.
    call("/login", {{"handle", "fay"}, {"password", "mot-de-passe"}});
    pump_until([&] { return client->busy() == 0; });
    server.control("log/clear");
    out = false;
    client->logout([&] { out = true; });
    // Set before the event loop runs again, so the answer of the sign-out's sync meets another
    // account. The callback of logout() must still be called.
    client->token = "replaced";
    ASSERT_TRUE(pump_until([&] { return out; }));
    EXPECT_EQ(client->token, "replaced");
    // Only the forced sync's read, sent before the token changed; no "/logout".
    EXPECT_EQ(seen(server), (std::vector<std::string>{"GET /account/save +auth"}));

    // The token never reaches the server's output or its data files.
    EXPECT_EQ(server.output().find(token), std::string::npos);
    for (const auto& f : std::filesystem::recursive_directory_iterator(server.data())) {
        if (f.is_regular_file()) {
            EXPECT_EQ(read_all(f.path()).find(token), std::string::npos) << f.path();
        }
    }
}

TEST_F(ApiClientTest, LayoutPermissionBelongsToOneToken) {
    sign_in("gus", {{"can_edit_layouts", true}});
    // The account has the right on the server, but the login does not grant it here; the client
    // answers false until refresh_layout_access() has asked.
    EXPECT_FALSE(client->can_edit_official_layouts());
    bool done = false;
    client->refresh_layout_access([&] { done = true; });
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_TRUE(client->can_edit_official_layouts());
    call("/login", {{"handle", "gus"}, {"password", "mot-de-passe"}});
    // Same account, new token: the permission fetched for the earlier token no longer counts and
    // has to be asked for again.
    EXPECT_FALSE(client->can_edit_official_layouts());
}

TEST_F(ApiClientTest, AnswersForAFreedScreenAreDropped) {
    auto* screen = new QObject;
    int calls = 0;
    client->request("/configuration", [&](const json&) { ++calls; }, screen);
    // A twin without an owner. It proves that answers do arrive, so a count of 1 means that the
    // other was dropped; 0 would also fit a server that never replied.
    client->request("/configuration", [&](const json&) { ++calls; });
    delete screen;
    // The dropped answer must still end its request, or busy() would stay above 0 and this wait
    // would run out.
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    EXPECT_EQ(calls, 1);
}

// Works without the fixture, because the server has to start with a certificate and key made here.
// The test therefore sets and clears the origin and the folder itself.
TEST(ApiClientTls, UntrustedCertificateIsNoAnswerUntilItsAuthorityIsAdded) {
    const auto dir = scratch_dir("api-tls");
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                            "subjectAltName=IP:127.0.0.1 -keyout " +
                            key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ApiProcess server;
    ASSERT_TRUE(server.start({}, {"--tls-cert", cert, "--tls-key", key}));
    NetSettings::set_game_api_origin("https://127.0.0.1:" + std::to_string(server.port()));
    Online client;
    client.timeout_ms = 3000;
    client.setup(dir);
    auto get = [&] {
        json out;
        bool got = false;
        client.request("/configuration", [&](const json& r) {
            out = r;
            got = true;
        });
        EXPECT_TRUE(pump_until([&] { return got; }));
        return out;
    };
    EXPECT_EQ(get().value("error", ""), Online::NO_ANSWER);
    // Given to a client that has already failed once: the next request must use the new authority
    // without a new client.
    client.http().add_ca_certificates(QSslCertificate::fromPath(QString::fromStdString(cert)));
    const json ok = get();
    EXPECT_FALSE(ok.contains("error")) << ok.dump().substr(0, 200);
    EXPECT_TRUE(ok.contains("catalogue"));
    NetSettings::set_game_api_origin("");
    std::filesystem::remove_all(dir);
}

TEST(ApiClientOrigin, OnlyHttpsOrLoopbackHttpOriginsAreTaken) {
    const std::pair<const char*, const char*> rows[] = {
        {"https://jeu.example", "https://jeu.example"},
        {"https://jeu.example:8443/", "https://jeu.example:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"http://jeu.example", ""},
        {"http://localhost:8080", ""},
        {"https://jeu.example/game-api", ""},
        {"https://moi@jeu.example", ""},
        {"ftp://127.0.0.1", ""},
        {"127.0.0.1:8080", ""},
        {"", ""},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(NetSettings::checked_origin(in), out) << in;
}

} // namespace
} // namespace velkora::test
