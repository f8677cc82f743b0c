// The cloud save against the local test game API: which side wins, what lands on disk and on
// the server, the refusals that write nothing, a failed move that keeps the old set whole, and the
// credit grants.
#include <fstream>

#include "api_fixture.h"
#include "engine/layout_store.h"
#include "engine/strategies.h"
#include "online/cloud_save.h"
#include "online/credit_grants.h"
#include "platform/files/save_file.h"
#include "ravu/ravu.h"
#include "ravu/sha256.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

const char* const PASSWORD = "mot-de-passe";

// The stream is a temporary, so the file is flushed and closed at the end of the statement and can
// be read at once.
void write_json(const fs::path& p, const json& v) {
    std::ofstream(p, std::ios::trunc) << v.dump(1, '\t');
}

// Starts from a real packed layout so that it passes the layout check, then gets its own id and
// name and loses its "official" mark.
json personal_layout() {
    const json packed = json::parse(read_all(fs::path(VELKORA_SOURCE_DIR) / "data/layouts.json"));
    json layout = packed["layouts"][0];
    layout["id"] = "custom-serveur";
    layout["nom"] = "Terrain serveur";
    layout.erase("official");
    return layout;
}

// Built through a Ravu and not by hand, so that it has the fields the check of a restored set
// looks for, such as "squad". The receipts are the ids of credit grants this club has already been
// given.
json club_state(const std::string& name, int credits, const json& receipts = json::array()) {
    Ravu r;
    r.setup("");
    r.state["name"] = name;
    r.state["credits"] = credits;
    r.state["credit_grants_applied"] = receipts;
    r.save();
    return r.state;
}

// A complete, valid set whose values differ from those device() writes: 345 credits against 40 and
// volume 0.3 against 0.8, so a test can tell whose set it finds. The strategy is filed under the
// id of the personal layout in the same set.
json server_files(const json& receipts = json::array()) {
    json plan = StrategyPlan::blank();
    plan["points"][0] = {10.0, 30.0};
    return {{"ravu.json", club_state("SERVEUR FC", 345, receipts)},
            {"profil.json", {{"volume", 0.3}, {"level", 2}}},
            {"strategies.json", {{"custom-serveur", {{"0", plan}}}}},
            {"layouts-personnels.json", json::array({personal_layout()})}};
}

// Puts a local club behind the client. device() can be called again for another folder, and
// account() for another account on the same device, which is how the tests act out switches of
// either.
class CloudTest : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        // Replaces the client that the base class has just made with one whose folder already
        // holds the four files and whose host is connected to the club.
        device(folder);
    }
    void TearDown() override {
        // A static switch that would outlive a test stopped by a failed ASSERT and break the
        // installs of the next one.
        CloudSave::fail_move_at = -1;
        // The host holds a pointer to club, and members of this class are destroyed before those
        // of the base, so the client has to go first.
        client.reset();
        ApiClientTest::TearDown();
    }

    // A device holding the local club "LOCAL FC" and its other three files.
    void device(const fs::path& dir) {
        folder = dir;
        // Only this counter starts anew. toasts, terms and phase keep their values, so a test that
        // changes device clears them itself if it matters.
        reloads = 0;
        fs::create_directories(folder);
        club.setup((folder / "ravu.json").string());
        club.state["name"] = "LOCAL FC";
        club.state["credits"] = 40;
        ASSERT_TRUE(club.save());
        write_json(folder / "profil.json", {{"volume", 0.8}});
        write_json(folder / "strategies.json", json::object());
        write_json(folder / "layouts-personnels.json", json::array());
        client = std::make_unique<Online>();
        client->timeout_ms = 4000;
        client->setup(folder);
        Online::Host& h = client->host;
        h.club = &club;
        h.reload = [this] { ++reloads; };
        // A missing volume is valid and one that is not a number is refused; a test below uses the
        // text "fort" for that.
        h.preferences_valid = [](const json& r) { return !r.contains("volume") || r["volume"].is_number(); };
        // Reads the member at the time of the call, as match_phase does, so a test can change
        // terms or phase between two syncs.
        h.terms_accepted = [this] { return terms; };
        h.toast = [this](const std::string& t) { toasts.push_back(t); };
        h.match_phase = [this] { return phase; };
    }

    // An account on the server, used by the client without the login's own steps.
    std::string account(const std::string& handle, bool consent = true) {
        id = server.seed({{"handle", handle}, {"password", PASSWORD}, {"consent", consent}});
        token = server.login(handle, PASSWORD);
        // Sets the token directly, so no sync or grant step starts by itself. The cloud_ fields
        // keep what an earlier account left in them, and tests that depend on them set them
        // afterwards.
        client->token = token;
        client->user = {{"id", id}};
        return id;
    }
    // A read by the test and not by the client. Tests that count requests call it before they
    // clear the log or after they have counted.
    json server_save() { return server.api("GET", "/account/save", nullptr, token).json(); }
    void put_server(const json& files) {
        // The upload has to name the revision it builds on, so the current one is read first.
        const int rev = server_save().value("revision", 0);
        ASSERT_EQ(server.api("POST", "/account/save", {{"revision", rev}, {"files", files}}, token).status,
                  200);
    }
    json sync(bool forced = false) {
        json out;
        bool got = false;
        client->ensure_cloud(forced, [&](const json& r) {
            out = r;
            got = true;
        });
        EXPECT_TRUE(pump_until([&] { return got; }));
        return out;
    }
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> d;
        // Hashes the raw bytes, so a file rewritten with the same values but other spacing counts
        // as changed.
        for (const char* n : CloudSave::NAMES)
            d[n] = sha256_hex(read_all(folder / n));
        return d;
    }
    int count(const std::string& method, const std::string& path) {
        int n = 0;
        for (const json& e : server.log())
            if (e.value("method", "") == method && e.value("path", "") == path) ++n;
        return n;
    }
    json disk_json(const char* name) const { return json::parse(read_all(folder / name), nullptr, false); }
    int backups() const {
        // With an error code, a backup folder that does not exist yet gives an empty loop and the
        // count 0 instead of an exception.
        std::error_code ec;
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder / CloudSave::BACKUPS, ec)) {
            (void)e;
            ++n;
        }
        return n;
    }

    Ravu club;
    std::string id, token, phase;
    bool terms = false;
    int reloads = 0;
    std::vector<std::string> toasts;
};

// The state of device and server before a sync, and the side that should win. "fresh" means
// neither: the club on the device belongs to another account, so a starter club is made and
// uploaded.
struct DecisionRow {
    const char* name;
    const char* owner; // "" none yet, "self", "other"
    bool ready;
    int revision_delta; // local cloud_revision minus the server's
    bool server_set;
    // When false, the stored hash is one that cannot match, which makes the local files look
    // changed since the last sync.
    bool hash_matches;
    const char* winner; // "server", "local", "none", "fresh"
};

TEST_F(CloudTest, SynchronisationDecidesWhichSideWins) {
    // Ownership comes first: a device not yet synced with this account takes the server's set if
    // there is one. The same happens when cloud_ready is false, even if revision and hash agree,
    // or when the server's revision is ahead. Only a ready device at the same revision lets the
    // hash decide, between an upload and no work.
    const DecisionRow rows[] = {
        {"first sync, the server holds a set", "", false, 0, true, false, "server"},
        {"first sync, no server set", "", false, 0, false, false, "local"},
        {"in step and unchanged", "self", true, 0, true, true, "none"},
        {"in step with local changes", "self", true, 0, true, false, "local"},
        {"the server moved on", "self", true, -1, true, true, "server"},
        {"not ready", "self", false, 0, true, true, "server"},
        {"another account's device, server set", "other", true, 0, true, true, "server"},
        {"another account's device, no server set", "other", true, 0, false, true, "fresh"},
        {"same account, no server set", "self", true, 0, false, false, "local"},
    };
    // device() overwrites folder, so the root is kept apart; otherwise each row's folder would lie
    // inside the one before.
    const fs::path root = folder;
    int n = 0;
    for (const DecisionRow& row : rows) {
        SCOPED_TRACE(row.name);
        device(root / ("row-" + std::to_string(n)));
        account("joueur" + std::to_string(n++));
        if (row.server_set) put_server(server_files());
        const int server_rev = server_save().value("revision", 0);
        const std::string owner = row.owner;
        client->cloud_owner = owner == "self" ? id : owner == "other" ? "999" : "";
        client->cloud_ready = row.ready;
        // With the server at revision n, a delta of -1 makes the device claim n - 1, as if another
        // device had uploaded since.
        client->cloud_revision = server_rev + row.revision_delta;
        client->cloud_hash = row.hash_matches ? CloudSave::hash(client->local_save()) : "ancienne";
        const auto before = disk();
        toasts.clear();
        // Cleared after the set-up has used the server, so the counts below cover the sync alone.
        server.control("log/clear");

        const json r = sync();
        ASSERT_FALSE(Online::failed(r)) << r.dump();
        const std::string winner = row.winner;
        EXPECT_EQ(r.value("restored", false), winner == "server");
        EXPECT_FALSE(r.contains("retry"));
        EXPECT_EQ(count("POST", "/account/save"), winner == "local" || winner == "fresh" ? 1 : 0);
        const json after = server_save();
        const json club_on_disk = disk_json("ravu.json");
        if (winner == "server") {
            EXPECT_EQ(club_on_disk.value("name", ""), "SERVEUR FC");
            // Checks the club in memory, not the file: an install has to refresh the live object
            // too, or its next save would write the old club back.
            EXPECT_EQ(club.state.value("credits", 0), 345);
            EXPECT_EQ(disk_json("profil.json"), server_files()["profil.json"]);
            // The replaced file stays beside the new one with its old content.
            EXPECT_EQ(json::parse(read_all(folder / "ravu.json.before-cloud")).value("name", ""), "LOCAL FC");
            EXPECT_EQ(after.value("revision", -1), server_rev); // the server's set stays as it was
            EXPECT_EQ(reloads, 1);
            // Local changes that never reached the server are kept aside.
            EXPECT_EQ(backups(), row.hash_matches ? 0 : 1);
            EXPECT_EQ(toasts.size(), row.hash_matches ? 0u : 1u);
        } else if (winner == "local") {
            EXPECT_EQ(disk(), before);
            EXPECT_EQ(after["save"]["ravu.json"].value("name", ""), "LOCAL FC");
            EXPECT_EQ(after.value("revision", -1), server_rev + 1);
            EXPECT_EQ(r.value("revision", -1), server_rev + 1);
        } else if (winner == "none") {
            EXPECT_EQ(disk(), before);
            EXPECT_EQ(after.value("revision", -1), server_rev);
            EXPECT_EQ(r.value("revision", -1), server_rev);
        } else { // a fresh starter club for the new account
            // The starter's name is not fixed here, only that the other account's club is gone;
            // the upload must then equal the club in memory.
            EXPECT_NE(club_on_disk.value("name", ""), "LOCAL FC");
            EXPECT_EQ(disk_json("profil.json"), json::object());
            EXPECT_EQ(disk_json("layouts-personnels.json"), json::array());
            EXPECT_EQ(after["save"]["ravu.json"], club.state);
        }
        // Left out for "none", because there the row itself set these values and finding them
        // again would prove nothing.
        if (winner != "none") {
            EXPECT_EQ(client->cloud_owner, id);
            EXPECT_TRUE(client->cloud_ready);
            EXPECT_EQ(client->cloud_hash, CloudSave::hash(client->local_save()));
            const json session = json::parse(read_all(folder / Online::SESSION_FILE));
            EXPECT_EQ(session.value("cloud_revision", -1), client->cloud_revision);
        }
    }
}

TEST_F(CloudTest, FastPathSparesTheServerUnlessForced) {
    account("vite");
    ASSERT_FALSE(Online::failed(sync()));
    server.control("log/clear");
    const json again = sync();
    // Compares the whole answer, so it also shows that no "restored" or other key is present.
    EXPECT_EQ(again, json({{"ok", true}, {"revision", client->cloud_revision}}));
    EXPECT_TRUE(server.log().empty()) << server.log().dump();
    ASSERT_FALSE(Online::failed(sync(true)));
    EXPECT_EQ(count("GET", "/account/save"), 1);
    // A change of the club is not taken for the synchronised set.
    server.control("log/clear");
    // Changed in memory and not saved by the test. The sync must still see it, so comparing the
    // files on disk alone would not be enough.
    club.state["credits"] = 41;
    ASSERT_FALSE(Online::failed(sync()));
    EXPECT_EQ(count("POST", "/account/save"), 1);
}

TEST_F(CloudTest, ConflictsRetryThenInstallTheServersSet) {
    // Three conflicts in a row reach the caller.
    account("conflit");
    // Limited to POST, so that the reads still succeed and each attempt gets as far as its upload.
    // The third conflict ends the sync, and "retry" tells the caller that a later try may work.
    server.fault("/account/save", "conflict", {{"times", 3}, {"method", "POST"}});
    const json r = sync();
    EXPECT_EQ(r.value("error", ""), Online::SYNC_CONFLICT);
    EXPECT_EQ(r.value("retry", false), true);

    // One conflict: the next attempt installs the server's set.
    put_server(server_files());
    // The device is put at the server's revision with a hash that does not match, so the first
    // attempt is an upload. After the conflict the sync reads again and takes the server's set
    // instead of sending its own once more.
    client->cloud_owner = id;
    client->cloud_ready = true;
    client->cloud_revision = server_save().value("revision", 0);
    client->cloud_hash = "ancienne";
    server.fault("/account/save", "conflict", {{"method", "POST"}});
    server.control("log/clear");
    const json second = sync();
    ASSERT_FALSE(Online::failed(second)) << second.dump();
    EXPECT_EQ(second.value("restored", false), true);
    EXPECT_EQ(disk_json("ravu.json").value("name", ""), "SERVEUR FC");
    EXPECT_EQ(count("GET", "/account/save"), 2);
}

TEST_F(CloudTest, ConsentFollowsTheTermsFileAndFailuresGiveTheirText) {
    // 428 with the terms accepted here: consent once, then the sync goes on.
    account("accord", false);
    terms = true;
    server.control("log/clear");
    ASSERT_FALSE(Online::failed(sync()));
    // The counts come from this sequence: a read refused with 428, one consent, a second read that
    // passes, then the upload.
    EXPECT_EQ(count("POST", "/account/consent"), 1);
    EXPECT_EQ(count("GET", "/account/save"), 2);
    EXPECT_EQ(count("POST", "/account/save"), 1);

    // 428 without them reaches the caller.
    account("refus", false);
    terms = false;
    server.control("log/clear");
    // Forced, so that the refusal is the server's answer and not a result of the fast path.
    const json refused = sync(true);
    EXPECT_EQ(refused.value("http_status", 0), 428);
    EXPECT_EQ(count("POST", "/account/consent"), 0);

    account("autre");
    phase = "live";
    // A match in progress stops even a forced sync, while the phase "match_end" lets it through.
    EXPECT_EQ(sync(true).value("error", ""), Online::SYNC_MATCH);
    phase = "match_end";
    EXPECT_FALSE(Online::failed(sync(true)));
    phase = "";

    // The account changes while the server stalls.
    server.fault("/account/save", "stall");
    json stalled;
    bool got = false;
    client->ensure_cloud(true, [&](const json& r) {
        stalled = r;
        got = true;
    });
    // Lets the read leave under the old token before that is replaced.
    pump_for(200);
    client->token = "un-autre-jeton";
    ASSERT_TRUE(pump_until([&] { return got; }));
    // The change of account takes precedence: a stall by itself would be reported as NO_ANSWER.
    EXPECT_EQ(stalled.value("error", ""), Online::SYNC_CHANGED);

    client->token.clear();
    EXPECT_EQ(sync().value("error", ""), Online::SIGNED_OUT);
}

TEST_F(CloudTest, RefusedSetsWriteNothing) {
    // Each set below is the valid one from server_files() with a single thing spoiled, so a
    // refusal can only come from that.
    json bad_layout = personal_layout();
    bad_layout["modules"] = "aucun";
    json no_squad = server_files();
    no_squad["ravu.json"].erase("squad");
    json fifth = server_files();
    fifth["playtime.json"] = json::object();
    json number = server_files();
    number["strategies.json"] = 12;
    json layout = server_files();
    // The bad layout follows a good one: a single failing entry must refuse the list and with it
    // the whole set.
    layout["layouts-personnels.json"].push_back(bad_layout);
    json prefs = server_files();
    prefs["profil.json"]["volume"] = "fort";
    const std::pair<const char*, json> rows[] = {{"a fifth file", fifth},
                                                 {"a club without squad", no_squad},
                                                 {"a value that is a number", number},
                                                 {"a personal layout that fails its check", layout},
                                                 {"preferences that fail their check", prefs}};
    const auto before = disk();
    for (const auto& [name, set] : rows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(client->restore_save(set));
        EXPECT_EQ(disk(), before);
        for (const char* n : CloudSave::NAMES) {
            // Neither a prepared file nor a kept old one may be left, even for the names whose new
            // content was fine. All checks must therefore pass before anything is written.
            EXPECT_FALSE(fs::exists(folder / (std::string(n) + ".cloud-tmp")));
            EXPECT_FALSE(fs::exists(folder / (std::string(n) + ".before-cloud")));
        }
        EXPECT_EQ(reloads, 0);
        EXPECT_EQ(club.state.value("name", ""), "LOCAL FC");
    }
}

TEST_F(CloudTest, FailedMoveKeepsTheOldSetWhole) {
    account("panne");
    put_server(server_files());
    const auto before = disk();
    // Fails part way through the moves, so files already replaced have to be put back for the disk
    // to equal the earlier hashes.
    CloudSave::fail_move_at = 2;
    const json r = sync();
    EXPECT_EQ(r.value("error", ""), Online::SYNC_KEPT);
    EXPECT_EQ(disk(), before);
    EXPECT_EQ(reloads, 0);
    CloudSave::fail_move_at = -1;
    // The next synchronisation installs it.
    const json again = sync();
    // Works only because the failed install did not record the server's revision and hash as its
    // own; otherwise the device would seem in step and restore nothing.
    EXPECT_EQ(again.value("restored", false), true);
    EXPECT_EQ(disk_json("ravu.json").value("name", ""), "SERVEUR FC");
}

TEST_F(CloudTest, LocalCopiesKeepTheLastFive) {
    // Copies made right after one another need different folder names, or fewer than KEPT_BACKUPS
    // could be left. All have the same content, so the loop below shows that the remaining ones
    // are readable, not which were dropped.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(CloudSave::keep_local_copy(folder));
    }
    EXPECT_EQ(backups(), CloudSave::KEPT_BACKUPS);
    for (const auto& e : fs::directory_iterator(folder / CloudSave::BACKUPS))
        EXPECT_EQ(read_all(e.path() / "ravu.json"), read_all(folder / "ravu.json"));
}

// known is a grant revision: a new grant above it is paid, and one at or below it is only noted as
// received.
struct GrantRow {
    const char* name;
    json grants;
    json receipts; // the club's receipts before
    std::int64_t known;
    bool ok;
    std::int64_t added;
    json receipts_after; // null: unchanged
};

TEST_F(CloudTest, CreditGrantsArePaidOnce) {
    const json g1 = {{"id", "g1"}, {"amount", 12}, {"revision", 3}};
    const json g2 = {{"id", "g2"}, {"amount", 5.0}, {"revision", 2}};
    // Traced for g1 (12 credits, revision 3) and g2 (5 credits, revision 2): known 1 pays 12 + 5 =
    // 17, known 2 pays 12, and known 3 pays 0, yet both receipts are written each time. The amount
    // 5.0 counts as whole and 2.5 does not. One bad entry refuses the list, so g2 goes unpaid
    // beside the grant of 1,000,001.
    const GrantRow rows[] = {
        {"an empty list", json::array(), json::array(), 0, true, 0, nullptr},
        {"not a list", json::object(), json::array(), 0, false, 0, nullptr},
        {"a duplicate id", {g1, g1}, json::array(), 0, false, 0, nullptr},
        {"an amount of 1,000,001",
         {g2, {{"id", "g3"}, {"amount", 1000001}, {"revision", 4}}},
         json::array(),
         0,
         false,
         0,
         nullptr},
        {"a fractional amount",
         {{{"id", "g3"}, {"amount", 2.5}, {"revision", 4}}},
         json::array(),
         0,
         false,
         0,
         nullptr},
        {"revision 0", {{{"id", "g3"}, {"amount", 2}, {"revision", 0}}}, json::array(), 0, false, 0, nullptr},
        {"an empty id", {{{"id", ""}, {"amount", 2}, {"revision", 4}}}, json::array(), 0, false, 0, nullptr},
        {"above the known revision", {g1, g2}, json::array(), 1, true, 17, {"g1", "g2"}},
        {"one already received", {g1, g2}, {"g1"}, 1, true, 5, {"g1", "g2"}},
        {"at the known revision", {g1, g2}, json::array(), 2, true, 12, {"g1", "g2"}},
        {"all at or below", {g1, g2}, json::array(), 3, true, 0, {"g1", "g2"}},
    };
    for (const GrantRow& row : rows) {
        SCOPED_TRACE(row.name);
        club.state["credits"] = 40;
        club.state["credit_grants_applied"] = row.receipts;
        ASSERT_TRUE(club.save());
        const std::string file = read_all(folder / "ravu.json");
        const json r = CreditGrants::apply(club, row.grants, row.known);
        // The default is the opposite of what is expected, so an answer without "ok" fails the
        // check.
        EXPECT_EQ(r.value("ok", !row.ok), row.ok);
        EXPECT_EQ(r.value("added", -1), row.added);
        EXPECT_EQ(club.state["credits"], 40 + row.added);
        if (row.receipts_after.is_null()) {
            EXPECT_EQ(club.state["credit_grants_applied"], row.receipts);
            EXPECT_EQ(read_all(folder / "ravu.json"), file); // nothing saved
        } else {
            EXPECT_EQ(club.state["credit_grants_applied"], row.receipts_after);
            // Reads the state back from the file, since credits and receipts have to be saved
            // together with the payment.
            EXPECT_EQ(Ravu::read_state((folder / "ravu.json").string())["credits"], 40 + row.added);
        }
    }

    // A failed save rolls the club back and records nothing.
    club.state["credit_grants_applied"] = json::array();
    files::inject_save_fault(files::SaveStep::Rename);
    const json failed = CreditGrants::apply(club, {g1}, 0);
    // The fault is global and has to be lifted, or later saves would go on failing.
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(failed, json({{"ok", false}, {"added", 0}}));
    EXPECT_EQ(club.state["credit_grants_applied"], json::array());
    EXPECT_EQ(club.state["credits"], 40);
}

TEST_F(CloudTest, LoginGrantsToastOnceAndSurviveAnAccountSwitch) {
    // The login's own steps: the sync, then the grants with their toast.
    sign_in("gia", {{"consent", true},
                    {"grants", json::array({{{"id", "g-12"}, {"amount", 12}, {"revision", 5}}})}});
    // busy() can touch 0 between two steps, so the wait also asks for the toast, which comes last.
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0 && !toasts.empty(); }));
    EXPECT_EQ(toasts.back(), "12 crédits de test récupérés sur ton compte.");
    EXPECT_EQ(club.state["credits"], 52);
    toasts.clear();
    // Runs the login steps a second time with the same grant on the server; credits must stay at
    // 40 + 12 = 52 and no toast may appear.
    client->session_ready();
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(club.state["credits"], 52);

    // Another account whose set carries the receipt: nothing is paid again.
    account("hugo");
    put_server(server_files({"g-12"}));
    ASSERT_EQ(sync().value("restored", false), true);
    // With known at 0, revision 5 would be paid; only the receipt that came with the restored club
    // prevents it.
    const json r = CreditGrants::apply(club, {{{"id", "g-12"}, {"amount", 12}, {"revision", 5}}}, 0);
    EXPECT_EQ(r.value("added", -1), 0);
    EXPECT_EQ(club.state["credits"], 345);
}

// A club whose second slot is linked to an online club, its first linked place held by "p1".
const json SOURCE = {{"id", "42"}, {"slug", "les-ecureuils"}};

json server_player(const std::string& id, const std::string& name) {
    return {{"id", id}, {"name", name}, {"position", "Arrière"}};
}

// The club as another device would hold it: the same slots, with the links of this device gone.
json without_links(const Ravu& club) {
    json remote = club.state;
    remote["teams"] = club.teams;
    for (json& slot : remote["teams"])
        if (slot["data"].contains("game_source") && !slot["data"]["game_source"].empty()) {
            // Clears the links only in slots that name an online club; other slots stay as they
            // are.
            slot["data"]["ravu_player_ids"] = json::array();
            slot["data"]["custom_names"] = json::object();
        }
    // The state also holds the links at its top level, outside the slots, so they have to be
    // emptied here too.
    remote["ravu_player_ids"] = json::array();
    remote["custom_names"] = json::object();
    return remote;
}

TEST_F(CloudTest, InstallKeepsThisDevicesLinksThenResetsTheGuardBeforeTheReload) {
    ASSERT_TRUE(club.import_team(json::array({server_player("p1", "Alix")}), "Club lié", SOURCE));
    const std::string place = club.aliases()[0];
    std::vector<std::string> order;
    // The host's hook gets the incoming state before it replaces the club, while the club still
    // knows its links, and puts them in.
    client->host.preserve_team_links = [this](json& s) { s = club.preserve_team_links(s); };
    // Notes the club's name at the moment of the call. "Club restauré" in the expected order shows
    // that the new club is already loaded when the guard is reset, and that the reload follows.
    client->host.guard_reset = [&] { order.push_back("guard " + club.state.value("name", "")); };
    client->host.reload = [&] { order.push_back("reload"); };
    json incoming = without_links(club);
    incoming["name"] = "Club restauré";

    // The same account: the link of this device survives the install.
    ASSERT_TRUE(client->restore_save({{"ravu.json", incoming}}));
    EXPECT_EQ(order, (std::vector<std::string>{"guard Club restauré", "reload"}));
    EXPECT_EQ(disk_json("ravu.json")["ravu_player_ids"][0], "p1");
    EXPECT_EQ(club.players[place]["nom"], "Alix");

    // Another account's set (no preserving): the link is not carried over.
    ASSERT_TRUE(client->restore_save({{"ravu.json", incoming}}, false));
    const json ids = disk_json("ravu.json")["ravu_player_ids"];
    // Accepts a missing, empty or padded list; what matters is that "p1" no longer holds the first
    // place.
    EXPECT_FALSE(ids.is_array() && !ids.empty() && ids[0] == "p1");
    EXPECT_NE(club.players[place]["nom"], "Alix");
}

TEST_F(CloudTest, LoginMergesLinkedPlayersFromTheServersSetAndLogoutTellsTheGuard) {
    ASSERT_TRUE(club.import_team(json::array({server_player("p1", "Alix")}), "Club lié", SOURCE));
    const json alias = club.aliases();
    account("lina");
    // The server's set: another device linked "p5" in the second place.
    json remote = club.state;
    remote["teams"] = club.teams;
    for (json& slot : remote["teams"])
        if (slot["id"] == club.active_team) {
            // Fills the second of five places with "p5" and stores the name under that place's
            // alias, so the merge has both to carry over.
            slot["data"]["ravu_player_ids"] = {"p1", "p5", "", "", ""};
            slot["data"]["custom_names"][alias[1].get<std::string>()] = {{"nom", "Dana"}, {"player_id", "p5"}};
        }
    // The device is in step with the server, which holds the other device's link.
    const auto in_step = [&] {
        // Each upload raises the server's revision, so the device's values are taken afterwards.
        // Being in step, the sync installs nothing, and "p5" can reach the club only through the
        // merge.
        put_server({{"ravu.json", remote}});
        client->cloud_owner = id;
        client->cloud_ready = true;
        client->cloud_revision = server_save().value("revision", 0);
        client->cloud_hash = CloudSave::hash(client->local_save());
        // Rules out the fast path, so the sync reads from the server even though nothing has
        // changed.
        client->cloud_synced_at = Online::NEVER_SYNCED;
    };
    in_step();
    int guard = 0, rebuilt = 0;
    json left;
    client->host.guard_reset = [&] { ++guard; };
    client->host.guard_answer = [&](const json& a) { left = a; };
    client->host.club_changed = [&] { ++rebuilt; };

    // During a match the merge does not ask.
    client->match_exists = [] { return true; };
    server.control("log/clear");
    client->session_ready();
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    EXPECT_EQ(count("GET", "/account/save"), 1); // the sync's own read
    EXPECT_EQ(guard, 0);

    client->match_exists = [] { return false; };
    // Set up again, because the steps that have just run count as a fresh sync and would open the
    // fast path.
    in_step();
    server.control("log/clear");
    client->session_ready();
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0 && guard > 0; }));
    // One read by the sync and one by the merge.
    EXPECT_EQ(count("GET", "/account/save"), 2);
    EXPECT_EQ(club.state["ravu_player_ids"][1], "p5");
    EXPECT_EQ(club.players[alias[1].get<std::string>()]["nom"], "Dana");
    EXPECT_EQ(disk_json("ravu.json")["ravu_player_ids"][1], "p5");
    EXPECT_EQ(guard, 1);
    // A lower bound, since other steps may also report a change of the club.
    EXPECT_GE(rebuilt, 1);

    // Nothing new to merge: the guard is left alone.
    client->session_ready();
    ASSERT_TRUE(pump_until([&] { return client->busy() == 0; }));
    // The merge resets the guard only when it has changed the club, and "p5" is already in its
    // place.
    EXPECT_EQ(guard, 1);

    bool out = false;
    client->logout([&] { out = true; });
    ASSERT_TRUE(pump_until([&] { return out; }));
    // A sign-out reaches the guard as an answer with the error "logout", through the same callback
    // as other answers.
    EXPECT_EQ(left, json({{"error", "logout"}}));
}

} // namespace
} // namespace velkora::test
