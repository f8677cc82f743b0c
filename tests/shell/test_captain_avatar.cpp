// Captain images: the loaded table, photo import, the active team's image and a new choice.
#include <fstream>

#include "image_fixture.h"
#include "shell/captain_avatar.h"
#include "shell/picture_view.h"
#include "shell/portrait_atlas.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

using nlohmann::json;

// Gives the text form in which a captain image is stored, so the tests can build table entries
// without going through an import.
std::string b64(const QByteArray& bytes) {
    return bytes.toBase64().toStdString();
}

// Runs a table of single entries through clean, which rebuilds the table from what it accepts: a
// refused entry loses its whole key and leaves no empty object behind. Where both keys are
// present, the player wins and the image is left out.
TEST(CaptainClean, KeepsPlayersAndSmallPicturesOnly) {
    const std::string small = b64(encoded(solid(64, 64, Qt::red), "png"));
    const std::string jpeg = b64(encoded(solid(256, 256, Qt::blue), "jpeg"));
    std::string long_text = "iVBORw0KGgo";
    // 16,004 is still a multiple of 4, so the row isn't refused for a broken group. It is one
    // group more than the 16,000 characters that 12,000 bytes encode to.
    long_text.resize(16004, 'A');
    std::string inner = small;
    // The length and the opening stay those of the accepted picture. What changes is an = in the
    // middle, where base64 has no padding.
    inner[20] = '=';
    const struct {
        const char* name;
        json entry;
        json kept; // null: dropped
    } cases[] = {
        {"player", {{"player", "p7"}}, {{"player", "p7"}}},
        {"both keys keep only the player", {{"player", "p7"}, {"image", small}}, {{"player", "p7"}}},
        {"small PNG", {{"image", small}}, {{"image", small}}},
        {"256 JPEG", {{"image", jpeg}}, {{"image", jpeg}}},
        {"16,004 characters", {{"image", long_text}}, nullptr},
        {"an inner =", {{"image", inner}}, nullptr},
        {"bad prefix", {{"image", "AAAA" + small.substr(4)}}, nullptr},
        {"length not a multiple of 4", {{"image", small.substr(0, small.size() - 1)}}, nullptr},
        {"300 x 300", {{"image", b64(encoded(solid(300, 300, Qt::red), "png"))}}, nullptr},
        {"PNG claiming 60000 x 60000", {{"image", b64(png_claiming(60000, 60000))}}, nullptr},
        {"PNG header without its picture", {{"image", b64(png_claiming(64, 64))}}, nullptr},
        {"player not a text", {{"player", 7}}, nullptr},
        {"neither key", {{"photo", small}}, nullptr},
    };
    for (const auto& c : cases) {
        // The entry is wrapped under one team key because clean works on the table of teams and
        // not on a single entry.
        const json out = CaptainAvatar::clean({{"t1", c.entry}});
        if (c.kept.is_null())
            EXPECT_TRUE(out.empty()) << c.name;
        else
            EXPECT_EQ(out, json({{"t1", c.kept}})) << c.name;
    }
    // A table that isn't an object gives an empty object, so callers can index the result by team
    // whatever was loaded.
    EXPECT_EQ(CaptainAvatar::clean(json::array({1, 2})), json::object());
    // A bad entry costs that team alone: t1 holds a text where an object is expected and goes, t2
    // stays.
    EXPECT_EQ(CaptainAvatar::clean({{"t1", "p7"}, {"t2", {{"player", "p2"}}}}),
              json({{"t2", {{"player", "p2"}}}}));
    // Four characters make a complete base64 group but give 3 bytes, too few for a picture. The
    // answer is a null image, not an exception.
    EXPECT_TRUE(CaptainAvatar::decode("iVBO").isNull());
}

class CaptainImport : public ::testing::Test {
protected:
    void SetUp() override { dir = temp_folder("import"); }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Writes the bytes under the given name and imports that path, so a test can pair a name with
    // any content it likes.
    json import(const std::string& name, const QByteArray& bytes) {
        return CaptainAvatar::import_image(write_file(dir / name, bytes).string());
    }
    std::filesystem::path dir;
};

// 4000 x 3000: blue bars outside the centred square, green inside, a red centre.
QImage photo() {
    // The centred square runs from x = 500 to 3500, exactly between the blue bars. Blue in the
    // result therefore means that the crop was off or that the picture was squeezed instead of
    // cropped.
    QImage image = solid(4000, 3000, Qt::green);
    QPainter p(&image);
    p.fillRect(0, 0, 500, 3000, Qt::blue);
    p.fillRect(3500, 0, 500, 3000, Qt::blue);
    // The red block is centred on (2000, 1500). Scaled by 192/3000 it covers about 77 to 115 on
    // both axes, so pixel (96, 96) lies well inside it.
    p.fillRect(1700, 1200, 600, 600, Qt::red);
    return image;
}

TEST_F(CaptainImport, PhotoBecomesItsCentredSquareAsA192Jpeg) {
    for (const char* format : {"jpeg", "png"}) {
        const json out = import(std::string("photo.") + format, encoded(photo(), format));
        // This must stop the test: out is const, and indexing a const json object with a missing
        // key is undefined.
        ASSERT_TRUE(out.contains("image")) << format;
        const std::string text = out["image"];
        // rfind from position 0 can match at the start alone, so this is a prefix test. The PNG
        // has to give the same prefix as the JPEG, since the result is re-encoded whatever came
        // in.
        EXPECT_EQ(text.rfind("/9j/", 0), 0u);
        EXPECT_LE(QByteArray::fromBase64(QByteArray::fromStdString(text)).size(), 12000);
        const QImage image = from_base64(text);
        ASSERT_EQ(image.size(), QSize(192, 192)) << format;
        EXPECT_TRUE(near(image.pixel(96, 96), Qt::red)) << format;
        // Two pixels in from the edges, 189 being 191 - 2. A squeezed picture would show blue
        // here, because x = 2 would then come from about x = 42 of the photo.
        for (const QPoint corner : {QPoint(2, 2), QPoint(189, 2), QPoint(2, 189), QPoint(189, 189)})
            EXPECT_TRUE(near(image.pixel(corner), Qt::green)) << format;
        // The import passes the check of the loaded table.
        EXPECT_TRUE(CaptainAvatar::valid_image_text(text));
    }
}

TEST_F(CaptainImport, OtherFormsOfPhotos) {
    // WebP.
    const json webp = import("photo.webp", encoded(solid(300, 200, Qt::red), "webp"));
    ASSERT_TRUE(webp.contains("image"));
    EXPECT_TRUE(near(from_base64(webp["image"]).pixel(96, 96), Qt::red));
    // Transparency lands on white.
    QImage clear(200, 200, QImage::Format_ARGB32);
    // JPEG has no alpha channel, so transparent pixels need a background before encoding. Their
    // stored colour is black, which would show without one.
    clear.fill(Qt::transparent);
    const json png = import("clear.png", encoded(clear, "png"));
    ASSERT_TRUE(png.contains("image"));
    EXPECT_TRUE(near(from_base64(png["image"]).pixel(96, 96), Qt::white, 6));
    // An EXIF-rotated JPEG comes out upright: the stored left side (red) is the top.
    QImage stored = solid(600, 400, Qt::red);
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before the image is encoded.
    QPainter(&stored).fillRect(300, 0, 300, 400, Qt::blue);
    // Orientation 6 asks for a quarter turn clockwise: 600 x 400 becomes 400 x 600 and the square
    // covers y = 100 to 500. Row 20 then comes from about y = 142 (red) and row 170 from about y =
    // 454 (blue). Unturned, column 96 would sit on the colour border in both rows.
    const json turned = import("turned.jpg", with_orientation(encoded(stored, "jpeg", 95), 6));
    ASSERT_TRUE(turned.contains("image"));
    const QImage up = from_base64(turned["image"]);
    EXPECT_TRUE(near(up.pixel(96, 20), Qt::red));
    EXPECT_TRUE(near(up.pixel(96, 170), Qt::blue));
    // The extension does not matter, the content does; any case.
    EXPECT_TRUE(import("PHOTO.JPEG", encoded(solid(50, 50, Qt::red), "png")).contains("image"));
}

TEST_F(CaptainImport, RefusedFiles) {
    // A small valid PNG padded with zeros to a size (a reader ignores what follows the picture).
    auto padded = [](long long size) {
        QByteArray bytes = encoded(solid(50, 50, Qt::red), "png");
        // The size asked for must be at least that of the PNG itself, since the padding is the
        // difference.
        bytes.append(QByteArray(static_cast<int>(size - bytes.size()), '\0'));
        return bytes;
    };
    QByteArray corrupt = encoded(photo().scaled(400, 300), "jpeg");
    // Overwrites 200 bytes from a third of the way in. The beginning stays intact, so the file
    // still looks like a JPEG and the damage shows when its picture data is read.
    for (int i = corrupt.size() / 3; i < corrupt.size() / 3 + 200; ++i)
        corrupt[i] = static_cast<char>(0xFF);
    // The claimed sizes differ in kind: 12001 x 100 has one long side but about 1.2 million
    // pixels, while 8000 x 6001 has shorter sides and 48,008,000 pixels. The GIF gives its length,
    // 14, because its literal holds zero bytes and would otherwise end at the first one.
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"big.png", padded(15000001)},
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("Ceci n’est pas une image.\n")},
        {"huge.png", png_claiming(30000, 30000)},
        {"wide.png", png_claiming(12001, 100)},
        {"many.png", png_claiming(8000, 6001)},
        {"header.png", png_claiming(640, 480)},
        {"corrupt.jpg", corrupt},
        {"anim.gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
    };
    for (const auto& r : refused)
        EXPECT_EQ(import(r.name, r.bytes), json::object()) << r.name;
    // A path that can't be read as a file, missing or a folder, gives the same empty object as a
    // bad picture, so callers have one failure to handle.
    EXPECT_EQ(CaptainAvatar::import_image((dir / "missing.png").string()), json::object());
    EXPECT_EQ(CaptainAvatar::import_image(dir.string()), json::object());
    // 15,000,000 bytes exactly is still a photo.
    EXPECT_TRUE(import("limit.png", padded(15000000)).contains("image"));
}

// fit_jpeg gives up picture size to stay within a byte limit. The same strong noise comes out at
// 128 under 12,000 bytes, at 96 under 6,000, and not at all under 3,000.
TEST(CaptainJpeg, StepsDownUntilItFits) {
    const struct {
        const char* name;
        QImage square;
        int limit;
        int side; // 0: failure
    } cases[] = {
        {"plain", solid(600, 600, Qt::red), 12000, 192},
        {"light noise", noise(192, 30), 12000, 160},
        {"strong noise", noise(192, 127), 12000, 128},
        {"strong noise, tighter", noise(192, 127), 6000, 96},
        {"strong noise, too tight", noise(192, 127), 3000, 0},
    };
    for (const auto& c : cases) {
        const json out = CaptainAvatar::fit_jpeg(c.square, c.limit);
        if (c.side == 0) {
            EXPECT_EQ(out, json::object()) << c.name;
            continue;
        }
        ASSERT_TRUE(out.contains("image")) << c.name;
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(out["image"]));
        // The limit counts JPEG bytes, not base64 characters, so the text is decoded before it is
        // measured.
        EXPECT_LE(bytes.size(), c.limit) << c.name;
        EXPECT_EQ(QImage::fromData(bytes).size(), QSize(c.side, c.side)) << c.name << " " << bytes.size();
    }
}

class CaptainTexture : public ShellTest {
protected:
    // Copies the ids out of the json state, so the list stays usable after the test empties or
    // replaces that state.
    std::vector<std::string> owned() {
        std::vector<std::string> ids;
        for (const json& e : game->ravu.state["owned"])
            ids.push_back(e);
        return ids;
    }
    QImage tile_of(const std::string& id) { return PortraitAtlas::tile(game->ravu.players[id]); }
};

// Walks through the choice of picture in order: the entry's image if it decodes, else the entry's
// player if still owned, else the captain, else the tile of an empty record.
TEST_F(CaptainTexture, FollowsTheActiveTeamsEntry) {
    Main& g = make();
    const std::vector<std::string> ids = owned();
    // ids[2] is read below, so three owned players are a precondition.
    ASSERT_GE(ids.size(), 3u);
    const std::string team = g.ravu.active_team;
    const std::string captain = g.ravu.captain_id();
    ASSERT_FALSE(captain.empty());
    // No entry: the captain's portrait.
    EXPECT_EQ(CaptainAvatar::texture(g), tile_of(captain));
    // An owned player.
    g.captain_avatars[team] = {{"player", ids[2]}};
    EXPECT_EQ(CaptainAvatar::texture(g), tile_of(ids[2]));
    // A player no longer owned: the captain.
    g.captain_avatars[team] = {{"player", "nobody"}};
    EXPECT_EQ(CaptainAvatar::texture(g), tile_of(captain));
    // An image, decoded once and then served from the cache.
    const std::string red = b64(encoded(solid(96, 96, Qt::red), "png"));
    g.captain_avatars[team] = {{"image", red}};
    const QImage first = CaptainAvatar::texture(g);
    EXPECT_EQ(first.pixel(48, 48), qRgb(255, 0, 0));
    // Equal pixels would also pass if the text were decoded twice. An equal cacheKey shows that
    // both calls hand out the same image data.
    EXPECT_EQ(CaptainAvatar::texture(g).cacheKey(), first.cacheKey());
    // A stored image that no longer decodes: the player rule.
    g.captain_avatars[team] = {{"image", b64(png_claiming(64, 64))}};
    // The entry is put straight into the table, without clean, so texture itself has to cope with
    // a header that has no picture behind it.
    EXPECT_EQ(CaptainAvatar::texture(g), tile_of(captain));
    // Another team slot: its own entry (none here: the captain), then its image.
    const std::string blue = b64(encoded(solid(96, 96, Qt::blue), "png"));
    g.captain_avatars[team] = {{"image", red}};
    g.captain_avatars["other"] = {{"image", blue}};
    g.ravu.active_team = "other";
    // Both teams now have an image, and switching there and back must change the picture. A cached
    // image served without regard to the entry would show red here.
    EXPECT_EQ(CaptainAvatar::texture(g).pixel(10, 10), qRgb(0, 0, 255));
    g.ravu.active_team = team;
    EXPECT_EQ(CaptainAvatar::texture(g).pixel(10, 10), qRgb(255, 0, 0));
    // Without any player: the portrait of an empty record.
    g.captain_avatars = json::object();
    // Both lists are emptied so that no captain can be found through either of them.
    g.ravu.state["owned"] = json::array();
    g.ravu.state["squad"] = json::array();
    const QImage empty = CaptainAvatar::texture(g);
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty, PortraitAtlas::tile(json::object()));
}

TEST_F(CaptainTexture, ChoiceIsSavedAndRemoved) {
    Main& g = make();
    const std::string team = g.ravu.active_team;
    const std::vector<std::string> ids = owned();
    CaptainAvatar::choose(g, {{"player", ids[1]}});
    EXPECT_EQ(g.captain_avatars, json({{team, {{"player", ids[1]}}}}));
    std::ifstream in(folder / "profil.json");
    // With exceptions off, an unreadable file gives a discarded value, and the comparison below
    // can't pass by accident.
    const json saved = json::parse(in, nullptr, false);
    EXPECT_EQ(saved["captain_avatars"], json({{team, {{"player", ids[1]}}}}));
    // After a restart the choice is back, through the loaded table's check.
    game.reset();
    // The earlier reference g died with the old game, so a new one is needed from here on.
    Main& again = make();
    EXPECT_EQ(again.captain_avatars, json({{team, {{"player", ids[1]}}}}));
    // An empty choice removes the team's key altogether. Keeping the key with an empty object
    // would fail the next check.
    CaptainAvatar::choose(again, json::object());
    EXPECT_EQ(again.captain_avatars, json::object());
}

} // namespace
} // namespace velkora::test
