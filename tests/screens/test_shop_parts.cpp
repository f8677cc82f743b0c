// The shop's small parts: the families table, the action table, the swatches, the icons and the
// turntable's input rules.
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include <gtest/gtest.h>

#include "../shell/touch_fixture.h"
#include "screens/equipment_categories.h"
#include "screens/equipment_gallery.h"
#include "screens/gallery_tiles.h"
#include "screens/pattern_swatch.h"
#include "screens/wardrobe_preview.h"

namespace velkora::test {
namespace {

using EC = EquipmentCategories;

// Each row gives one category key and the family, long label and short label expected for it. The
// "cape" row expects the accessories family with the general caption "Équipement" for both labels.
TEST(EquipmentFamilies, CategoriesLeadToTheirFamilyAndLabels) {
    const struct {
        const char* category;
        const char* family;
        const char* label;
        const char* short_label;
    } cases[] = {
        {"kit", "jersey", "Couleur du jersey", "Couleur"},
        {"jersey_pattern", "jersey", "Motif du jersey", "Motif"},
        {"pants_pattern", "pants", "Motif du pantalon", "Motif"},
        {"mask", "mask", "Couleur de l’écran", "Écran"},
        {"barrel", "marker", "Couleur du canon", "Canon"},
        {"loader_model", "loader", "Modèle du loader", "Modèle"},
        {"backpack", "accessories", "Couleur du porte-pots", "Porte-pots"},
        {"identity", "identity", "Nom et numéro du maillot", "Nom et numéro"},
        {"cape", "accessories", "Équipement", "Équipement"},
    };
    for (const auto& c : cases) {
        // The category is streamed into each check so that a failure names the row that broke.
        EXPECT_EQ(EC::family(c.category), c.family) << c.category;
        EXPECT_EQ(EC::label(c.category), c.label) << c.category;
        EXPECT_EQ(EC::short_label(c.category), c.short_label) << c.category;
    }
    EXPECT_EQ(EC::family_label("marker"), "Lanceur");
    EXPECT_EQ(EC::family_label("cape"), "Équipement");
    // Goes the other way, from a family to the category it stands for: "mask" gives "mask_model",
    // while "cape" gives "kit".
    EXPECT_EQ(EC::family_category("mask"), "mask_model");
    EXPECT_EQ(EC::family_category("cape"), "kit");
    // The group comes back in a fixed order and includes the category that was asked for.
    // "identity" has no group, so its list is empty.
    EXPECT_EQ(EC::related("mask_frame"), (std::vector<std::string>{"mask_model", "mask_frame", "mask"}));
    EXPECT_TRUE(EC::related("identity").empty());
    // Adds up colour() over each category listed in FAMILIES, so adding, removing or reclassifying
    // a colour category there changes the total and this number must follow.
    int colours = 0;
    for (const auto& f : EC::FAMILIES)
        for (const auto& e : f.categories)
            colours += EC::colour(e.category);
    EXPECT_EQ(colours, 10);
    EXPECT_EQ(EC::FAMILIES.size(), 7u);
}

// The rows follow the order in which the conditions win. In the second row 300 XP needed against
// 200 held beats both ownership and 999 credits; in the fourth an owned article can be equipped
// with 0 credits although its price is 30. The last two rows sit on either side of the price: 29
// credits leave the button disabled, 30 enable it.
TEST(EquipmentFamilies, ActionButtonFollowsTheFirstMatchingRow) {
    const struct {
        bool selected;
        long long need, xp;
        bool equipped, owned;
        long long price, credits;
        const char* text;
        bool enabled;
    } cases[] = {
        {false, 0, 0, false, false, 0, 0, "Choisir un article", false},
        {true, 300, 200, false, true, 40, 999, "À 300 XP", false},
        {true, 0, 0, true, true, 0, 0, "Équipé", false},
        {true, 0, 0, false, true, 30, 0, "Équiper", true},
        {true, 0, 0, false, false, 30, 29, "Acheter · 30 crédits", false},
        {true, 0, 0, false, false, 30, 30, "Acheter · 30 crédits", true},
    };
    for (const auto& c : cases) {
        const auto a =
            EquipmentGallery::action_for(c.selected, c.need, c.xp, c.equipped, c.owned, c.price, c.credits);
        // The table holds UTF-8 literals with accents and a middle dot, so they are decoded
        // explicitly before the comparison.
        EXPECT_EQ(a.text, QString::fromUtf8(c.text));
        EXPECT_EQ(a.enabled, c.enabled) << c.text;
    }
    // Same idea for a tile's price line: ownership hides the XP, an XP requirement hides the
    // price, and the price shows only when neither applies.
    EXPECT_EQ(GalleryTiles::price_line(true, 300, 40), QStringLiteral("Acquis"));
    EXPECT_EQ(GalleryTiles::price_line(false, 300, 40), QStringLiteral("300 XP"));
    EXPECT_EQ(GalleryTiles::price_line(false, 0, 40), QStringLiteral("Acheter · 40"));
}

// Paints one swatch on a 56 × 56 image, so the pixel coordinates in the tests are also the
// swatch's own coordinates.
QImage swatch(const QColor& tint, const char* pattern, const char* garment) {
    QImage image(56, 56, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; clearing it first is what lets alpha 0 mean that nothing
    // was painted there.
    image.fill(Qt::transparent);
    QPainter p(&image);
    PatternSwatch::paint(p, QRectF(0, 0, 56, 56), tint, QString::fromLatin1(pattern),
                         QString::fromLatin1(garment));
    return image;
}

// Compares channel by channel with the limit included: with the default 6, a red of 33 accepts 27
// to 39. The alpha must exceed 240, so an unpainted or half-covered pixel never matches, even when
// black is expected.
bool near(QRgb pixel, QColor expected, int tolerance = 6) {
    const QColor c = QColor::fromRgba(pixel);
    return c.alpha() > 240 && std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

TEST(PatternSwatches, MarksAreCutToTheGarment) {
    const QColor tint(0x21, 0xb9, 0xab);
    const QImage split = swatch(tint, "split", "jersey");
    // The two samples lie 6 px either side of the middle at x = 28: the right one shows the mark,
    // the left one keeps the tint.
    EXPECT_TRUE(near(split.pixel(34, 40), PatternSwatch::MARK));
    EXPECT_TRUE(near(split.pixel(22, 40), tint));
    EXPECT_EQ(qAlpha(split.pixel(6, 45)), 0) << "outside the jersey";
    EXPECT_EQ(qAlpha(split.pixel(50, 45)), 0) << "the mark stops at the jersey's edge";

    const QImage camo = swatch(tint, "camo", "pants");
    // The camouflage's dark shade is 55 % of each tint channel: (33, 185, 171) becomes about (18,
    // 102, 94). The checks below use a tolerance of 3 to hold it to that factor.
    const QColor dark = QColor::fromRgbF(tint.redF() * 0.55f, tint.greenF() * 0.55f, tint.blueF() * 0.55f);
    // One sample on each leg, both at y = 43; the gap between them is checked at x = 28 further
    // down.
    EXPECT_TRUE(near(camo.pixel(18, 43), dark, 3));
    EXPECT_TRUE(near(camo.pixel(39, 43), dark, 3));
    EXPECT_TRUE(near(camo.pixel(28, 8), tint));
    EXPECT_EQ(qAlpha(camo.pixel(28, 45)), 0) << "between the legs";
    EXPECT_EQ(qAlpha(camo.pixel(2, 2)), 0);

    const QImage chip = swatch(tint, "stripe", "");
    EXPECT_TRUE(near(chip.pixel(28, 28), tint)) << "a chip shows no marks";
    EXPECT_EQ(qAlpha(chip.pixel(0, 0)), 0) << "rounded corner";
}

TEST(FamilyIcons, AccentSquareWithADotOnColourCategoriesBuiltOnce) {
    const QImage kit = EC::icon("kit"), mask = EC::icon("mask_model"), identity = EC::icon("identity");
    ASSERT_EQ(kit.size(), QSize(40, 40));
    EXPECT_EQ(qAlpha(kit.pixel(0, 0)), 0);
    // The samples at (4, 20) read the accent near the left edge, and those at (31, 31) read the
    // place of the dot at the lower right.
    EXPECT_TRUE(near(kit.pixel(4, 20), QColor(0x24, 0x77, 0xa5)));
    EXPECT_TRUE(near(kit.pixel(31, 31), QColor(0xff, 0xcf, 0x48)));
    EXPECT_TRUE(near(mask.pixel(4, 20), QColor(0x13, 0x8b, 0x92)));
    // The wider tolerance makes this check stricter, not looser: anything within 30 of the dot's
    // yellow counts as a dot and fails.
    EXPECT_FALSE(near(mask.pixel(31, 31), QColor(0xff, 0xcf, 0x48), 30));
    EXPECT_FALSE(near(identity.pixel(31, 31), QColor(0xff, 0xcf, 0x48), 30));
    EXPECT_TRUE(EC::icon("cape").isNull());
    EC::icon("barrel");
    // All four icons have been asked for once before the counter is read, so the loop must find
    // each of them ready and leave the count unchanged.
    const int built = EC::icons_built();
    for (const char* c : {"kit", "mask_model", "identity", "barrel"})
        EC::icon(c);
    EXPECT_EQ(EC::icons_built(), built) << "each picture is built once";
}

// A turntable in a window, touched with a fake touch screen.
class Turntable : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        preview = new WardrobePreview(&window);
        // The width of 390 matters: the drag distances in the tests are fractions of it.
        preview->setGeometry(5, 5, 390, 248);
        // The preview reads its time from `now`, so time passes only when a test advances it.
        preview->clock = [this] { return now; };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void touch(int id, QPoint at, char kind) {
        // The sequence sends its event when it is destroyed, so each call delivers exactly one
        // touch event before it returns.
        auto seq = QTest::touchEvent(&window, touch_screen());
        // Touch points are given in the window's coordinates, and the preview sits at (5, 5):
        // (100, 100) is sent as (105, 105).
        const QPoint p = preview->mapTo(&window, at);
        if (kind == 'd') seq.press(id, p, &window);
        if (kind == 'm') seq.move(id, p, &window);
        if (kind == 'u') seq.release(id, p, &window);
    }
    double now = 10000;
    QWidget window;
    // A child of `window`, which deletes it; it must not be deleted here.
    WardrobePreview* preview = nullptr;
};

TEST_F(Turntable, OneFingerTurnsByItsShareOfTheWidth) {
    QSignalSpy turned(preview, &WardrobePreview::turned), grabbed(preview, &WardrobePreview::grabbed);
    // A tap grabs without turning.
    touch(0, {100, 100}, 'd');
    touch(0, {100, 100}, 'u');
    EXPECT_EQ(grabbed.count(), 1);
    EXPECT_EQ(turned.count(), 0);
    // 195 px of 390 is half a turn; a second finger meanwhile is ignored.
    touch(0, {100, 100}, 'd');
    {
        // The inner blocks end each sequence at their brace, so the second press is delivered
        // before the move. The first finger is listed as stationary to keep it down in the same
        // event.
        auto seq = QTest::touchEvent(&window, touch_screen());
        seq.stationary(0).press(1, preview->mapTo(&window, QPoint(300, 100)), &window);
    }
    {
        auto seq = QTest::touchEvent(&window, touch_screen());
        // Finger 0 moves 195 px, and 195 / 390 × 2π = π. Finger 1 goes 280 px the other way in the
        // same event, which would spoil the total if it were followed.
        seq.move(0, preview->mapTo(&window, QPoint(295, 100)), &window)
            .move(1, preview->mapTo(&window, QPoint(20, 100)), &window);
    }
    // One grab from the tap and one from this drag; the second finger adds none.
    EXPECT_EQ(grabbed.count(), 2);
    // The angles are summed because a drag may be reported in several signals.
    double total = 0;
    for (const auto& args : turned)
        total += args.at(0).toDouble();
    EXPECT_NEAR(total, M_PI, 1e-6);
    EXPECT_EQ(preview->finger, 0);
    // A made-up mouse press right after the touch is swallowed, not a second grab.
    QMouseEvent fake(QEvent::MouseButtonPress, QPointF(200, 100), QPointF(200, 100), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier, touch_screen());
    now += 100;
    // The press must be reported as handled yet leave no trace: no grab, and no mouse drag begun.
    EXPECT_TRUE(QCoreApplication::sendEvent(preview, &fake));
    EXPECT_EQ(grabbed.count(), 2);
    EXPECT_FALSE(preview->mouse_down);
    // Hiding forgets the finger.
    preview->hide();
    // -1 stands for no finger followed.
    EXPECT_EQ(preview->finger, -1);
}

TEST_F(Turntable, MouseDragsTurnAndBlockedInputPassesThrough) {
    QSignalSpy turned(preview, &WardrobePreview::turned), grabbed(preview, &WardrobePreview::grabbed);
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(50, 50));
    // A move event names no button of its own; the held left button is in the second argument. The
    // distance is 97.5 px, and 97.5 / 390 × 2π = π / 2.
    QMouseEvent move(QEvent::MouseMove, QPointF(147.5, 50), preview->mapToGlobal(QPointF(147.5, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview, &move);
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(147, 50));
    EXPECT_EQ(grabbed.count(), 1);
    ASSERT_EQ(turned.count(), 1);
    // The tolerance lets through half a pixel (about 0.008 rad) but not a whole one (about 0.016
    // rad).
    EXPECT_NEAR(turned.at(0).at(0).toDouble(), M_PI / 2, 1e-2);

    // A modal over the gallery: the touch is neither followed nor taken.
    preview->input_allowed = [] { return false; };
    // Built by hand and sent straight to the preview so that its accepted flag can be read
    // afterwards.
    QTouchEvent begin(QEvent::TouchBegin, touch_screen(), Qt::NoModifier,
                      {QEventPoint(0, QEventPoint::Pressed, QPointF(100, 100), QPointF(100, 100))});
    QCoreApplication::sendEvent(preview, &begin);
    EXPECT_FALSE(begin.isAccepted());
    EXPECT_EQ(preview->finger, -1);
    // Still the single grab of the mouse drag above.
    EXPECT_EQ(grabbed.count(), 1);
}

} // namespace
} // namespace velkora::test
