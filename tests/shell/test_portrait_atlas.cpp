// Portraits of player records: real players' photos and silhouette, photo sheet tiles, faces.
#include <QColor>
#include <QImage>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "engine/data.h"
#include "shell/portrait_atlas.h"

namespace velkora {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A packed folder of its own with sheets whose cells are flat, distinct colours.
class PortraitAtlasTest : public ::testing::Test {
protected:
    // The random suffix keeps separate runs out of each other's folder. The cache is emptied after
    // the switch because tiles already cut would otherwise hide the new folder's sheets.
    void SetUp() override {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("velkora-portraits-" + std::to_string(rd()));
        fs::create_directories(folder / "assets/ui");
        set_packed_dir(folder);
        PortraitAtlas::reset_cache();
    }
    // The packed folder, the cache, the photos and the allowed list are shared by the whole
    // process, so each is put back for the next test. Removal uses the error_code overload, so a
    // failed delete does not throw.
    void TearDown() override {
        set_packed_dir({});
        PortraitAtlas::reset_cache();
        PortraitAtlas::photos().clear();
        PortraitAtlas::team_allowed().clear();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Red tells the sheet, green the column and blue the row: column 2, row 1 gives green 80 or 81
    // and blue 60 to 62. The x % 2 and y % 3 terms make a cut that is one pixel off differ from
    // the right one. With at most 5 columns and 4 rows the values stay below 256.
    static QImage grid(int columns, int rows, int cell_w, int cell_h, int base) {
        QImage img(columns * cell_w, rows * cell_h, QImage::Format_RGB32);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                for (int y = 0; y < cell_h; ++y)
                    for (int x = 0; x < cell_w; ++x)
                        img.setPixel(c * cell_w + x, r * cell_h + y,
                                     qRgb(base, c * 40 + x % 2, r * 60 + y % 3));
        return img;
    }
    void write_sheet(int sheet) {
        ASSERT_TRUE(grid(5, 4, 32, 32, 10 + sheet * 30)
                        .save(QString::fromStdString((folder / PortraitAtlas::sheet_path(sheet)).string())));
    }
    // Uses EXPECT because a fatal ASSERT can only return from a void function.
    QImage write_premium() {
        QImage img = grid(4, 2, 24, 28, 250);
        EXPECT_TRUE(img.save(QString::fromStdString((folder / PortraitAtlas::PREMIUM).string())));
        return img;
    }
    // Faces run row by row, four to a row: index 7 is column 3, row 1, so the cut starts at (72,
    // 28).
    static QImage face(const QImage& premium, int index) {
        return premium.copy((index % 4) * 24, (index / 4) * 28, 24, 28);
    }
    // Both sides go to RGB32 first, so a different storage format after loading does not count as
    // a difference.
    static bool same(const QImage& a, const QImage& b) {
        return a.size() == b.size() &&
               a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    }

    fs::path folder;
};

TEST_F(PortraitAtlasTest, PortraitIndexCutsItsCellFromItsSheet) {
    write_sheet(1);
    write_premium();
    // Read back before the file is deleted below, as this copy is the reference for the later
    // checks.
    const QImage sheet(QString::fromStdString((folder / PortraitAtlas::sheet_path(1)).string()));
    // 27: sheet 1, cell 7 = column 2, row 1.
    const QImage tile = PortraitAtlas::tile({{"portrait_index", 27}, {"nom", "Maya"}});
    EXPECT_TRUE(same(tile, sheet.copy(2 * 32, 1 * 32, 32, 32)));
    // Kept once cut, even when the file goes away.
    fs::remove(folder / PortraitAtlas::sheet_path(1));
    EXPECT_TRUE(same(PortraitAtlas::tile({{"portrait_index", 27}}), tile));
    // Index 39 is cell 19, column 4, row 3, and was never cut before the file went away. The sheet
    // itself must therefore be kept, not just the finished tiles.
    EXPECT_TRUE(same(PortraitAtlas::tile({{"portrait_index", 39}}), sheet.copy(4 * 32, 3 * 32, 32, 32)));
}

TEST_F(PortraitAtlasTest, MissingOrBrokenSheetOrIndexOutOfRangeGivesTheIllustratedFace) {
    const QImage premium = write_premium();
    write_sheet(0);
    {
        std::FILE* f = std::fopen((folder / PortraitAtlas::sheet_path(2)).string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // Each index fails differently: 27 needs sheet 1, which was not written; 45 needs sheet 2,
    // which is not an image; 120 and -1 lie outside the catalogue; "3" is a string, although sheet
    // 0 exists. The name then picks face 3.
    for (const json& index : {json(27), json(45), json(120), json(-1), json("3")})
        EXPECT_TRUE(
            same(PortraitAtlas::tile({{"portrait_index", index}, {"nom", "Maya Rolland"}}), face(premium, 3)))
            << index.dump();
    // The counterpart: the same 3 as a number does reach sheet 0, whose 32 × 32 cell cannot equal
    // a 24 × 28 face.
    EXPECT_FALSE(same(PortraitAtlas::tile({{"portrait_index", 3}, {"nom", "Maya"}}), face(premium, 3)));
}

TEST_F(PortraitAtlasTest, FaceFollowsFirstNameThenSeed) {
    const QImage premium = write_premium();
    struct Case {
        json record;
        int face;
    };
    // No record has a portrait index, so the sheets play no part. Maya gets face 3 with seed 0 and
    // seed 4 alike, while Emma moves from 1 to 3 between them. Seed alone does not decide either:
    // seed 3 gives 5 for "nina kerlo" and 1 for "Nina". Negative seeds still land on a face, and
    // an empty record, a null or fields of the wrong type give face 0.
    const Case cases[] = {
        {json::object(), 0},
        {json(nullptr), 0},
        {{{"nom", "Maya"}, {"portrait_seed", 0}}, 3},
        {{{"nom", "Maya Dubreuil"}, {"portrait_seed", 4}}, 3},
        {{{"nom", "Emma Lenoir"}, {"portrait_seed", 4}}, 3},
        {{{"nom", "Emma"}, {"portrait_seed", 0}}, 1},
        {{{"nom", "Chloé Vasseur"}, {"portrait_seed", -1}}, 7},
        {{{"nom", "Emmanuel Roy"}, {"portrait_seed", 1}}, 2},
        {{{"nom", "nina kerlo"}, {"portrait_seed", 2}}, 4},
        {{{"nom", "nina kerlo"}, {"portrait_seed", 3}}, 5},
        {{{"nom", "Ninon"}, {"portrait_seed", 7}}, 4},
        {{{"nom", "Nina"}, {"portrait_seed", 3}}, 1},
        {{{"nom", "Léonie"}, {"portrait_seed", 4}}, 0},
        {{{"nom", "Hugo"}, {"portrait_seed", 1}}, 2},
        {{{"nom", "Elise"}}, 4},
        {{{"nom", "Ellie"}}, 4},
        {{{"nom", "Zed"}, {"portrait_seed", -1}}, 6},
        {{{"nom", 12}, {"portrait_seed", "4"}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(PortraitAtlas::tile(c.record), face(premium, c.face))) << c.record.dump();
}

TEST_F(PortraitAtlasTest, MissingPremiumSheetFallsBackToTheSilhouette) {
    // SetUp leaves the folder without any picture, so neither a sheet nor a face can be found.
    const QImage picture = PortraitAtlas::tile({{"nom", "Hugo"}});
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(same(picture, PortraitAtlas::silhouette()));
}

TEST_F(PortraitAtlasTest, SilhouetteHeadAndShouldersOnTheBackground) {
    const QImage s = PortraitAtlas::silhouette();
    ASSERT_EQ(s.size(), QSize(64, 64));
    const QRgb background = qRgb(0x22, 0x3d, 0x47), figure = qRgb(0x90, 0xa6, 0xae);
    EXPECT_EQ(s.pixel(32, 22), figure); // head centre
    // Head edge: 11 pixels from the centre is still inside, 12 is outside.
    EXPECT_EQ(s.pixel(32 + 11, 22), figure);
    EXPECT_EQ(s.pixel(32 + 12, 22), background);
    EXPECT_EQ(s.pixel(32, 38), background); // neck gap: shoulders start below 38
    // With the shoulder centre at (32, 65) implied by the sum below, this point is 24 away and
    // inside, while (32, 38) is 27 away and outside.
    EXPECT_EQ(s.pixel(32, 41), figure);
    EXPECT_EQ(s.pixel(4, 63), figure); // |(−28 × 0.75, −2)| ≈ 21.1
    // Same measure: (−32 × 0.75, −20) is about 31.2 long, well outside the shoulders.
    EXPECT_EQ(s.pixel(0, 45), background);
    EXPECT_EQ(s.pixel(0, 0), background);
}

TEST_F(PortraitAtlasTest, RealPlayerShowsAnAllowedPhotoElseTheSilhouette) {
    write_premium();
    write_sheet(0);
    QImage market(256, 256, QImage::Format_RGB32), club(256, 256, QImage::Format_RGB32);
    market.fill(Qt::red);
    club.fill(Qt::blue);
    PortraitAtlas::photos()["/market/photo/7.jpg"] = market;
    PortraitAtlas::photos()["/ravu/photo/3.jpg"] = club;
    // The record also carries a usable index and a name with a face, so a real player wrongly
    // given a sheet tile or an illustrated face would show up as a mismatch.
    auto real = [](const char* path) {
        return json{{"real_player", true}, {"ravu_photo", path}, {"portrait_index", 2}, {"nom", "Maya"}};
    };
    EXPECT_TRUE(same(PortraitAtlas::tile(real("/market/photo/7.jpg")), market));
    // The photo is loaded, yet this path also has to be in the allowed list; the market path above
    // needed no entry.
    EXPECT_TRUE(same(PortraitAtlas::tile(real("/ravu/photo/3.jpg")), PortraitAtlas::silhouette()));
    PortraitAtlas::team_allowed().insert("/ravu/photo/3.jpg");
    // The silhouette returned a moment ago must not have been kept for this record, or the new
    // permission would have no effect.
    EXPECT_TRUE(same(PortraitAtlas::tile(real("/ravu/photo/3.jpg")), club));
    EXPECT_TRUE(same(PortraitAtlas::tile(real("/market/photo/8.jpg")), PortraitAtlas::silhouette()));
    EXPECT_TRUE(same(PortraitAtlas::tile(real("")), PortraitAtlas::silhouette()));
    EXPECT_TRUE(same(PortraitAtlas::tile({{"real_player", true}}), PortraitAtlas::silhouette()));
    // A withdrawn photo shows the silhouette at once.
    PortraitAtlas::photos().erase("/market/photo/7.jpg");
    EXPECT_TRUE(same(PortraitAtlas::tile(real("/market/photo/7.jpg")), PortraitAtlas::silhouette()));
}

TEST(PortraitAtlasPacked, PackedSheetsCoverTheCatalogueAndTheFaces) {
    // An empty path goes back to the default packed data, so this test reads the real sheets
    // instead of generated ones.
    set_packed_dir({});
    PortraitAtlas::reset_cache();
    const QImage sheet(QString::fromStdString(MatchData::resolve(PortraitAtlas::sheet_path(1)).string()));
    ASSERT_FALSE(sheet.isNull());
    // The cell size comes from the sheet, 5 columns by 4 rows, so the check does not depend on the
    // picture's resolution.
    const int w = sheet.width() / 5, h = sheet.height() / 4;
    EXPECT_EQ(PortraitAtlas::tile({{"portrait_index", 27}}).convertToFormat(QImage::Format_RGB32),
              sheet.copy(2 * w, h, w, h).convertToFormat(QImage::Format_RGB32));
    // Steps of 7 run from 0 to 119 and touch all six groups of 20. Any size other than the
    // silhouette's 64 × 64 means a picture was drawn.
    for (int i = 0; i < 120; i += 7)
        EXPECT_NE(PortraitAtlas::tile({{"portrait_index", i}}).size(), PortraitAtlas::silhouette().size())
            << i;
    for (int f = 0; f < 8; ++f)
        EXPECT_NE(PortraitAtlas::tile({{"nom", "X"}, {"portrait_seed", f}}).size(),
                  PortraitAtlas::silhouette().size());
    // Drops the real tiles so that later tests do not get them from the cache.
    PortraitAtlas::reset_cache();
}

} // namespace
} // namespace velkora
