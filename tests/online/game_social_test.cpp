// Friend links: the code of a link in every form, the pending invitation kept in its file, its
// acceptance against the test game API, and the per-frame tick (link intake, presence, the hub
// opened for a new code) driven by a hand-held clock.
#include <deque>
#include <fstream>

#include "api_fixture.h"
#include "online/game_social.h"
#include "platform/files/save_file.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// Exactly 32 characters from letters, digits, `_` and `-`. The tests build their bad codes from
// it: `substr(1)` leaves 31, and an added `!` brings in a character that is not allowed.
const std::string CODE = "AbCdEfGhIjKlMnOpQrStUvWxYz012_-9";

TEST(FriendLinks, CodesOfBareCodesAndLinks) {
    // https links count only when they belong to this origin, which is why the same path on
    // autre.example gives an empty code. The setting is static, so the end of the test clears it
    // for the tests that follow.
    NetSettings::set_game_api_origin("https://jeu.example");
    // Each row is an input and the code expected from it, with an empty string for no valid code.
    // In the `%2D` row, 31 characters and the decoded hyphen make up the 32, so decoding has to
    // come before the length check.
    const std::pair<std::string, std::string> rows[] = {
        {CODE, CODE},
        {"  " + CODE + "\r\n", CODE},
        {"https://jeu.example/game/friend?code=" + CODE, CODE},
        {"https://jeu.example/game/?x=1&friend=" + CODE + "&code=zz", CODE},
        {"zavevodevez://friend?code=" + CODE, CODE},
        {"zavevodevez://friend?code=" + CODE.substr(0, 31) + "%2D", CODE.substr(0, 31) + "-"},
        {"zavevodevez://friend?code=" + CODE + "?code=autre", CODE},
        // The first code key decides, even when it is invalid.
        {"zavevodevez://friend?code=court&friend=" + CODE, ""},
        {"https://autre.example/game/friend?code=" + CODE, ""},
        {"zavevodevez://friend?x=" + CODE, ""},
        {CODE.substr(1), ""},
        {CODE + "!", ""},
        {"", ""},
    };
    for (const auto& [value, code] : rows)
        EXPECT_EQ(GameSocial::link_code(value), code) << value;
    NetSettings::set_game_api_origin("");
}

class FriendLinkService : public ApiClientTest {};

TEST_F(FriendLinkService, APendingCodeSurvivesARestartUntilTheServerAnswers) {
    const auto file = folder / GameSocial::PENDING_FILE;
    {
        // The inner block destroys this object before the next one is made, so the code that
        // `again` finds can have come from the file alone.
        GameSocial social;
        social.setup(client.get(), "zavevodevez://friend?code=" + CODE);
        EXPECT_EQ(social.pending, CODE);
        EXPECT_EQ(read_all(file), CODE); // the bare code, no quotes, no line end
        social.receive("pas un lien"); // ignored
        EXPECT_EQ(social.pending, CODE);
    }
    GameSocial again;
    again.setup(client.get());
    EXPECT_EQ(again.pending, CODE);
    // Signed out: nothing to do, the code stays.
    json answer = nullptr;
    // Nothing is pumped before the check, so a signed-out call must answer at once, inside
    // `accept_pending`, with an empty object. `answer` starts as null to tell "no answer yet" from
    // that empty one.
    again.accept_pending([&](const json& r) { answer = r; });
    EXPECT_EQ(answer, json::object());
    EXPECT_EQ(again.pending, CODE);
    // An unknown code is refused for good (410): code and file go.
    sign_in("rin");
    // Back to null, because the wait below ends on any non-null answer and would otherwise stop at
    // the empty object of the signed-out call.
    answer = nullptr;
    again.accept_pending([&](const json& r) { answer = r; });
    ASSERT_TRUE(pump_until([&] { return !answer.is_null(); }));
    EXPECT_EQ(answer.value("http_status", 0), 410);
    EXPECT_TRUE(again.pending.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FriendLinkService, AnAcceptedLinkMakesFriendsAndAStalledOneIsKept) {
    // Another account's link.
    server.seed({{"handle", "sol"}, {"password", "mot-de-passe"}});
    // The other account signs in straight at the test server. The client under test stays free for
    // "rin", who accepts the link.
    const std::string sol = server.login("sol", "mot-de-passe");
    const std::string url = server.api("POST", "/friends/link", json::object(), sol).json().value("url", "");
    const std::string code = GameSocial::link_code(url.substr(url.find("?")).insert(0, "zavevodevez://friend"));
    ASSERT_EQ(code.size(), 32u) << url;
    sign_in("rin");
    GameSocial social;
    social.setup(client.get());
    social.receive(code);
    // A failure without an answer keeps the code for the next try.
    server.fault("/friends/link-accept", "status500");
    json answer = nullptr;
    social.accept_pending([&](const json& r) { answer = r; });
    ASSERT_TRUE(pump_until([&] { return !answer.is_null(); }));
    // The failed try was answered, yet the code is still pending, so the same object can try again
    // without receiving the link a second time. The fault covers that one request: nothing clears
    // it, and the next call succeeds.
    EXPECT_EQ(social.pending, code);
    answer = nullptr;
    social.accept_pending([&](const json& r) { answer = r; });
    ASSERT_TRUE(pump_until([&] { return !answer.is_null(); }));
    EXPECT_EQ(answer["friend"].value("handle", ""), "sol");
    EXPECT_TRUE(social.pending.empty());
}

TEST(FriendLinks, SharingCopiesAValidLinkOnly) {
    GameSocial social;
    std::string copied;
    social.clipboard = [&](const std::string& t) { copied = t; };
    // Without a bridge a valid link goes to the clipboard and the result is still false. A true
    // result means that the system's share sheet did the work, so callers must not read false as
    // "nothing happened".
    EXPECT_FALSE(social.share("zavevodevez://friend?code=" + CODE));
    EXPECT_EQ(copied, "zavevodevez://friend?code=" + CODE);
    copied.clear();
    EXPECT_FALSE(social.share("https://ailleurs.example/"));
    EXPECT_TRUE(copied.empty());
}

// The Android class as the tests see it: a queue of links the system handed over.
class FakeSocialBridge : public GameSocialBridge {
public:
    std::deque<std::string> links;
    std::string share_answer = "shared";
    int takes = 0;
    std::vector<std::string> shared;
    std::string share(const std::string& url) override {
        shared.push_back(url);
        return share_answer;
    }
    std::string take_link() override {
        // Counted before the queue is looked at, so a call that finds no link counts too. The tick
        // test uses this to measure how often the bridge is asked.
        ++takes;
        if (links.empty()) return {};
        std::string l = links.front();
        links.pop_front();
        return l;
    }
};

const std::string OTHER = "ZyXwVuTsRqPoNmLkJiHgFeDcBa987_-1";

TEST(FriendLinks, TheSystemShareSheetAnswersWhenTheBridgeIsThere) {
    GameSocial social;
    // `social.bridge` takes ownership at the reset. The plain pointer is kept to steer and inspect
    // the fake, and is valid as long as `social` lives.
    auto* bridge = new FakeSocialBridge;
    social.bridge.reset(bridge);
    std::string copied;
    social.clipboard = [&](const std::string& t) { copied = t; };
    EXPECT_TRUE(social.share("zavevodevez://friend?code=" + CODE));
    // A cancelled sheet gives false, but the link does not fall back to the clipboard, which is
    // still empty at the end.
    bridge->share_answer = "cancelled";
    EXPECT_FALSE(social.share("zavevodevez://friend?code=" + CODE));
    EXPECT_FALSE(social.share("zavevodevez://friend?code=court"));
    // Three calls, two of which reached the bridge: the link with the short code is stopped by the
    // validity check first.
    EXPECT_EQ(bridge->shared.size(), 2u);
    EXPECT_TRUE(copied.empty());
}

TEST(FriendLinks, ASecondStartHandsItsLastValidCodeOver) {
    const auto folder = scratch_dir("hand-over");
    const auto file = folder / GameSocial::PENDING_FILE;
    // The last valid entry wins, not the last entry: a code followed by "pas un lien" is still
    // written. What is written is the bare code, without the spaces or line end around it.
    const struct {
        std::vector<std::string> links;
        std::string written; // "" : no file
    } rows[] = {
        {{}, ""},
        {{"pas un lien"}, ""},
        {{"zavevodevez://friend?code=" + CODE, "pas un lien"}, CODE},
        {{CODE, " " + OTHER + "\n"}, OTHER},
    };
    for (const auto& row : rows) {
        // Removes what the row before wrote, so that the file's existence says something about
        // this row. Removing a file that is not there is no error.
        std::filesystem::remove(file);
        EXPECT_EQ(GameSocial::hand_over(folder, row.links), !row.written.empty());
        EXPECT_EQ(std::filesystem::exists(file), !row.written.empty());
        if (!row.written.empty()) {
            EXPECT_EQ(read_all(file), row.written);
        }
    }
    std::filesystem::remove_all(folder);
}

class FriendLinkTick : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        // The callbacks read the fixture's flags at the time of the call, so a test can open a
        // page or end a match between two ticks without setting the host up again.
        social.host.match_exists = [this] { return match; };
        social.host.modal_open = [this] { return modal; };
        social.host.page_open = [this] { return page; };
        social.host.page_free = [this] { return page_free; };
        social.host.page_refresh = [this] { ++refreshes; };
        social.host.show_online = [this] { ++opened; };
        social.setup(client.get());
    }
    // Counts what the server has logged, not what the client has sent. A test therefore has to
    // pump the network before it trusts the number, above all when it expects none.
    int presence_requests() {
        int n = 0;
        for (const json& e : server.log())
            n += e.value("path", "") == "/presence";
        return n;
    }
    // Frames until `total` seconds went by, in steps of at most `step`.
    void run(double total, double step = 0.25) {
        // The last step is cut to what is left, so the ticks add up to `total`. With 0.25,
        // `run(29.5)` is 118 ticks, and such steps are exact in binary, so no rounding moves a
        // tick across a limit.
        for (double t = 0; t < total; t += step)
            social.tick(std::min(step, total - t));
    }
    void sign_out() {
        client->token.clear();
    }

    GameSocial social;
    bool match = false, modal = false, page = false, page_free = true;
    int refreshes = 0, opened = 0;
};

TEST_F(FriendLinkTick, AndroidLinksAreTakenTwiceASecond) {
    // A running match holds the hub back. Otherwise the tick that takes in a code could also open
    // the hub and set `notified`, which would hide what the intake did.
    match = true;
    auto* bridge = new FakeSocialBridge;
    social.bridge.reset(bridge);
    bridge->links = {"", "zavevodevez://friend?code=" + CODE, "pas un lien", OTHER};
    // Another code in the file is not looked at while the class hands links over.
    files::replace_file(folder / GameSocial::PENDING_FILE, OTHER);
    // 0.49 s is just under the half second and asks for nothing; the next 0.01 s completes it. The
    // first link is empty, meaning that the system has none, so one call is made and nothing is
    // pending.
    social.tick(0.49);
    EXPECT_EQ(bridge->takes, 0);
    social.tick(0.01);
    EXPECT_EQ(bridge->takes, 1);
    EXPECT_TRUE(social.pending.empty());
    social.tick(0.5);
    EXPECT_EQ(social.pending, CODE);
    EXPECT_EQ(read_all(folder / GameSocial::PENDING_FILE), CODE);
    social.tick(0.5); // an invalid link changes nothing
    EXPECT_EQ(social.pending, CODE);
    // Set by hand to show that a new code clears it, which is what lets the hub open once more for
    // that code.
    social.notified = true;
    social.tick(0.5);
    EXPECT_EQ(social.pending, OTHER);
    EXPECT_FALSE(social.notified);
    // Takes fall at 0.5, 1.0, 1.5 and 2.0 s, one link each. Links that arrive together are thus
    // spread over several ticks and not drained at once.
    EXPECT_EQ(bridge->takes, 4);
}

TEST_F(FriendLinkTick, TheDesktopRereadsThePendingFileForANewValidCode) {
    match = true; // the hub waits: `notified` shows what the intake did
    const auto file = folder / GameSocial::PENDING_FILE;
    // The rows build on each other: `pending` carries over, so the second row's code is already
    // known, and the two bad contents must leave OTHER from the third row in place.
    const struct {
        std::string content; // what a second start (or a hand) left in the file
        std::string pending; // after the next read
        bool notified;       // `notified` was true before the read
    } rows[] = {
        {CODE, CODE, false},
        {CODE, CODE, true},            // the same code: still notified
        {"  " + OTHER + "\r\n", OTHER, false},
        {"pas un code", OTHER, true}, // ignored
        {CODE.substr(1), OTHER, true},
        {"zavevodevez://friend?code=" + CODE, CODE, false},
    };
    for (const auto& row : rows) {
        // The stream is a temporary, closed at the end of this statement, so the whole content is
        // on disk before the next tick reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << row.content;
        social.notified = true;
        const std::string before = social.pending;
        social.tick(0.25);
        EXPECT_EQ(social.pending, before) << row.content; // read every 0.5 s only
        social.tick(0.25);
        EXPECT_EQ(social.pending, row.pending) << row.content;
        EXPECT_EQ(social.notified, row.notified) << row.content;
    }
    // No file: the code stays.
    std::filesystem::remove(file);
    run(1.0);
    EXPECT_EQ(social.pending, CODE);
}

TEST_F(FriendLinkTick, PresenceEveryThirtySecondsOnlyWhileSignedIn) {
    // More than three periods pass signed out without a request. The time still adds up, which is
    // why the ping after the sign-in needs no further wait.
    run(95);
    // The tick's clock is moved by hand, but requests run in real time. These 300 ms give a
    // request sent by mistake the time to reach the log.
    pump_for(300);
    EXPECT_EQ(presence_requests(), 0);
    sign_in("rin");
    server.control("log/clear");
    social.tick(0.02); // the time added up signed out: the first ping follows the sign-in
    ASSERT_TRUE(pump_until([&] { return presence_requests() == 1; }));
    // Half a second short of the period, so still one ping; the 0.5 s that follow complete the 30.
    run(29.5);
    pump_for(300);
    EXPECT_EQ(presence_requests(), 1);
    run(0.5);
    ASSERT_TRUE(pump_until([&] { return presence_requests() == 2; }));
    sign_out();
    run(61);
    pump_for(300);
    EXPECT_EQ(presence_requests(), 2);
}

TEST_F(FriendLinkTick, TheHubOpensForAPendingCodeOnlyWhenNothingIsInTheWay) {
    // Starting from zero keeps the few short ticks below far from the 30 seconds, even in the rows
    // with a token.
    social.elapsed = 0; // no presence ping here
    const struct {
        const char* name;
        bool match, modal, page, free, signed_in;
        int opened, refreshes;
    } rows[] = {
        {"a match", true, false, false, true, true, 0, 0},
        {"a modal", false, true, false, true, true, 0, 0},
        {"the page, signed out", false, false, true, true, false, 0, 0},
        {"the page busy or connecting", false, false, true, false, true, 0, 0},
        {"the page free", false, false, true, true, true, 0, 1},
        {"another page, signed out", false, false, false, true, false, 1, 0},
        {"another page, signed in", false, false, false, true, true, 1, 0},
    };
    for (const auto& row : rows) {
        match = row.match, modal = row.modal, page = row.page, page_free = row.free;
        client->token = row.signed_in ? "jeton" : "";
        opened = refreshes = 0;
        // The same code arrives in each row, and `receive` has to clear `notified` for it;
        // otherwise the rows after "the page free" would open nothing. The pending file behaves
        // differently: the same code read again leaves `notified` as it was.
        social.receive(CODE);
        social.tick(0.02);
        // The second tick must add nothing. The expected counts of 1 hold because `notified` is
        // set by the first.
        social.tick(0.02);
        EXPECT_EQ(opened, row.opened) << row.name;
        EXPECT_EQ(refreshes, row.refreshes) << row.name;
        EXPECT_EQ(social.notified, row.opened + row.refreshes > 0) << row.name;
    }
    client->token.clear();
}

TEST_F(FriendLinkTick, ACodeGotInAMatchOpensTheHubOnceAfterItAndItsModal) {
    social.elapsed = 0;
    match = true;
    social.receive(CODE);
    run(5);
    EXPECT_EQ(opened, 0);
    match = false; // the result modal is still up
    modal = true;
    run(5);
    EXPECT_EQ(opened, 0);
    modal = false;
    // One short tick is enough: the code waited through the match and the modal, and nothing but
    // the flags holds it back.
    social.tick(0.02);
    EXPECT_EQ(opened, 1);
    // Once per code, whatever happens later.
    run(5);
    page = true;
    run(5);
    // Opening the hub uses up the one notice for this code. Going to the page afterwards gives no
    // refresh either, hence the sum of both counters.
    EXPECT_EQ(opened + refreshes, 1);
    // A new code opens it again.
    page = false;
    social.receive(OTHER);
    social.tick(0.02);
    EXPECT_EQ(opened, 2);
}

class FriendLinkAnswers : public ApiClientTest {};

TEST_F(FriendLinkAnswers, RefusalsDropTheCodeAndItsFileOtherFailuresKeepBoth) {
    server.seed({{"handle", "sol"}, {"password", "mot-de-passe"}});
    const std::string sol = server.login("sol", "mot-de-passe");
    const std::string url = server.api("POST", "/friends/link", json::object(), sol).json().value("url", "");
    // The code is the last 32 characters of the link. `valid_code` on the next line stops the test
    // if the server's link ever ends in something else.
    const std::string code = url.substr(url.size() - 32);
    ASSERT_TRUE(GameSocial::valid_code(code)) << url;
    sign_in("rin");
    const auto file = folder / GameSocial::PENDING_FILE;
    // `kept` follows the kind of failure. A 400 or a "gone" is a final refusal and drops the code;
    // a status 500, a cut connection or an error inside a 200 answer may pass, so the code stays
    // for another try.
    const struct {
        const char* fault;
        json args;
        bool kept;
    } rows[] = {
        {"status500", json::object(), true},
        {"answer", {{"status", 400}, {"body", R"({"error":"Lien d’ami invalide."})"}, {"type", "application/json"}}, false},
        {"cut", {{"times", 2}}, true},
        {"error200", json::object(), true},
        {"gone", json::object(), false},
        {"", json::object(), false}, // accepted
    };
    for (const auto& row : rows) {
        GameSocial social;
        social.setup(client.get(), code);
        // Each row starts with a new object and has the file written again from the link given to
        // `setup`, even after a row that deleted it. This check makes sure the later `exists`
        // speaks about this row.
        ASSERT_EQ(read_all(file), code);
        // An empty fault lets the request through to the real endpoint. That row stands last
        // because it uses the link: the two accounts are friends afterwards.
        if (*row.fault) server.fault("/friends/link-accept", row.fault, row.args);
        json answer = nullptr;
        social.accept_pending([&](const json& r) { answer = r; });
        ASSERT_TRUE(pump_until([&] { return !answer.is_null(); })) << row.fault;
        EXPECT_EQ(social.pending.empty(), !row.kept) << row.fault << " " << answer.dump();
        EXPECT_EQ(std::filesystem::exists(file), row.kept) << row.fault;
        if (!*row.fault) {
            EXPECT_EQ(answer["friend"].value("handle", ""), "sol");
        }
    }
}

} // namespace
} // namespace velkora::test
