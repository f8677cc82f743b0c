// The live-ops controller against the local test game API: the gift claim as a transaction bound
// to the cloud save (credits only from the server's set), its failures and time limit, the match
// reports' queue and its file, the checks of the daily state and the periodic check.
#include <fstream>

#include "api_fixture.h"
#include "engine/simulation.h"
#include "online/liveops_controller.h"
#include "ravu/ravu.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Replaces the whole file. The stream is a temporary, so the data is flushed and closed when the
// statement ends and the code under test can read it at once.
void write_json(const fs::path& p, const json& v) {
    std::ofstream(p, std::ios::trunc) << v.dump(1, '\t');
}

// A report that passes all checks of the queue. Tests change one field at a time, so a refusal can
// be traced to that field. `division` stays 0 where it does not matter.
json report(const std::string& match_id, int division = 0) {
    return {{"match_id", match_id},
            {"score", {2, 1}},
            {"winner", 0},
            {"points",
             json::array({{{"winner", 0}, {"eligible", true}, {"alive", 3}, {"duration", 41}, {"hits", 4},
                           {"snake_hits", 1}, {"dorito_hits", 0}, {"dump_hits", 0}, {"buzzers", 0}}})},
            {"counted", false},
            {"mode", "friendly"},
            {"division", division},
            {"day", "2026-12-31"}};
}

// Wires a real client, a club with 40 credits and the controller together. The host callbacks
// record what the player would see, in the order it happened, so tests can check messages and the
// blocker as plain lists.
class Liveops : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        club.setup((folder / "ravu.json").string());
        club.state["credits"] = 40;
        // Written to disk as well as set in memory, so the club's file and its state agree on 40
        // before anything is synchronised. The tests take 40 as the untouched balance.
        ASSERT_TRUE(club.save());
        write_json(folder / "profil.json", {{"volume", 0.8}});
        write_json(folder / "strategies.json", json::object());
        write_json(folder / "layouts-personnels.json", json::array());
        client->host.club = &club;
        client->host.preferences_valid = [](const json&) { return true; };
        live.host.blocker = [this](bool on) { blocker.push_back(on); };
        live.host.toast = [this](const std::string& t) { toasts.push_back(t); };
        live.host.message = [this](const std::string& t) { messages.push_back(t); };
        live.host.earned = [this](std::int64_t a, std::int64_t b) { earned.push_back({a, b}); };
        // Comes after the host callbacks and the club are in place, so anything the controller
        // starts from here on finds them.
        live.setup(client.get(), &club, folder, true);
    }
    void TearDown() override {
        ApiClientTest::TearDown();
    }
    // Puts the token and the user id into the client by hand, without the client's own sign-in.
    // The account is seeded with consent given, and its id is kept to check whom a queued report
    // belongs to.
    std::string account(const std::string& handle) {
        id = server.seed({{"handle", handle}, {"password", "mot-de-passe"}, {"consent", true}});
        token = server.login(handle, "mot-de-passe");
        client->token = token;
        client->user = {{"id", id}};
        return id;
    }
    // Turns the claim's callback into a return value. The flag is checked before a result is
    // trusted, and this also works when the callback runs at once, as it does signed out.
    json claim() {
        json out;
        bool got = false;
        live.claim_daily([&](const json& r) {
            out = r;
            got = true;
        });
        EXPECT_TRUE(pump_until([&] { return got; }));
        return out;
    }
    // Counts from the last "log/clear" on, so a test that wants exact numbers clears the log
    // first, once the client has nothing under way.
    int count(const std::string& method, const std::string& path) {
        int n = 0;
        for (const json& e : server.log())
            if (e.value("method", "") == method && e.value("path", "") == path) ++n;
        return n;
    }
    // The default of -1 cannot be mistaken for a real balance: a missing `credits` key fails the
    // comparison instead of passing as zero.
    long long credits() const { return club.state.value("credits", -1LL); }

    Ravu club;
    LiveopsController live;
    std::string id, token;
    std::vector<bool> blocker;
    std::vector<std::string> toasts, messages;
    std::vector<std::pair<std::int64_t, std::int64_t>> earned;
};

TEST_F(Liveops, AClaimInstallsTheServersSetOnceAndASecondOneEarnsNothing) {
    account("ana");
    // Requests that follow the account's start may still be running. They have to end before the
    // log is cleared, or they would be counted with the claim.
    pump_until([&] { return client->busy() == 0; });
    server.control("log/clear");
    json first, second;
    bool got = false;
    live.claim_daily([&](const json& r) {
        first = r;
        got = true;
    });
    // A second press while the first runs returns at once and shows nothing.
    live.claim_daily([&](const json& r) { second = r; });
    EXPECT_EQ(second.value("error", ""), LiveopsController::BUSY);
    ASSERT_TRUE(pump_until([&] { return got; }));
    EXPECT_FALSE(Online::failed(first)) << first.dump();
    EXPECT_EQ(count("POST", LiveopsController::CLAIM), 1);
    // The local 40 went up first; the server added its 50 and sent the set back.
    EXPECT_EQ(credits(), 90);
    ASSERT_EQ(earned.size(), 1u);
    // The pair is what was added and the balance after it: 50 and 40 + 50 = 90.
    EXPECT_EQ(earned[0], std::make_pair(std::int64_t(50), std::int64_t(90)));
    EXPECT_EQ(blocker, (std::vector<bool>{true, false}));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(client->cloud_busy);
    EXPECT_EQ(live.current_state().value("daily_claimed", false), true);
    // After a claim the client must hold the server's newest revision, since the next save it
    // sends is checked against it.
    EXPECT_EQ(client->cloud_revision, server.api("GET", "/account/save", nullptr, token).json()["revision"]);

    const json again = claim();
    // A second claim is no error: it answers with 0 added. The earnings callback is not called
    // again, and the player gets the message that the gift was already taken.
    EXPECT_EQ(again.value("added", -1), 0);
    EXPECT_EQ(credits(), 90);
    EXPECT_EQ(earned.size(), 1u);
    EXPECT_EQ(messages, std::vector<std::string>{LiveopsController::ALREADY});
}

TEST_F(Liveops, FailuresAreToastedAndPoppedUpOnAClaim) {
    // Signed out: the popup only.
    EXPECT_EQ(claim().value("error", ""), LiveopsController::SIGNED_OUT);
    EXPECT_EQ(messages, std::vector<std::string>{LiveopsController::SIGNED_OUT});
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(blocker.empty());
    account("bo");
    pump_until([&] { return client->busy() == 0; });
    struct Row {
        const char* kind;
        int times;
        const char* text;
        // The conflict row adds up as one sync before the claim plus one after each of the two
        // refusals, so 3. The other two failures are not retried and stay at 1.
        int saves; // GET /account/save: the first forced sync and one per conflict
    } rows[] = {
        {"conflict", 2, "Ta progression a changé ailleurs. Réessaie.", 3},
        {"gone", 1, "Cette offre n’est plus disponible.", 1},
        {"status500", 1, Online::INVALID, 1},
    };
    for (const Row& r : rows) {
        // The lists gather over the whole test, so they are emptied for each row. One failure must
        // then leave exactly one toast and one message with the same text.
        messages.clear();
        toasts.clear();
        server.control("log/clear");
        server.fault(LiveopsController::CLAIM, r.kind, {{"times", r.times}});
        const json out = claim();
        EXPECT_EQ(out.value("error", ""), r.text) << r.kind;
        EXPECT_EQ(toasts, std::vector<std::string>{r.text}) << r.kind;
        EXPECT_EQ(messages, std::vector<std::string>{r.text}) << r.kind;
        EXPECT_EQ(count("GET", "/account/save"), r.saves) << r.kind;
        EXPECT_EQ(credits(), 40) << r.kind;
        // All three flags must be down after each failure. One left up would block the next row's
        // claim, and with it later claims and cloud saves.
        EXPECT_FALSE(live.busy || live.claiming || client->cloud_busy) << r.kind;
    }
    EXPECT_TRUE(earned.empty());
}

TEST_F(Liveops, CreditsComeOnlyFromTheReturnedSave) {
    account("cid");
    pump_until([&] { return client->busy() == 0; });
    bool synced = false;
    // A forced sync sends the local 40 credits up first, so the set read back from the server is a
    // complete one that matches the club.
    client->ensure_cloud(true, [&](const json&) { synced = true; });
    ASSERT_TRUE(pump_until([&] { return synced; }));
    const json set = server.api("GET", "/account/save", nullptr, token).json();
    ASSERT_EQ(set["save"]["ravu.json"]["credits"], 40);
    // The server says 50 were added but sends the set unchanged: nothing is added here.
    server.fault(LiveopsController::CLAIM, "json",
                 {{"body", {{"added", 50}, {"revision", set["revision"]}, {"save", set["save"]}}}});
    const json out = claim();
    EXPECT_EQ(out.value("added", 0), 50);
    // The answer claims 50 more, but its save still says 40, and the save decides. Adding `added`
    // to the local balance would break this rule and could count a gift twice.
    EXPECT_EQ(credits(), 40);
    ASSERT_EQ(earned.size(), 1u);
    EXPECT_EQ(earned[0].second, 40);
}

TEST_F(Liveops, ABlockerHeldTooLongEndsAndALateAnswerIsDropped) {
    account("dee");
    pump_until([&] { return client->busy() == 0; });
    // The time limit of 600 ms is well below the 1500 ms the server waits, so the claim ends by
    // its limit while its answer is still on the way.
    live.limit_ms = 600;
    const json late{{"added", 50}, {"revision", 99}, {"save", {{"ravu.json", {{"credits", 999}}}}}};
    server.fault(LiveopsController::CLAIM, "answer",
                 {{"status", 200}, {"body", late.dump()}, {"type", "application/json"}, {"delay_ms", 1500}});
    const json out = claim();
    EXPECT_EQ(out.value("error", ""), LiveopsController::KEPT);
    EXPECT_FALSE(client->cloud_busy);
    // The outcome is unknown at this point: the server may have credited the gift. `cloud_ready`
    // is down, so the cloud state no longer counts as known.
    EXPECT_FALSE(client->cloud_ready);
    EXPECT_EQ(blocker, (std::vector<bool>{true, false}));
    // Pumps past the 1500 ms, so the late answer really arrives. Its 999 credits and revision 99
    // stand out from any real value and would show at once if it were installed.
    pump_for(1800);
    EXPECT_EQ(credits(), 40);
    EXPECT_NE(client->cloud_revision, 99);
}

TEST_F(Liveops, AnAccountChangeDuringTheClaimIsReported) {
    account("eva");
    pump_until([&] { return client->busy() == 0; });
    server.fault(LiveopsController::CLAIM, "answer",
                 {{"status", 200}, {"body", "{}"}, {"type", "application/json"}, {"delay_ms", 700}});
    json out;
    bool got = false;
    live.claim_daily([&](const json& r) {
        out = r;
        got = true;
    });
    // The claim's answer is held for 700 ms, so after 300 ms the claim is still open. Token and
    // user are then changed together, as they would be by signing in to another account.
    pump_for(300);
    client->token = "autre-jeton";
    client->user = {{"id", "424242"}};
    ASSERT_TRUE(pump_until([&] { return got; }));
    // The answer belongs to the account that asked. It must not be installed for the one now
    // signed in, and the credits stay at 40.
    EXPECT_EQ(out.value("error", ""), LiveopsController::CHANGED);
    EXPECT_EQ(toasts.back(), LiveopsController::CHANGED);
    EXPECT_EQ(credits(), 40);
}

TEST_F(Liveops, MatchReportsAreQueuedOncePerMatchAndSentWhenSignedIn) {
    account("fil");
    pump_until([&] { return client->busy() == 0; });
    Simulation sim;
    sim.match_id = "0123456789abcdef0123456789abcdef";
    sim.score = {2, 0};
    sim.winner = 0;
    PointRecord p;
    p.winner = 0;
    p.eligible = true;
    p.alive = {4, 0};
    p.duration = 33;
    for (int i = 0; i < 10; ++i) {
        // Integer division puts players 0 to 4 in team 0 and 5 to 9 in team 1. With one hit each,
        // the point has 10 hits in all, and the report must show 5, those of the user's side.
        p.players[i].team = i / 5;
        p.players[i].hits = 1;
        p.players[i].snake_hits = i == 0 ? 1 : 0;
    }
    sim.point_history = {p, p};
    live.collect(sim, json::object());
    live.collect(sim, json::object()); // the same match id: queued once
    ASSERT_TRUE(pump_until([&] { return live.pending.size() == 1 && client->busy() == 0; }));
    pump_for(200);
    // The wait above can end while the count is still right by chance, so the extra pumping and
    // this check catch a second entry added later. The entry is indexed next, hence the hard stop.
    ASSERT_EQ(live.pending.size(), 1u);
    const json body = live.pending[0]["body"];
    EXPECT_EQ(live.pending[0]["user"], id);
    EXPECT_EQ(body["mode"], "friendly");
    EXPECT_EQ(body["points"][0]["hits"], 5); // the user's side only
    EXPECT_EQ(body["points"][0]["snake_hits"], 1);
    EXPECT_EQ(body["points"][0]["alive"], 4);
    EXPECT_FALSE(body["day"].get<std::string>().empty());
    // The file must match memory after each change, because a report not yet sent has to survive a
    // restart.
    EXPECT_EQ(LiveopsController::load_queue(live.queue_path()), live.pending);

    // A match given up at its last point is not reported.
    Simulation abandoned = sim;
    // The copy needs its own match id; with the old one it would be dropped as already queued and
    // the test would prove nothing about the last point.
    abandoned.match_id = "fedcba9876543210fedcba9876543210";
    abandoned.point_history.back().eligible = false;
    live.collect(abandoned, json::object());
    pump_for(300);
    EXPECT_EQ(live.pending.size(), 1u);

    bool sent = false;
    // `process_pending` calls back once the queue has been worked through. Both the list in memory
    // and the file are then empty, so nothing is sent again at the next start.
    live.process_pending([&] { sent = true; });
    ASSERT_TRUE(pump_until([&] { return sent; }));
    EXPECT_TRUE(live.pending.empty());
    EXPECT_EQ(LiveopsController::load_queue(live.queue_path()), json::array());
    EXPECT_EQ(count("POST", LiveopsController::REPORT), 1);
    EXPECT_EQ(toasts, std::vector<std::string>{"+20 crédits · cadeaux et défis"}); // the day's first match
    // The club's 40 plus the 20 named in the toast.
    EXPECT_EQ(credits(), 60);
}

TEST_F(Liveops, TheQueueFileKeepsOnlyWellFormedEntriesAndItsLastHundred) {
    const fs::path file = folder / LiveopsController::QUEUE_FILE;
    json list = json::array();
    for (int i = 0; i < 120; ++i)
        list.push_back({{"user", "7"}, {"body", report("m" + std::to_string(i))}});
    write_json(file, list);
    json loaded = LiveopsController::load_queue(file);
    ASSERT_EQ(loaded.size(), 100u);
    // Of m0 to m119 the first 20 are dropped, so the oldest left is m20. The limit gives up old
    // reports in favour of new ones.
    EXPECT_EQ(loaded[0]["body"]["match_id"], "m20");

    auto with = [](const char* key, const json& value) {
        json b = report("x");
        b[key] = value;
        return b;
    };
    // Numbers must be whole, so 1.5 hits spoils the point and with it the entire report.
    json bad_point = report("y");
    bad_point["points"][0]["hits"] = 1.5;
    // A report with a key it does not know is refused as well, even though all of its required
    // fields are good.
    json token_in_body = report("z");
    token_in_body["revision"] = 3;
    // Each entry has a single fault, such as a user id that is a number and not a string, or a
    // match id that looks like a path. The good entry comes last, so a bad one before it must be
    // skipped and not end the loading.
    const json rows = json::array({
        {{"user", 7}, {"body", report("a")}},
        {{"user", "7"}, {"body", "x"}},
        {{"user", "7"}, {"body", with("division", 7)}},
        {{"user", "7"}, {"body", with("mode", "classement")}},
        {{"user", "7"}, {"body", with("match_id", "../../etc")}},
        {{"user", "7"}, {"body", with("winner", 3)}},
        {{"user", "7"}, {"body", bad_point}},
        {{"user", "7"}, {"body", token_in_body}},
        "texte",
        {{"user", "7"}, {"body", report("bon")}},
    });
    write_json(file, rows);
    loaded = LiveopsController::load_queue(file);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]["body"]["match_id"], "bon");
    // A file that cannot be parsed counts as an empty queue. No exception may leave `load_queue`,
    // or a damaged file would stop the game's start.
    std::ofstream(file, std::ios::trunc) << "{pas du json";
    EXPECT_EQ(LiveopsController::load_queue(file), json::array());
}

TEST_F(Liveops, TheDailyStateIsCheckedKeyByKey) {
    account("gus");
    // The server's own answer is the base, so the rows below fail for the one key they change and
    // not for a key left out by the test.
    const json good = server.api("GET", "/account/daily", nullptr, token).json();
    ASSERT_TRUE(LiveopsController::valid_state(good)) << good.dump();
    auto with = [&](const char* key, const json& value) {
        json s = good;
        s[key] = value;
        return s;
    };
    // Differs from `ok_colour` by the `#` alone: colours are six hex digits without a prefix.
    json bad_colour = with("colors", json::array({{{"token", "t"}, {"color", "#ff0000"}, {"name", "Rouge"}, {"category", "kit"}}}));
    json bad_challenge = good;
    bad_challenge["challenges"][0]["count"] = -1;
    json ok_colour = with("colors", json::array({{{"token", "t"}, {"color", "ff0000"}, {"name", "Rouge"}, {"category", "kit"}}}));
    EXPECT_TRUE(LiveopsController::valid_state(ok_colour));
    // Wrong length, range, type and characters are all covered: six week claims, weekday 7,
    // credits of 1.5, a word where a boolean belongs, and control characters in texts. The last
    // one is a list where an object is expected.
    for (const json& s : {with("week_claims", json::array({true, false, false, false, false, false})),
                          with("weekday", 7), with("daily_credits", 1.5), with("daily_claimed", "oui"),
                          with("coupons", json::array({"a\x01b"})), with("displayName", std::string("\x01nom")),
                          bad_colour, bad_challenge, json::array()})
        EXPECT_FALSE(LiveopsController::valid_state(s)) << s.dump();

    // A refresh with a state that fails its checks leaves none in use.
    bool done = false;
    live.refresh([&] { done = true; });
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_FALSE(live.current_state().is_null());
    // The earlier good state is in use when this bad one arrives. It is not kept as a fallback:
    // the state becomes null, so readers must be ready for that after any refresh.
    server.fault("/account/daily", "json", {{"body", with("weekday", 9)}});
    done = false;
    live.refresh([&] { done = true; });
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_TRUE(live.current_state().is_null());
}

TEST_F(Liveops, ThePeriodicCheckIsSkippedDuringAMatch) {
    account("hal");
    pump_for(300); // the refresh of the start is over
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    bool match = true;
    live.host.match_exists = [&] { return match; };
    server.control("log/clear");
    // Sets the timer to a known start, so that the ticks below add up from zero.
    live.elapsed = 0;
    live.tick(30);
    pump_for(200);
    EXPECT_EQ(count("GET", "/account/daily"), 0);
    match = false;
    // 29 s after the match still bring no check, so the 30 s spent in the match are not carried
    // over. The next second completes a full 30 and sends one request.
    live.tick(29);
    pump_for(200);
    EXPECT_EQ(count("GET", "/account/daily"), 0);
    live.tick(1);
    ASSERT_TRUE(pump_until([&] { return count("GET", "/account/daily") == 1; }, 5000));
}

} // namespace
} // namespace velkora::test

namespace velkora::test {
namespace {

TEST_F(Liveops, AColourIsChosenOnlyWithinTheColoursOnOffer) {
    account("ida");
    pump_for(300);
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    // A real state with a coupon and one colour put in, which makes 0 the sole valid index. It is
    // served through the fault so that the controller takes it in by its normal refresh, checks
    // included.
    json s = server.api("GET", "/account/daily", nullptr, token).json();
    s["coupons"] = json::array({"2026-W52"});
    s["colors"] = json::array({{{"token", "rouge-1"}, {"color", "d62828"}, {"name", "Rouge"}, {"category", "kit"}}});
    server.fault("/account/daily", "json", {{"body", s}});
    bool done = false;
    live.refresh([&] { done = true; });
    ASSERT_TRUE(pump_until([&] { return done; }));
    int shows = 0;
    live.host.show = [&] { ++shows; };
    server.control("log/clear");
    // Index 1 is one past the end of the list of one, and -1 is below it. Both must be stopped
    // before any request, as the count of zero POSTs shows.
    live.choose_color("2026-W52", 1); // outside the list: nothing
    live.choose_color("2026-W52", -1);
    pump_for(200);
    EXPECT_EQ(count("POST", LiveopsController::COLOR), 0);
    EXPECT_TRUE(blocker.empty() || !live.busy);
    // The test server has no coupon to give: its refusal is toasted, the screen is not reopened.
    live.choose_color("2026-W52", 0);
    // Waiting for `busy` to fall as well as for the request matters: the server logs the POST
    // before the controller has handled the refusal and shown its toast.
    ASSERT_TRUE(pump_until([&] { return count("POST", LiveopsController::COLOR) == 1 && !live.busy; }));
    EXPECT_EQ(toasts.back(), "Ce coupon de couleur n’est plus disponible.");
    EXPECT_EQ(shows, 0);
}

} // namespace
} // namespace velkora::test
