// Photo paths, bodies and the disk cache of club photos; the linked-club guard against the local
// test game API.
#include <QBuffer>
#include <QImage>
#include <fstream>
#include <zlib.h>

#include "api_fixture.h"
#include "engine/data.h"
#include "online/photos/game_catalog_guard.h"
#include "online/photos/market_portraits.h"
#include "online/photos/photo_table.h"
#include "online/photos/team_photo_cache.h"
#include "ravu/ravu.h"
#include "ravu/sha256.h"
#include "ravu/team_roster.h"

namespace velkora::test {

namespace {

namespace fs = std::filesystem;

// Encodes a one-colour picture in memory. PNG is lossless, so a test may compare a pixel with the
// exact colour it asked for, even after the picture was scaled.
QByteArray png(int w, int h, QColor c = QColor(200, 40, 40)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// JPEG is lossy, so tests compare only the size of what comes out of this one, not its colour.
QByteArray jpeg(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 90, 200));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 90);
    return out;
}

// A PNG whose header declares a huge size (its data is one tiny row, never reached).
QByteArray huge_png_header() {
    // Starting from a real 1 x 1 file keeps the signature and chunk layout valid; only the header
    // fields below are rewritten.
    QByteArray p = png(1, 1);
    // IHDR width and height sit at bytes 16..23.
    const quint32 side = 60000;
    // The first pass writes the width, the second the height, high byte first as PNG stores
    // numbers: 60000 is 0xEA60 and becomes 00 00 EA 60.
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            p[16 + i * 4 + b] = static_cast<char>((side >> (24 - 8 * b)) & 0xff);
    // A correct chunk check, so the size itself is what gets refused.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(p.constData() + 12), 17);
    // The check covers 17 bytes from offset 12, the four of the chunk type and the 13 of its data,
    // so it is stored right behind them at 12 + 17 = 29, again high byte first.
    for (int b = 0; b < 4; ++b)
        p[29 + b] = static_cast<char>((crc >> (24 - 8 * b)) & 0xff);
    return p;
}

} // namespace

// The last argument of url is the prefix a path must start with. Refusal is an empty QUrl, and the
// list holds one or more samples per reason: dot segments, plain or percent-encoded, a query, a
// fragment, a backslash, a doubled slash, a line break, and another or missing prefix.
TEST(PhotoPaths, OnlySafePathsBuildAUrlOnTheEndpoint) {
    const std::string endpoint = "http://127.0.0.1:4100/game-api";
    // The endpoint's own path has to stay in front; resolving a path that starts with a slash as a
    // relative URL would drop /game-api.
    EXPECT_EQ(PhotoPaths::url(endpoint, "/ravu/photo/a-b.png", "/ravu/photo/").toString().toStdString(),
              "http://127.0.0.1:4100/game-api/ravu/photo/a-b.png");
    for (const char* bad : {"/ravu/photo/../catalog", "/ravu/photo/%2e%2e/x", "/ravu/photo/%2E./x",
                            "/ravu/photo/a?x=1", "/ravu/photo/a#f", "/ravu/photo/a\\b", "/ravu/photo//x",
                            "/ravu/photo/a\nb", "/market/photo/a.png", "/ravu/photos/a.png", "ravu/photo/a"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(PhotoPaths::url(endpoint, bad, "/ravu/photo/").isEmpty());
    }
    // With its 12-character prefix this path is 532 characters long and is refused for length
    // alone, as the letter a is otherwise accepted.
    EXPECT_TRUE(PhotoPaths::url(endpoint, "/ravu/photo/" + std::string(520, 'a'), "/ravu/photo/").isEmpty());
    EXPECT_TRUE(PhotoPaths::url(endpoint, "/ravu/photo/a@b", "/ravu/photo/").isValid());
    // Outer spaces are trimmed but the quotes belong to the tag and stay. A tag with bytes outside
    // ASCII or one of 300 characters becomes empty.
    EXPECT_EQ(PhotoPaths::etag(" \"v1\" "), "\"v1\"");
    EXPECT_EQ(PhotoPaths::etag(QByteArray("\"v\xc3\xa9\"")), "");
    EXPECT_EQ(PhotoPaths::etag(QByteArray(300, 'a')), "");
}

// Whatever its size or proportions, an accepted picture comes out as 256 x 256: the 40 x 30 one is
// enlarged and the 600 x 400 one reduced. A refused body gives a null image.
TEST(PhotoPaths, BodiesDecodeToTheFixedSideOrNotAtAll) {
    EXPECT_EQ(PhotoPaths::decode(png(40, 30)).size(), QSize(256, 256));
    EXPECT_EQ(PhotoPaths::decode(jpeg(600, 400)).size(), QSize(256, 256));
    const QByteArray full = jpeg(600, 400);
    const struct {
        const char* what;
        QByteArray body;
    } bad[] = {{"not an image", "bonjour"},
               {"truncated jpeg", full.left(full.size() / 3)},
               {"declared 60000 x 60000", huge_png_header()},
               {"6 MB", QByteArray(6000000, '\x01')},
               {"empty", {}}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        const QImage img = PhotoPaths::decode(b.body);
        // A truncated JPEG may decode partly grey; it never exceeds the fixed side.
        if (std::string(b.what) == "truncated jpeg")
            EXPECT_TRUE(img.isNull() || img.size() == QSize(256, 256));
        else
            EXPECT_TRUE(img.isNull());
    }
}

// Walks one cache file through its life: the name alone, absent, written, damaged, written at
// another size, removed. The steps build on each other, as they share the same path.
TEST(TeamPhotoCache, NamesFollowAccountAndPathAndDamagedFilesAreAbsent) {
    const fs::path base = scratch_dir("photo-cache");
    const std::string f = TeamPhotoCache::file(base.string(), "12", "/ravu/photo/a.png");
    // Account and photo path are both hashed, so neither appears in the file name and a slash in
    // the path can't create folders. The extension is .png even when the photo's own path ends
    // otherwise.
    EXPECT_EQ(f, (base / "team-photo-cache" / sha256_hex("12") / (sha256_hex("/ravu/photo/a.png") + ".png")).string());
    EXPECT_EQ(TeamPhotoCache::file(base.string(), "12", "/ravu/photo/a.png"), f);
    EXPECT_NE(TeamPhotoCache::file(base.string(), "13", "/ravu/photo/a.png"), f);
    // An empty name is the refusal, given for an empty account, for a path outside the club photo
    // prefix and for one with dot segments.
    EXPECT_EQ(TeamPhotoCache::file(base.string(), "", "/ravu/photo/a.png"), "");
    EXPECT_EQ(TeamPhotoCache::file(base.string(), "12", "/market/photo/a.png"), "");
    EXPECT_EQ(TeamPhotoCache::file(base.string(), "12", "/ravu/photo/../a.png"), "");

    EXPECT_TRUE(TeamPhotoCache::read(f).isNull());
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(Qt::green);
    // Nothing here creates the account folder beforehand, so write has to cope with a path whose
    // parents may not exist yet.
    TeamPhotoCache::write(f, img);
    EXPECT_EQ(TeamPhotoCache::read(f).pixelColor(10, 10), QColor(Qt::green));
    // Twenty bytes hold the PNG signature and only part of the header chunk, as a write cut off
    // midway would leave them. read reports this the same way as a missing file.
    std::ofstream(f, std::ios::binary | std::ios::trunc) << png(4, 4).left(20).toStdString();
    EXPECT_TRUE(TeamPhotoCache::read(f).isNull());
    TeamPhotoCache::write(f, QImage(32, 32, QImage::Format_RGB32));
    EXPECT_TRUE(TeamPhotoCache::read(f).isNull()); // not the cached size
    TeamPhotoCache::remove(f);
    EXPECT_FALSE(fs::exists(f));
    fs::remove_all(base);
}

// Ties a signed-out client, the local test server and a club of three imported players to one
// guard. Time is handed to the guard through poll, so intervals of a minute are tested without
// waiting; only network answers take real time. Tests that need requests call sign_in first.
class Guard : public ApiClientTest {
protected:
    // The base comes first because it provides the client the guard is given. Both photo tables
    // are reached through static accessors and outlive a test, so leftovers of an earlier one are
    // cleared here.
    void SetUp() override {
        ApiClientTest::SetUp();
        set_packed_dir(fs::path(VELKORA_SOURCE_DIR));
        PhotoTable::photos().clear();
        PhotoTable::team_allowed().clear();
        club_dir = scratch_dir("guard-club");
        club.setup((club_dir / "ravu.json").string());
        const json catalog = json::parse(read_all(fs::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures/catalog.json"));
        players = catalog["teams"][0]["players"];
        // Three players are enough to tell one alias from another; they are the v1, v2 and v3 that
        // the saved state lists once the club is suspended.
        json chosen = json::array({players[0], players[1], players[2]});
        // A failed import returns from SetUp at once, and GoogleTest then skips the test body, so
        // no test runs with a guard that was not set up.
        ASSERT_TRUE(club.import_team(chosen, "Les Vagues de Rodu", SOURCE));
        guard.setup(client.get(), &club, [this] { ++redraws; });
    }
    void TearDown() override {
        // The packed directory is a setting outside the fixture, so it is put back before the next
        // test. The base is torn down last, in the reverse order of SetUp.
        set_packed_dir({});
        fs::remove_all(club_dir);
        ApiClientTest::TearDown();
    }
    // Frames of `dt` seconds until `done` or `frames` have passed.
    bool frames(int count, double dt, const std::function<bool()>& done = [] { return false; }) {
        // Each pass hands the guard dt simulated seconds, then gives Qt up to 5 ms for replies. A
        // pass count of 1 with dt 60 thus reaches the regular interval at once. With the default
        // `done` the result is false, so it means something only when a condition is given.
        for (int i = 0; i < count; ++i) {
            guard.poll(dt);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done()) return true;
        }
        return done();
    }
    // Polling with 0 keeps the guard working without ageing its timers, so no delay under test can
    // run out while waiting. Both the catalogue request and the photo downloads must be over.
    bool settle() {
        return pump_until([&] {
            guard.poll(0);
            return !guard.busy && guard.photo_active == 0;
        });
    }
    // Keeps the order of the server log, so index 1 is the second request for that path.
    json requests(const std::string& path) {
        json out = json::array();
        for (const auto& e : server.log())
            if (e["path"] == path) out.push_back(e);
        return out;
    }
    // Without a count the answer holds for 100 requests, in practice the whole test. args is a
    // copy, so the added entry doesn't reach the caller.
    void script(const std::string& path, json args) {
        if (!args.contains("times")) args["times"] = 100;
        server.fault(path, "answer", args);
    }
    // teams is written last and wins over an entry of that name in extra.
    static json catalog_with(const json& teams, const json& extra = json::object()) {
        json c = extra;
        c["teams"] = teams;
        return c;
    }
    std::string alias(int i) const { return club.aliases()[i].get<std::string>(); }

    // The digest that names this club in a catalogue's unavailable_teams is made from these two
    // values, slug first: les-vagues|t1.
    const json SOURCE = {{"id", "t1"}, {"slug", "les-vagues"}};
    fs::path club_dir;
    Ravu club;
    json players;
    // Declared after club, whose address it is given, so it is destroyed before the club is.
    GameCatalogGuard guard;
    int redraws = 0;
};

TEST_F(Guard, SignedOutPollsChangeNothing) {
    const json state = club.state;
    // That makes 90 simulated seconds, more than the 60 after which a signed-in guard asks again,
    // so silence here is due to the missing account and not to an interval still running.
    frames(3, 30);
    EXPECT_FALSE(guard.busy);
    EXPECT_EQ(club.state, state);
    EXPECT_FALSE(club.players[alias(0)].value("team_unavailable", false));
    EXPECT_TRUE(requests("/ravu/catalog").empty());
}

TEST_F(Guard, PhotosComeOnceAreCachedAndRevalidatedWithTheirTag) {
    sign_in("gil");
    guard.reset_display();
    const QByteArray face = png(64, 64, QColor(10, 200, 30));
    // The 200 ms delay keeps this download open while others start, which gives the limit of two
    // at a time a chance to show in the log.
    script("/ravu/photo/ilia-voss.png", {{"hex", face.toHex().toStdString()}, {"etag", "\"v1\""}, {"delay_ms", 200}});
    // After reset_display one short frame is enough to start the first round, with no need to let
    // the interval pass.
    frames(1, 0.016);
    ASSERT_TRUE(settle());
    auto& table = PhotoTable::photos();
    ASSERT_TRUE(table.count("/ravu/photo/ilia-voss.png"));
    EXPECT_EQ(table["/ravu/photo/ilia-voss.png"].size(), QSize(256, 256));
    EXPECT_EQ(table["/ravu/photo/ilia-voss.png"].pixelColor(128, 128), QColor(10, 200, 30));
    EXPECT_TRUE(PhotoTable::team_allowed().count("/ravu/photo/maro-kell.png"));
    EXPECT_EQ(guard.photo_etags["/ravu/photo/ilia-voss.png"], "\"v1\"");
    const std::string account = Online::id_text(client->user["id"]);
    // The fixture's JPEG photo is decoded and cached as well.
    EXPECT_FALSE(TeamPhotoCache::read(TeamPhotoCache::file(club_dir.string(), account, "/ravu/photo/sena-drau.jpg")).isNull());
    // Club photos are asked for with the account's credentials, unlike market portraits, and never
    // more than two at once.
    for (const auto& e : server.log()) {
        if (e["path"].get<std::string>().rfind("/ravu/photo/", 0) == 0) {
            EXPECT_TRUE(e["authorization"]);
            EXPECT_LE(e["in_flight"].get<int>(), 2);
        }
    }
    // The regular poll asks again with the tag; 304 keeps the picture; the fixture's unchanged
    // bodies are recognised by their digest.
    const int before = guard.photo_decodes;
    // One frame of 60 s makes the next round due. It must add exactly one request for this photo,
    // carrying the tag stored in the first round, and no picture may be decoded again.
    frames(1, 60);
    ASSERT_TRUE(settle());
    const json again = requests("/ravu/photo/ilia-voss.png");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1]["if_none_match"], "\"v1\"");
    EXPECT_EQ(again[1]["status"], 304);
    EXPECT_TRUE(table.count("/ravu/photo/ilia-voss.png"));
    EXPECT_EQ(guard.photo_decodes, before);
}

TEST_F(Guard, RefusalsSuspendForTheRunAndAVanishedClubIsSaved) {
    sign_in("gil");
    guard.reset_display();
    // Answered once only. A 403 suspends the club in memory: the players are marked and lose their
    // photo, but the saved list stays empty.
    script("/ravu/catalog", {{"status", 403}, {"body", R"({"detail":"interdit"})"}, {"type", "application/json"}, {"times", 1}});
    frames(1, 0.016);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(club.players[alias(0)].value("team_unavailable", false));
    EXPECT_EQ(club.players[alias(0)]["ravu_photo"], "");
    EXPECT_EQ(Ravu::read_state(club.path)["team_unavailable"], json::array());
    {
        // A second Ravu reading the same file stands for a restart of the program, and there the
        // players are available again.
        Ravu restarted;
        restarted.setup(club.path);
        EXPECT_FALSE(restarted.players[alias(0)].value("team_unavailable", false));
    }

    // Listed as unavailable: players kept, asked again 5, then 10 s later.
    const std::string digest = sha256_hex("les-vagues|t1");
    // The catalogue holds no team but names this one by its digest, which sets it apart from a
    // club that simply vanished.
    script("/ravu/catalog", {{"body", catalog_with(json::array(), {{"unavailable_teams", {digest}}}).dump()},
                             {"type", "application/json"}});
    // Lifts the suspension left by the 403, so the players' state below comes from the new answer
    // alone.
    club.availability.clear();
    club.apply_custom_names();
    frames(1, 60);
    ASSERT_TRUE(settle());
    // The wait is expressed by moving elapsed close to 60: at 55, five seconds are left.
    EXPECT_GE(guard.elapsed, 55);
    EXPECT_FALSE(club.players[alias(0)].value("team_unavailable", false));
    // 55 + 5.01 passes 60 and the catalogue is asked again. The second such answer leaves elapsed
    // at 50, so ten seconds remain; the upper limit of 51 tells this from another wait of five.
    frames(1, 5.01);
    ASSERT_TRUE(settle());
    EXPECT_GE(guard.elapsed, 50);
    EXPECT_LT(guard.elapsed, 51);

    // Gone without a word: suspended and saved.
    script("/ravu/catalog", {{"body", catalog_with(json::array()).dump()}, {"type", "application/json"}});
    frames(1, 60);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(club.players[alias(1)].value("team_unavailable", false));
    // Unlike the 403, this suspension is written to disk and would outlast a restart.
    EXPECT_EQ(Ravu::read_state(club.path)["team_unavailable"], json({"v1", "v2", "v3"}));
}

TEST_F(Guard, ASlotSwitchDropsTheAnswerInFlight) {
    sign_in("gil");
    guard.reset_display();
    // The fixture catalogue with only the club's name changed, so an answer wrongly applied would
    // show up as a renamed club.
    const json renamed = [&] {
        json c = json::parse(read_all(fs::path(VELKORA_SOURCE_DIR) / "tests/api_server/fixtures/catalog.json"));
        c["teams"][0]["name"] = "Nouveau nom";
        return c;
    }();
    script("/ravu/catalog", {{"body", renamed.dump()}, {"type", "application/json"}, {"delay_ms", 400}});
    frames(1, 0.016);
    ASSERT_TRUE(guard.busy);
    // The switch happens while the answer is held back for 400 ms. The imported club is at index
    // 1, so choosing index 0 leaves it.
    ASSERT_TRUE(club.select_team(club.teams[0]["id"].get<std::string>()));
    guard.reset_display();
    // Set to 0 so that the 60 expected below can only have been put there when the late answer was
    // dropped. The wait that follows doesn't poll, so no new request starts in between.
    guard.elapsed = 0;
    ASSERT_TRUE(pump_until([&] { return !guard.busy; }));
    EXPECT_EQ(guard.elapsed, 60); // polled again at the next frame
    EXPECT_EQ(club.teams[1]["data"]["name"], "Les Vagues de Rodu");
}

TEST_F(Guard, ABrokenPhotoIsRetriedAloneWithItsOwnDelay) {
    sign_in("gil");
    guard.reset_display();
    // Two kinds of failure: a body that is no picture is worth another try, while a 404 takes the
    // path out of the allowed set and is not repeated.
    script("/ravu/photo/maro-kell.png", {{"body", "pas une image"}});
    script("/ravu/photo/sena-drau.jpg", {{"status", 404}, {"body", "{}"}, {"type", "application/json"}});
    frames(1, 0.016);
    ASSERT_TRUE(settle());
    auto& table = PhotoTable::photos();
    EXPECT_TRUE(table.count("/ravu/photo/ilia-voss.png"));
    EXPECT_FALSE(table.count("/ravu/photo/maro-kell.png"));
    EXPECT_FALSE(table.count("/ravu/photo/sena-drau.jpg"));
    EXPECT_FALSE(PhotoTable::team_allowed().count("/ravu/photo/sena-drau.jpg"));
    // 2 s later the broken photo alone is asked again, then 4 s after that; no new catalogue.
    server.control("log/clear");
    // Crosses the first delay of 2 s. The photo fails again and its delay doubles to 4 s, so 3.9 s
    // later there is still one request and after 0.2 s more, at 4.1 s, there are two. All of it
    // stays far below the 60 s of the catalogue round.
    frames(1, 2.01);
    ASSERT_TRUE(settle());
    frames(1, 3.9);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/ravu/photo/maro-kell.png").size(), 1u);
    frames(1, 0.2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests("/ravu/photo/maro-kell.png").size(), 2u);
    EXPECT_TRUE(requests("/ravu/photo/ilia-voss.png").empty());
    EXPECT_TRUE(requests("/ravu/catalog").empty());
    EXPECT_TRUE(requests("/ravu/photo/sena-drau.jpg").empty());
}

} // namespace velkora::test

namespace velkora::test {

// The market counterpart of Guard: no club, no account and no catalogue, just the portraits driven
// by the list of players handed to refresh. Time again comes only from poll.
class Market : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        PhotoTable::photos().clear();
        market.setup(client.get(), [this] { ++redraws; });
    }
    // Carries just the fields these tests vary, the id, the photo path and the availability, plus
    // the market_player mark.
    static json player(const std::string& id, const std::string& photo, bool available = true) {
        return {{"id", id}, {"market_player", true}, {"market_available", available}, {"ravu_photo", photo}};
    }
    // Polls with 0 so the retry delays stand still while downloads finish.
    bool settle() {
        return pump_until([&] {
            market.poll(0);
            return market.active == 0;
        });
    }
    json requests(const std::string& path) {
        json out = json::array();
        for (const auto& e : server.log())
            if (e["path"] == path) out.push_back(e);
        return out;
    }
    void script(const std::string& path, json args) {
        if (!args.contains("times")) args["times"] = 100;
        server.fault(path, "answer", args);
    }
    MarketPortraits market;
    int redraws = 0;
};

TEST_F(Market, PhotosFollowTheAvailablePlayersWithoutCredentials) {
    const std::string a = "/market/photo/a.png", b = "/market/photo/b.png", c = "/market/photo/c.png";
    script(a, {{"hex", png(32, 32, QColor(0, 120, 255)).toHex().toStdString()}, {"etag", "\"a1\""}});
    script(b, {{"status", 500}, {"body", "panne"}});
    // Of the four only a and b may be requested: m3 is not available, and the path of m4 has a dot
    // segment.
    market.refresh(json::array({player("m1", a), player("m2", b), player("m3", c, false), player("m4", "/market/photo/../x")}));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(PhotoTable::photos().count(a));
    EXPECT_EQ(PhotoTable::photos()[a].pixelColor(5, 5), QColor(0, 120, 255));
    EXPECT_TRUE(requests(c).empty());
    for (const auto& e : server.log())
        EXPECT_FALSE(e["authorization"]) << e.dump();

    // The failed path alone, 3 s later, then 6 s after that.
    server.control("log/clear");
    // The first retry is due after 3 s and the next after 6 s. 3.01 s brings one request, 5.9 s
    // more bring none, and 0.2 s on top, 6.1 s in all, bring the second. The photo that arrived is
    // left alone meanwhile.
    market.poll(3.01);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests(b).size(), 1u);
    EXPECT_TRUE(requests(a).empty());
    market.poll(5.9);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests(b).size(), 1u);
    market.poll(0.2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requests(b).size(), 2u);

    // The regular round revalidates: 304 keeps the picture.
    market.poll(60);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(requests(a).empty());
    // back() is the latest request. It carries the tag of the first answer, which is why the
    // server can reply 304 without a body.
    EXPECT_EQ(requests(a).back()["if_none_match"], "\"a1\"");
    EXPECT_EQ(requests(a).back()["status"], 304);
    EXPECT_TRUE(PhotoTable::photos().count(a));

    // No longer available: the silhouette at once.
    market.refresh(json::array({player("m1", a, false), player("m2", b)}));
    // Checked with no poll in between: refresh itself takes the picture out.
    EXPECT_FALSE(PhotoTable::photos().count(a));
}

TEST_F(Market, WithdrawnPhotosGoAndStaleAnswersAreAskedAgain) {
    const std::string a = "/market/photo/a.png";
    // The count of 2 covers both the first request and its repetition, and the 300 ms delay leaves
    // room for a second refresh before the first answer.
    script(a, {{"hex", png(16, 16).toHex().toStdString()}, {"delay_ms", 300}, {"times", 2}});
    market.refresh(json::array({player("m1", a)}));
    // 50 ms let the first request leave while its answer is still held back.
    pump_for(50);
    market.refresh(json::array({player("m1", a)})); // a newer generation while the first is under way
    ASSERT_TRUE(settle());
    // The answer belongs to the older refresh, so it isn't the last word: the path must be
    // requested a second time, and the picture is looked for only after that.
    ASSERT_TRUE(pump_until([&] {
        market.poll(0);
        return market.active == 0 && requests(a).size() == 2u;
    }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(PhotoTable::photos().count(a));
    script(a, {{"status", 404}, {"body", "{}"}});
    // The next regular round meets the 404. It removes the picture, where a 304 would have kept
    // it.
    market.poll(60);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(PhotoTable::photos().count(a));
}

} // namespace velkora::test
