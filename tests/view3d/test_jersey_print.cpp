// The shirt print: name sizes, the empty name, the number and the look values a peer may send,
// drawing only on change, and the picture itself.
#include <gtest/gtest.h>

#include "view3d/athlete.h"
#include "view3d/jersey_print.h"
#include "view3d/outfit_paint.h"

using namespace velkora;

namespace {

// A complete athlete built from a look, so the tests cover the print as it reaches the jersey's
// material and not only the drawing code.
struct Figure {
    render::Node parent;
    Athlete builder;
    AthleteActor a;
    explicit Figure(const nlohmann::json& look = nlohmann::json::object()) {
        a = builder.build(&parent, 0, 0, "21b9ab", look);
    }
    // Reads the flag from the first jersey material. The fallback of -1 keeps a flag that was
    // never set apart from one set to 0.
    int has_print() {
        return a.equipment.at(OutfitPaint::JERSEY).front()->get<int>("has_shirt_print", -1);
    }
};

// Repeats whole strings, so a character of several bytes stays intact: 27 times "é" is 54 bytes in
// UTF-8.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(JerseyPrint, NameSizeByLength) {
    struct Case {
        int length, px;
    };
    // The size stays at 40 up to 13 characters, then shrinks, and does not go below 20, however
    // long the name is.
    for (const Case c : {Case{1, 40}, Case{13, 40}, Case{14, 38}, Case{24, 22}, Case{27, 20}, Case{60, 20}})
        EXPECT_EQ(JerseyPrint::name_font_px(c.length), c.px) << c.length;
    // Printed names stop at 24 characters, counted as characters, not bytes.
    Figure f({{"shirt_name", repeat("é", 27)}, {"number", 5}});
    ASSERT_TRUE(f.a.shirt_print);
    EXPECT_EQ(f.a.shirt_print->name, repeat("É", 24));
    // The size follows the shortened name: 24 characters give 22, where the 27 that were sent
    // would give 20.
    EXPECT_EQ(f.a.shirt_print->name_font_px, 22);
    // The stamp holds the shortened name as it was typed, before capitals, then a colon and the
    // number.
    EXPECT_EQ(*f.a.print_stamp, repeat("é", 24) + ":5");
}

TEST(JerseyPrint, LookValuesFromSavesAndPeers) {
    using nlohmann::json;
    struct Case {
        json number;
        int expected;
    };
    const Case numbers[] = {{7, 7},        {0, 0},       {999, 999},      {12.0, 12}, {2.5, 0},
                            {"7", 0},      {-4, 0},      {1e20, 999},     {1000, 999}, {nullptr, 0},
                            {json::array(), 0}};
    // Whole floats count as numbers, but 2.5 gives 0 and isn't rounded. Values over 999 become
    // 999; 1e20 has to be limited before it is converted, since it doesn't fit an int.
    for (const Case& c : numbers)
        EXPECT_EQ(JerseyPrint::number({{"number", c.number}}), c.expected) << c.number.dump();
    EXPECT_EQ(JerseyPrint::number(json::object()), 0);
    EXPECT_EQ(JerseyPrint::shirt_name({{"shirt_name", 42}}), "");
    EXPECT_EQ(JerseyPrint::shirt_name({{"shirt_name", repeat("a", 30)}}), repeat("a", 24));
}

TEST(JerseyPrint, EmptyNameTurnsThePrintOffAndNumberZeroPrints) {
    // Without a name the number isn't printed either, so its text is empty despite the 23.
    Figure nameless(nlohmann::json{{"number", 23}});
    EXPECT_EQ(nameless.has_print(), 0);
    EXPECT_EQ(nameless.a.shirt_print->number, "");
    Figure named({{"shirt_name", "Anouk"}, {"number", 0}});
    EXPECT_EQ(named.has_print(), 1);
    EXPECT_EQ(named.a.shirt_print->name, "ANOUK");
    // Zero is a number like any other once there is a name, so it can't stand for "no number".
    EXPECT_EQ(named.a.shirt_print->number, "0");
    EXPECT_EQ(named.a.equipment.at(OutfitPaint::JERSEY).front()->get<std::shared_ptr<render::Texture>>("shirt_print"),
              named.a.shirt_print->picture);
}

TEST(JerseyPrint, DrawsOnlyWhenTheStampChanges) {
    Figure f;
    ASSERT_TRUE(f.a.print_stamp);
    // An empty look still has a stamp, the empty name and number 0, and building the athlete
    // counts as the first drawing.
    EXPECT_EQ(*f.a.print_stamp, ":0");
    EXPECT_EQ(f.a.shirt_print->draws, 1);
    // The pants are not part of the stamp, which stays ":0", so the picture is kept.
    f.builder.recolor(f.a, "e35469", {{"pants", "101010"}});
    EXPECT_EQ(f.a.shirt_print->draws, 1);
    f.builder.recolor(f.a, "e35469", {{"shirt_name", "Ravu"}, {"number", 9}}, "kit");
    EXPECT_EQ(f.a.shirt_print->draws, 2);
    EXPECT_EQ(f.has_print(), 1);
    f.builder.recolor(f.a, "e35469", {{"shirt_name", "Ravu"}, {"number", 9}});
    EXPECT_EQ(f.a.shirt_print->draws, 2);
}

TEST(JerseyPrint, PictureHasInkInTheNameBandAndClearCorners) {
    Figure f({{"shirt_name", "Barlenc"}, {"number", 7}});
    const QImage& img = f.a.shirt_print->view;
    ASSERT_EQ(img.size(), QSize(ShirtPrint::WIDTH, ShirtPrint::HEIGHT));
    int opaque = 0;
    // Counts only fully opaque pixels in the rows of the name, so soft edges alone can't reach the
    // limit.
    for (int y = 6; y < 68; ++y)
        for (int x = 0; x < img.width(); ++x)
            opaque += qAlpha(img.pixel(x, y)) == 255;
    EXPECT_GT(opaque, 400);
    int number = 0;
    // Follows the middle column through the number's rows; a single centred digit has to cross it.
    for (int y = 64; y < 310; ++y)
        number += qAlpha(img.pixel(img.width() / 2, y)) == 255;
    EXPECT_GT(number, 20) << "the number down the middle";
    // These points are the corners of a picture of 384 by 320, so they have to change along with
    // its size.
    for (QPoint p : {QPoint(0, 0), QPoint(383, 0), QPoint(0, 319), QPoint(383, 319)})
        EXPECT_EQ(qAlpha(img.pixel(p)), 0) << p.x() << "," << p.y();
}
