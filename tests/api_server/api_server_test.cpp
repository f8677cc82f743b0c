// The local test game API as its own process: the answers of each group of paths, its state
// across a restart, and a room that starts a real room server.
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include "api_process.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// One call of a table: who makes it ("" signed out, "bad" an unknown token, else a handle).
struct Step {
    // The name becomes the trace of the step, so a failed check in run() tells which row of a
    // table it belongs to.
    const char* name;
    const char* method;
    std::string path;
    // The GET steps give null; the POST steps give an object, except the one that sends an array
    // to get a 400.
    json body;
    std::string who;
    int status;
    std::vector<std::string> keys = {}; // keys the answer carries
    json expect = json::object();         // keys with their exact values
};

// Each test gets a new fixture object, hence its own server process and an empty token cache.
// Accounts, revisions and friendships made in one test are not seen by the next, but the steps
// within a test build on each other.
class ApiServerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test talks to a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Logs in on the first use of a handle and gives the same token afterwards. The password is
    // the one seed() sets, so an account made in another way, such as "neo" with its own password,
    // has to sign in through a step. The cache does not notice a logout: after one, it still
    // returns the ended token.
    std::string token_of(const std::string& who) {
        if (who.empty()) return "";
        if (who == "bad") return "0123456789abcdef0123456789abcdef";
        auto it = tokens.find(who);
        if (it == tokens.end()) it = tokens.emplace(who, server.login(who, "mot-de-passe")).first;
        return it->second;
    }
    std::string seed(const std::string& handle, json extra = json::object()) {
        extra["handle"] = handle;
        extra["password"] = "mot-de-passe";
        if (!extra.contains("email")) extra["email"] = handle + "@exemple.test";
        return server.seed(extra);
    }
    // Makes the call, checks the answer and returns its JSON for further checks. The checks are
    // EXPECT ones because the ASSERT macros need a function returning void; a failed step is
    // reported and the test goes on.
    json run(const Step& s) {
        SCOPED_TRACE(s.name);
        const HttpAnswer a = server.api(s.method, s.path, s.body, token_of(s.who));
        const json j = a.json();
        EXPECT_EQ(a.status, s.status) << a.body.substr(0, 300);
        EXPECT_TRUE(j.is_object()) << a.body.substr(0, 300);
        // An empty object stands in for another kind of answer, since value() throws on JSON that
        // is not an object. Callers can then read the result with value() even after a failure.
        if (!j.is_object()) return json::object();
        // Only the sign-in paths ever hand out a token; every failure carries its French text.
        if (s.path != "/login") {
            EXPECT_FALSE(j.contains("token"));
        }
        if (s.status >= 400) {
            // The contains() test must come first: reading a missing key of a const json object
            // with [] is undefined behaviour.
            EXPECT_TRUE(j.contains("error") && j["error"].is_string()) << j.dump();
        }
        for (const auto& k : s.keys)
            EXPECT_TRUE(j.contains(k)) << k << " in " << j.dump().substr(0, 300);
        // A missing key reads as null here. An expected value such as 20 then fails, while
        // {"next", nullptr} accepts both a null and an absent key; a step that needs the key to be
        // there lists it in keys as well.
        for (const auto& [k, v] : s.expect.items())
            EXPECT_EQ(j.value(k, json()), v) << k;
        return j;
    }
    // Runs the steps in the order of the table, against one server whose state they change, so
    // moving a row can change the status expected of later ones.
    void run_all(const std::vector<Step>& steps) {
        for (const Step& s : steps)
            run(s);
    }

    ApiProcess server;
    // Signed-in tokens by handle, filled by token_of().
    std::map<std::string, std::string> tokens;
};

// Follows an account from registration to logout. "ana" is seeded ready to use, while "neo"
// registers through the API and stays pending until the control call confirms it.
TEST_F(ApiServerTest, AccountPaths) {
    seed("ana", {{"displayName", "Ana des Sables"}});
    // The handle is given as "Neo" here, then as "neo" and " NEO " below: all three must reach the
    // same account, which reports itself as "neo".
    const json reg = {{"handle", "Neo"},     {"password", "secret-123"}, {"name", "Néo"},
                      {"email", "neo@exemple.test"}, {"terms", true}, {"termsVersion", "1"},
                      {"newsletter", false}};
    json no_terms = reg;
    no_terms["terms"] = false;
    // "Neo" is taken by the time this body is sent. A free handle leaves the missing terms as the
    // reason for the refusal, 400 and not 409.
    no_terms["handle"] = "autre";
    // The pending login must come before the confirmation below. A wrong password and an unknown
    // handle both give 401, and a forgotten password for an address no account here uses still
    // gives 200 with a message.
    run_all({
        {"register", "POST", "/register", reg, "", 200, {"message"}, {{"pending", true}}},
        {"register again", "POST", "/register", reg, "", 409},
        {"register without terms", "POST", "/register", no_terms, "", 400},
        {"login before the e-mail is confirmed", "POST", "/login", {{"handle", "neo"}, {"password", "secret-123"}}, "",
         200, {"message"}, {{"pending", true}}},
        {"wrong password", "POST", "/login", {{"handle", "ana"}, {"password", "faux"}}, "", 401},
        {"unknown account", "POST", "/login", {{"handle", "personne"}, {"password", "x"}}, "", 401},
        {"login by e-mail", "POST", "/login", {{"handle", "ana@exemple.test"}, {"password", "mot-de-passe"}}, "", 200,
         {"token", "user"}},
        {"unknown token", "GET", "/profile/public", nullptr, "bad", 401},
        {"no token", "GET", "/friends", nullptr, "", 401},
        {"public name", "GET", "/profile/public", nullptr, "ana", 200, {}, {{"displayName", "Ana des Sables"}}},
        {"new public name", "POST", "/profile/public", {{"displayName", "Ana"}}, "ana", 200, {}, {{"displayName", "Ana"}}},
        {"empty public name", "POST", "/profile/public", {{"displayName", ""}}, "ana", 400},
        {"e-mail", "GET", "/account/profile", nullptr, "ana", 200, {}, {{"email", "ana@exemple.test"}}},
        {"forgotten password", "POST", "/account/forgot", {{"email", "x@exemple.test"}}, "", 200, {"message"}},
        {"resend", "POST", "/account/resend", {{"email", "neo@exemple.test"}}, "", 200, {"message"}},
        {"a body that is no object", "POST", "/profile/public", json::array({1}), "ana", 400},
        {"unknown path", "GET", "/nulle-part", nullptr, "ana", 404},
    });
    // From here on the same credentials that gave "pending" above give a token and a user.
    server.control("confirm", {{"handle", "neo"}});
    const json j = run({"login once confirmed", "POST", "/login", {{"handle", " NEO "}, {"password", "secret-123"}}, "",
                        200, {"token", "user"}});
    EXPECT_EQ(j["user"].value("handle", ""), "neo");
    // Account ids travel as strings in the JSON although the server keeps them as 64-bit integers.
    EXPECT_TRUE(j["user"]["id"].is_string());

    // A token ends with "/logout".
    const std::string t = token_of("ana");
    // The token is kept in a local variable because the next line needs this very token after its
    // session has ended.
    EXPECT_EQ(server.api("POST", "/logout", json::object(), t).status, 200);
    EXPECT_EQ(server.api("GET", "/profile/public", nullptr, t).status, 401);
}

// "bea" gives her consent and goes through the whole save cycle; "cyr" never consents, which the
// last step needs for its 428.
TEST_F(ApiServerTest, CloudSaveGrantsPlaytimeAndRights) {
    seed("bea", {{"grants", json::array({{{"id", "g1"}, {"amount", 300}, {"revision", 1}}})}, {"can_edit_layouts", true}});
    seed("cyr");
    const json files = {{"ravu.json", {{"credits", 10}}}};
    // An upload must name the current revision and raises it by one: 0 gives 1, a second upload
    // from 0 is refused with 409, and 1 gives 2. Play time keeps the highest total of each device
    // and adds the devices up: pc 90, then pc 30, stays at 90, and tel 10 brings the total to 100.
    run_all({
        {"save before consent", "GET", "/account/save", nullptr, "bea", 428},
        {"upload before consent", "POST", "/account/save", {{"revision", 0}, {"files", files}}, "bea", 428},
        {"consent", "POST", "/account/consent", {{"terms", true}, {"termsVersion", "1"}, {"newsletter", false}}, "bea",
         200},
        {"empty save", "GET", "/account/save", nullptr, "bea", 200, {}, {{"revision", 0}}},
        {"first upload", "POST", "/account/save", {{"revision", 0}, {"files", files}}, "bea", 200, {}, {{"revision", 1}}},
        {"stale revision", "POST", "/account/save", {{"revision", 0}, {"files", files}}, "bea", 409},
        {"second upload", "POST", "/account/save", {{"revision", 1}, {"files", files}}, "bea", 200, {}, {{"revision", 2}}},
        {"upload without files", "POST", "/account/save", {{"revision", 2}}, "bea", 400},
        {"save", "GET", "/account/save", nullptr, "bea", 200, {}, {{"revision", 2}, {"save", files}}},
        {"grants", "GET", "/account/credit-grants", nullptr, "bea", 200, {},
         {{"grants", json::array({{{"id", "g1"}, {"amount", 300}, {"revision", 1}}})}}},
        {"no grants", "GET", "/account/credit-grants", nullptr, "cyr", 200, {}, {{"grants", json::array()}}},
        {"play time", "POST", "/account/playtime", {{"device", "pc"}, {"total_seconds", 90}}, "bea", 200, {},
         {{"total_seconds", 90}, {"device_seconds", 90}}},
        {"a device never goes back", "POST", "/account/playtime", {{"device", "pc"}, {"total_seconds", 30}}, "bea", 200,
         {}, {{"device_seconds", 90}}},
        {"a second device", "POST", "/account/playtime", {{"device", "tel"}, {"total_seconds", 10}}, "bea", 200, {},
         {{"total_seconds", 100}, {"device_seconds", 10}}},
        {"bad play time", "POST", "/account/playtime", {{"device", "pc"}, {"total_seconds", "x"}}, "bea", 400},
        {"layout right", "GET", "/layouts/permissions", nullptr, "bea", 200, {}, {{"canEditOfficialLayouts", true}}},
        {"no layout right", "GET", "/layouts/permissions", nullptr, "cyr", 200, {}, {{"canEditOfficialLayouts", false}}},
    });

    // Daily gifts change the cloud save through its revision.
    const json daily = run({"daily state", "GET", "/account/daily", nullptr, "bea", 200,
                            {"challenges", "week_claims", "weekday", "daily_credits"}, {{"daily_claimed", false}}});
    // The two uploads left the save at revision 2, so the claim has to name 2 and moves it to 3.
    const json claim =
        run({"claim", "POST", "/account/daily/claim", {{"revision", 2}}, "bea", 200, {"save", "daily"}, {{"revision", 3}}});
    // 10 is the credits value uploaded in ravu.json. The gift is read from the state fetched
    // before the claim, so the test does not depend on its amount.
    EXPECT_EQ(claim["save"]["ravu.json"]["credits"], 10 + daily["daily_credits"].get<int>());
    EXPECT_EQ(claim["daily"]["daily_claimed"], true);
    // A second claim on the same day succeeds but adds 0 and leaves the revision at 3. That is why
    // a report naming 2 is stale, while one naming 3 is taken and gives 4.
    run_all({
        {"claim twice", "POST", "/account/daily/claim", {{"revision", 3}}, "bea", 200, {"save"},
         {{"added", 0}, {"revision", 3}}},
        {"report with a stale revision", "POST", "/account/daily/report", {{"revision", 2}, {"match_id", "m1"}}, "bea",
         409},
        {"report", "POST", "/account/daily/report", {{"revision", 3}, {"match_id", "m1"}}, "bea", 200, {"added"},
         {{"revision", 4}}},
        {"claim without consent", "POST", "/account/daily/claim", {{"revision", 0}}, "cyr", 428},
    });
}

// Makes friendships in two ways, by link between dan and eli and by crossed requests between dan
// and fox, then reads the lists, the directory and the boards that depend on them.
TEST_F(ApiServerTest, FriendsDirectoryAndLeaderboards) {
    seed("dan");
    seed("eli");
    seed("fox");
    const json link = run({"friend link", "POST", "/friends/link", json::object(), "dan", 200, {"url"}});
    const std::string url = link.value("url", "");
    // 5 is the length of "code=". The code is everything up to the end of the URL, so a parameter
    // added after it would break the size check below.
    const std::string code = url.substr(url.find("code=") + 5);
    ASSERT_EQ(code.size(), 32u) << url;
    const json accepted = run({"accept the link", "POST", "/friends/link-accept", {{"code", code}}, "eli", 200, {"friend"}});
    EXPECT_EQ(accepted["friend"].value("handle", ""), "dan");
    // fox makes a link so that the next table can try it on its own author.
    const std::string own = run({"own link", "POST", "/friends/link", json::object(), "fox", 200, {"url"}})["url"];
    // A well-formed code that cannot be used gives 410, whether it is spent, one's own or unknown.
    // A code of another length or type gives 400.
    run_all({
        {"used link", "POST", "/friends/link-accept", {{"code", code}}, "fox", 410},
        {"own link", "POST", "/friends/link-accept", {{"code", own.substr(own.find("code=") + 5)}}, "fox", 410},
        {"unknown link", "POST", "/friends/link-accept", {{"code", std::string(32, 'a')}}, "fox", 410},
        {"malformed link", "POST", "/friends/link-accept", {{"code", "abc"}}, "fox", 400},
        {"link of another kind", "POST", "/friends/link-accept", {{"code", 5}}, "fox", 400},
    });
    // eli accepted dan's link, so dan must show up in eli's list too: the friendship holds in both
    // directions.
    const json friends = run({"friends", "GET", "/friends", nullptr, "eli", 200, {"friends"}});
    ASSERT_EQ(friends["friends"].size(), 1u);
    EXPECT_EQ(friends["friends"][0].value("handle", ""), "dan");

    const std::string dan = friends["friends"][0]["id"];
    // Of the three accounts seeded so far only "fox" contains "fo", so the first hit supplies the
    // id used below.
    const json dir = run({"search", "GET", "/players?q=fo&offset=0", nullptr, "dan", 200, {"players", "next"}});
    ASSERT_EQ(dir["players"].size(), 1u);
    const std::string fox = dir["players"][0]["id"];
    // A request that meets one in the other direction becomes a friendship with no separate
    // accept. The removal then undoes it, so dan is left with eli alone.
    run_all({
        {"request", "POST", "/friends/request", {{"id", fox}}, "dan", 200, {}, {{"relation", "sent"}}},
        {"request back makes friends", "POST", "/friends/request", {{"id", dan}}, "fox", 200, {}, {{"relation", "friend"}}},
        {"request to nobody", "POST", "/friends/request", {{"id", "99999"}}, "dan", 404},
        {"accept without a request", "POST", "/friends/accept", {{"id", fox}}, "eli", 404},
        {"remove", "POST", "/friends/remove", {{"id", fox}}, "dan", 200},
        {"presence", "POST", "/presence", json::object(), "dan", 200},
    });
    EXPECT_EQ(run({"friends after the removal", "GET", "/friends", nullptr, "dan", 200})["friends"].size(), 1u);

    // Paging: 20 a page, then `next` null.
    json many = json::array();
    // 23 accounts, page0 to page22, fill one page of 20 and leave 3 for the second. `next` is the
    // offset to ask for, hence 20 after the first page.
    for (int i = 0; i < 23; ++i)
        many.push_back({{"handle", "page" + std::to_string(i)}, {"password", "mot-de-passe"}});
    server.control("seed", {{"accounts", many}});
    const json p1 = run({"first page", "GET", "/players?q=page&offset=0", nullptr, "dan", 200, {}, {{"next", 20}}});
    EXPECT_EQ(p1["players"].size(), 20u);
    const json p2 = run({"last page", "GET", "/players?q=page&offset=20", nullptr, "dan", 200, {}, {{"next", nullptr}}});
    EXPECT_EQ(p2["players"].size(), 3u);
    // dan, eli and fox add to the 23, so the global board has at least 26 players and its first
    // page is full.
    const json global =
        run({"global board", "GET", "/leaderboards?scope=global&offset=0", nullptr, "dan", 200, {}, {{"next", 20}}});
    EXPECT_EQ(global["players"].size(), 20u);
    // The friends board counts the caller as well as the friends; fox is off it since the removal.
    const json mine = run({"friends board", "GET", "/leaderboards?scope=friends&offset=0", nullptr, "dan", 200, {},
                           {{"next", nullptr}}});
    EXPECT_EQ(mine["players"].size(), 2u); // dan and eli
}

// Checks which content needs an account, then the photo files themselves, which are raw bytes and
// not JSON and so go through api() and not run().
TEST_F(ApiServerTest, ContentPaths) {
    seed("gil");
    // %2F is an encoded slash: the last name decodes to ../catalog.json and must give 404 just
    // like a photo that does not exist.
    run_all({
        {"configuration without an account", "GET", "/configuration", nullptr, "", 200, {"catalogue", "layouts"}},
        {"official layouts without an account", "GET", "/layouts", nullptr, "", 200, {"layouts"}},
        {"club catalogue needs an account", "GET", "/ravu/catalog", nullptr, "", 401},
        {"club catalogue", "GET", "/ravu/catalog", nullptr, "gil", 200, {"teams"}},
        {"unknown photo", "GET", "/ravu/photo/personne.png", nullptr, "gil", 404},
        {"photo path with a way out", "GET", "/ravu/photo/..%2Fcatalog.json", nullptr, "gil", 404},
    });
    const HttpAnswer photo = server.api("GET", "/ravu/photo/ilia-voss.png", nullptr, token_of("gil"));
    EXPECT_EQ(photo.status, 200);
    // A PNG file starts with the byte 0x89 followed by these three letters, so the comparison
    // skips the first byte.
    EXPECT_EQ(photo.body.substr(1, 3), "PNG");
    // The team's photos come as PNG and as JPEG files.
    const HttpAnswer jpeg = server.api("GET", "/ravu/photo/sena-drau.jpg", nullptr, token_of("gil"));
    EXPECT_EQ(jpeg.status, 200);
    // FF D8 is the start-of-image marker that opens a JPEG file.
    EXPECT_EQ(jpeg.body.substr(0, 2), "\xff\xd8");
    // Every photo path of the catalogue is served.
    const json catalog = server.api("GET", "/ravu/catalog", nullptr, token_of("gil")).json();
    for (const json& team : catalog["teams"])
        for (const json& p : team["players"]) {
            // The path goes to api() as it stands in the catalogue, so it must have the form of
            // the other API paths. Players without a photo are skipped.
            const std::string path = p.value("photo", "");
            if (!path.empty()) {
                EXPECT_EQ(server.api("GET", path, nullptr, token_of("gil")).status, 200) << path;
            }
        }
}

TEST_F(ApiServerTest, StateSurvivesARestart) {
    seed("hal");
    // This token comes from the first process and is presented to the second one below, so
    // sessions have to survive as well as saves.
    const std::string t = token_of("hal");
    ASSERT_EQ(server.api("POST", "/account/consent", {{"terms", true}}, t).status, 200);
    ASSERT_EQ(server.api("POST", "/account/save", {{"revision", 0}, {"files", {{"ravu.json", {{"credits", 5}}}}}}, t).status,
              200);
    const auto data = server.data();
    // The first process ends before another opens the same data directory.
    server.stop();
    ApiProcess again;
    ASSERT_TRUE(again.start(data));
    const json save = again.api("GET", "/account/save", nullptr, t).json();
    EXPECT_EQ(save.value("revision", 0), 1) << save.dump();
    EXPECT_EQ(save["save"]["ravu.json"]["credits"], 5);
    EXPECT_FALSE(again.login("hal", "mot-de-passe").empty());
    // The database holds neither the password nor the token.
    const std::string db = read_all(data / "api.sqlite");
    // The file is searched as raw bytes, so the text would be found in whatever table or column it
    // had been stored.
    EXPECT_EQ(db.find("mot-de-passe"), std::string::npos);
    EXPECT_EQ(db.find(t), std::string::npos);
}

// Uses its own server because the fixture starts one without --seed-fixtures.
TEST(ApiServerFixtures, ANewDatabaseStartsWithAliceBobAndARequest) {
    ApiProcess server;
    ASSERT_TRUE(server.start({}, {"--seed-fixtures"}));
    const auto friends_of = [&](const std::string& handle, const std::string& password) {
        std::map<std::string, std::string> out; // handle -> status, "sent" or "received" for requests
        const json login = server.api("POST", "/login", {{"handle", handle}, {"password", password}}).json();
        const std::string me = login["user"].value("id", "");
        const json list = server.api("GET", "/friends", nullptr, login.value("token", "")).json();
        for (const json& f : list.value("friends", json::array())) {
            const std::string status = f.value("status", "");
            // A friendship that is not yet accepted is told apart by its sender. chloe sent hers
            // to alice, so it reads "sent" in chloe's list and "received" in alice's.
            out[f.value("handle", "")] = status == "accepted" ? "friend" : f.value("sender", "") == me ? "sent" : "received";
        }
        return out;
    };
    // Whole maps are compared, so an unexpected extra friend or request fails too.
    EXPECT_EQ(friends_of("alice", "mot-de-passe-a"),
              (std::map<std::string, std::string>{{"bob", "friend"}, {"chloe", "received"}}));
    EXPECT_EQ(friends_of("bob", "mot-de-passe-b"), (std::map<std::string, std::string>{{"alice", "friend"}}));
    EXPECT_EQ(friends_of("chloe", "mot-de-passe-c"), (std::map<std::string, std::string>{{"alice", "sent"}}));
    // A database that already has accounts is left as it is after a restart.
    const std::filesystem::path data = server.data();
    server.stop();
    // The same data directory is opened with the option given again; alice must still have just
    // bob and chloe.
    ASSERT_TRUE(server.start(data, {"--seed-fixtures"}));
    EXPECT_EQ(friends_of("alice", "mot-de-passe-a").size(), 2u);
    const auto out = server.output();
    EXPECT_EQ(out.find("illisibles"), std::string::npos) << out;
}

TEST_F(ApiServerTest, ControlLogNeverCarriesTheAuthorizationValue) {
    seed("ivy");
    // Signing in comes before the log is cleared, so the login leaves no entry and the two calls
    // below are the only ones counted.
    const std::string t = token_of("ivy");
    server.control("log/clear");
    server.api("GET", "/friends", nullptr, t);
    server.api("GET", "/configuration");
    const json log = server.log();
    ASSERT_EQ(log.size(), 2u);
    // The whole entry is compared, so a field added to the log has to be added here too. The
    // header shows only as true or false.
    EXPECT_EQ(log[0], json({{"method", "GET"},
                            {"path", "/friends"},
                            {"status", 200},
                            {"authorization", true},
                            {"if_none_match", ""},
                            {"in_flight", 0}}));
    EXPECT_EQ(log[1]["authorization"], false);
    EXPECT_EQ(log.dump().find(t), std::string::npos);
    // Without --control the control paths do not exist.
    ApiProcess plain;
    // The third argument leaves the control mode off; the other servers in these tests take the
    // default.
    ASSERT_TRUE(plain.start({}, {}, false));
    EXPECT_EQ(http_call(plain.port(), "POST", "/control/log", "{}").status, 404);
}

#ifdef VELKORA_EXE
// Takes a room through its life: invitation by jo, refused and accepted answers by kim, tickets,
// the room file, the running process and the closing.
TEST_F(ApiServerTest, AcceptedRoomRunsARoomServerUntilItIsClosed) {
    ApiProcess rooms;
    const auto room_data = scratch_dir("api-room-user");
    ASSERT_TRUE(rooms.start({}, {"--room-program", VELKORA_EXE, "--room-data", room_data.string()}));
    // The fixture's server has no room program, so this test works with `rooms` alone.
    server.stop();
    rooms.seed({{"handle", "jo"}, {"password", "mot-de-passe"}});
    rooms.seed({{"handle", "kim"}, {"password", "mot-de-passe"}});
    rooms.control("seed", {{"friends", json::array({{{"a", "jo"}, {"b", "kim"}}})}});
    const std::string jo = rooms.login("jo", "mot-de-passe"), kim = rooms.login("kim", "mot-de-passe");
    // kim is jo's only friend, so the first entry is hers.
    const std::string kim_id = rooms.api("GET", "/friends", nullptr, jo).json()["friends"][0]["id"];

    const json cat = json::parse(read_all(std::filesystem::path(VELKORA_SOURCE_DIR) / "data" / "catalogue.json"));
    const json layout =
        json::parse(read_all(std::filesystem::path(VELKORA_SOURCE_DIR) / "data" / "layouts.json"))["layouts"][0];
    // Builds a club from five consecutive starter players. club(0) takes entries 0 to 4 and
    // club(2) entries 2 to 6, so the two clubs share three players.
    auto club = [&](int first, const char* name) {
        json ids = json::array();
        for (int i = 0; i < 5; ++i)
            ids.push_back(cat["starter"][static_cast<std::size_t>(first + i)]);
        return json{{"ids", ids}, {"name", name}, {"outfit", {{"kit", "21b9ab"}, {"mask", "243d50"}, {"marker", "243d50"}}}};
    };
    const json invite = rooms
                            .api("POST", "/rooms/invite",
                                 {{"friend", kim_id},
                                  {"layout", layout},
                                  {"race", 2},
                                  {"billes_comptees", false},
                                  {"transport", "wss"},
                                  {"ravu", club(0, "Les Bleus")}},
                                 jo)
                            .json();
    const std::string room = invite.value("room", "");
    ASSERT_FALSE(room.empty()) << invite.dump();
    EXPECT_EQ(rooms.api("POST", "/rooms/connect", {{"room", room}}, kim).status, 409); // not accepted yet
    const json listed = rooms.api("GET", "/rooms", nullptr, kim).json();
    ASSERT_EQ(listed["rooms"].size(), 1u);
    EXPECT_EQ(listed["rooms"][0]["status"], "invited");
    EXPECT_EQ(rooms.api("POST", "/rooms/accept", {{"room", room}, {"transports", {"enet", "wss"}}, {"ravu", club(2, "Les Rouges")}},
                        jo)
                  .status,
              404); // only the guest accepts
    // A club with a player the room's catalogue does not hold opens no room.
    json stranger = club(2, "Les Rouges");
    // The refused answer must leave the invitation open, because kim accepts the same room below
    // with another club.
    stranger["ids"][3] = "j_inconnu";
    EXPECT_EQ(rooms.api("POST", "/rooms/accept", {{"room", room}, {"transports", {"enet", "wss"}}, {"ravu", stranger}}, kim)
                  .status,
              400);
    // The players' records come from the catalogue by id, whatever the packet carries.
    json forged = club(2, "Les Rouges");
    forged["players"] = json::array();
    for (const json& id : forged["ids"])
        forged["players"].push_back({{"id", id}, {"nom", "Faux"}, {"poste", "Fond"}, {"vitesse", 100}, {"precision", 100}});
    forged["names"] = {{forged["ids"][0].get<std::string>(), {{"nom", "Faux"}, {"poste", "Fond"}}}};
    forged["training"] = {{forged["ids"][0].get<std::string>(), {{"vitesse", 40}}}};
    ASSERT_EQ(rooms.api("POST", "/rooms/accept", {{"room", room}, {"transports", {"enet", "wss"}}, {"ravu", forged}}, kim)
                  .status,
              200);

    // Two 128-bit tickets; the room file holds only their SHA-256.
    const std::string tickets[2] = {rooms.api("POST", "/rooms/connect", {{"room", room}}, jo).json().value("ticket", ""),
                                    rooms.api("POST", "/rooms/connect", {{"room", room}}, kim).json().value("ticket", "")};
    const auto file = rooms.data() / "rooms" / (room + ".json");
    const std::string text = read_all(file);
    // With exceptions off, unreadable text gives a discarded value that is not an object, so the
    // next check fails and prints the text.
    const json record = json::parse(text, nullptr, false);
    ASSERT_TRUE(record.is_object()) << text;
    for (int team = 0; team < 2; ++team) {
        SCOPED_TRACE(team);
        // 32 hexadecimal digits of 4 bits each make the 128 bits.
        EXPECT_EQ(tickets[team].size(), 32u);
        EXPECT_EQ(text.find(tickets[team]), std::string::npos);
        // The hash is taken over the ticket's 32 characters as text, not over the 16 bytes they
        // stand for, and is written in lower-case hexadecimal.
        const std::string hash =
            QCryptographicHash::hash(QByteArray::fromStdString(tickets[team]), QCryptographicHash::Sha256).toHex().toStdString();
        EXPECT_EQ(record["players"][static_cast<std::size_t>(team)]["ticket_hash"], hash);
    }
    EXPECT_NE(tickets[0], tickets[1]);
    const json served =
        json::parse(read_all(std::filesystem::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures/configuration.json"));
    for (int team = 0; team < 2; ++team) {
        SCOPED_TRACE(team);
        const json& seat = record["players"][static_cast<std::size_t>(team)]["ravu"];
        // 2 * team gives 0 and 2, the same starting points as the clubs sent above; the two must
        // change together.
        EXPECT_EQ(seat["ids"], club(2 * team, "").at("ids"));
        EXPECT_EQ(seat["name"], team == 0 ? "Les Bleus" : "Les Rouges");
        ASSERT_EQ(seat["players"].size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            // Stays null when no served player has the id, which then fails the comparison with
            // the seat's record.
            json expected;
            for (const json& p : served["catalogue"]["players"])
                if (p["id"] == seat["ids"][i]) expected = p;
            EXPECT_EQ(seat["players"][i], expected) << i;
        }
        EXPECT_FALSE(seat.contains("names"));
        EXPECT_FALSE(seat.contains("training"));
    }
    // The invitation asked for "wss" and kim's answer listed it among the transports she can use.
    EXPECT_EQ(record["transport"], "wss");
    EXPECT_EQ(record["race_to"], 2);
    // The catalogue of the configuration the server hands out, which the room starts with.
    EXPECT_EQ(record["catalogue"],
              json::parse(read_all(std::filesystem::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures/configuration.json"))
                  ["catalogue"]);

    json status;
    // The room process needs time to start, so its status is asked every 100 ms for up to 30
    // seconds. Any status other than "starting" ends the wait, so a room that fails does not use
    // up the whole delay. The steady clock is not moved by changes of the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        status = rooms.api("POST", "/rooms/status", {{"room", room}}, kim).json();
        if (status.value("status", "") != "starting") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(status.value("status", ""), "running") << status.dump() << rooms.output();
    EXPECT_EQ(status["address"], "ws://127.0.0.1:" + std::to_string(record["port"].get<int>()));
    EXPECT_EQ(status["port"], record["port"]);

    ASSERT_EQ(rooms.api("POST", "/rooms/close", {{"room", room}}, jo).status, 200);
    // A closed room still answers a status request from its guest, though it is gone from the list
    // of rooms.
    EXPECT_EQ(rooms.api("POST", "/rooms/status", {{"room", room}}, kim).json().value("status", ""), "closed");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(rooms.api("GET", "/rooms", nullptr, jo).json()["rooms"].empty());
    // The room server is gone: nothing listens on its port any more.
    EXPECT_EQ(http_call(record["port"].get<int>(), "GET", "/").status, 0);
    // Reached only when no ASSERT above has ended the test; otherwise the directory of the rooms
    // stays on disk.
    std::filesystem::remove_all(room_data);
}
#endif

} // namespace
} // namespace velkora::test
