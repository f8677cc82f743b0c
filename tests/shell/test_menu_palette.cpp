/*
 * Checks what the menu look computes and what it leaves behind on widgets. The first test reads
 * colours and style boxes straight from MenuPalette. The Palette fixture then builds a game object
 * with make() and applies those looks to its buttons, labels and a combo box, reading the result
 * back from the widgets. The last tests need no game: they render an icon or the backdrop into a
 * transparent image and judge it by the alpha of its pixels.
 */
#include <QComboBox>
#include <QImage>
#include <QLabel>

#include "platform/qt/logical.h"
#include "shell/input_gate.h"
#include "shell/kit_label.h"
#include "shell/kit_palette.h"
#include "shell/menu_button.h"
#include "shell/menu_icon.h"
#include "shell/menu_palette.h"
#include "shell/paint_backdrop.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

// The bounding box of the pixels an icon paints, empty when it paints none.
QRect painted(MenuIcon& icon) {
    // Starts fully transparent, so a non-zero alpha afterwards can only come from the icon's own
    // painting.
    QImage img(icon.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the image;
    // with it the box could span the whole widget.
    icon.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect box;
    // Each painted pixel joins as a 1x1 rectangle. A null QRect united with another gives the
    // other, so the first hit sets the box, and right() and bottom() name the last painted column
    // and row.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) box = box.united(QRect(x, y, 1, 1));
    return box;
}

TEST(MenuPaletteLook, RolesAndTheRaisedStyle) {
    using P = MenuPalette;
    EXPECT_EQ(P::colours("team").first, QColor(0x24, 0x77, 0xa5));
    EXPECT_EQ(P::colours("team").second, QColor(0xff, 0xfd, 0xf8));
    EXPECT_EQ(P::colours("shop").second, P::INK);
    EXPECT_EQ(P::colours("quit"), std::make_pair(P::PAPER, P::INK));
    EXPECT_EQ(P::colours("quit", true).first, QColor(0xff, 0xdc, 0x79));
    const StyleBox s = P::style(QColor(100, 200, 50));
    // The border is the fill with each channel at 60 %: 100, 200, 50 become 60, 120, 30.
    EXPECT_EQ(s.border, QColor(60, 120, 30));
    // QMarginsF runs left, top, right, bottom, so the 6 is a thicker lower edge, which gives the
    // raised look.
    EXPECT_EQ(s.border_width, QMarginsF(2, 2, 2, 6));
    EXPECT_EQ(s.radius, 16);
    EXPECT_EQ(s.shadow, QColor(0x13, 0x2f, 0x49, 0x40));
    EXPECT_EQ(s.shadow_offset, QPointF(0, 3));
    const StyleBox f = P::smooth_style(Qt::white, Qt::black);
    EXPECT_EQ(f.margins, QMarginsF(16, 8, 16, 8));
    EXPECT_EQ(f.radius, 18);
}

class Palette : public ShellTest {};

TEST_F(Palette, RaisedLookTintsLabelsOnceAndTheFlatLookHidesTheShine) {
    Main& g = make();
    MenuButton* b = g.button(g.scene_ui, "", QRectF(0, 0, 200, 120), {});
    QLabel* big = g.label(b, "MON ÉQUIPE", QRectF(10, 10, 180, 30), 20, Main::TEXT, true);
    QLabel* small = g.label(b, "Les cinq", QRectF(10, 50, 180, 20), 13);
    auto* icon = new MenuIcon(b);
    const QColor blue(0x24, 0x77, 0xa5), ink(0xff, 0xfd, 0xf8);
    MenuPalette::apply_button(b, blue, ink);
    MenuPalette::apply_button(b, blue, ink); // twice: still one shine line
    EXPECT_TRUE(b->shine());
    // Hover and pressed fills derive from the colour passed in, lighter by 0.06 and darker by
    // 0.07, while the ink stays the same when pressed.
    EXPECT_EQ(b->box(MenuButton::Hover).fill, KitPalette::lightened(blue, 0.06));
    EXPECT_EQ(b->box(MenuButton::Pressed).fill, KitPalette::darkened(blue, 0.07));
    EXPECT_EQ(b->font_color(MenuButton::Pressed), ink);
    auto* k_big = qobject_cast<KitLabel*>(big);
    auto* k_small = qobject_cast<KitLabel*>(small);
    ASSERT_TRUE(k_big && k_small);
    EXPECT_EQ(k_big->ink(), ink);
    EXPECT_EQ(k_small->ink(), ink);
    // A light ink outlines large labels in the fill darkened by half; small ones stay plain.
    EXPECT_EQ(k_big->outline_colour(), KitPalette::darkened(blue, 0.5));
    EXPECT_EQ(k_big->outline_width(), 2.0);
    EXPECT_EQ(k_small->outline_width(), 0.0);
    EXPECT_EQ(icon->ink(), ink);
    // A dark ink gets the faint blue outline.
    MenuPalette::apply_button(b, MenuPalette::PAPER, MenuPalette::INK);
    // The alpha 0x30 is 48 of 255, so this outline is about 19 % opaque, unlike the solid one
    // under a light ink.
    EXPECT_EQ(k_big->outline_colour(), QColor(0x15, 0x2f, 0x43, 0x30));
    MenuPalette::smooth_button(b);
    EXPECT_FALSE(b->shine());
    EXPECT_EQ(b->box(MenuButton::Disabled).fill, QColor(0xdc, 0xe8, 0xee));
    EXPECT_EQ(b->box(MenuButton::Focus).border, QColor(0xef, 0x8b, 0x46));
    // The last fill applied was PAPER, yet the flat look's border is a shade of blue: it does not
    // follow the latest fill.
    EXPECT_EQ(b->box(MenuButton::Normal).border, KitPalette::darkened(blue, 0.14));
    EXPECT_EQ(b->font_color(MenuButton::Disabled), QColor(0x51, 0x6b, 0x79));
}

TEST_F(Palette, KitButtonsTakeTheRaisedLookOnMenus) {
    Main& g = make();
    MenuButton* primary = g.button(g.scene_ui, "JOUER", QRectF(0, 0, 200, 60), {}, true);
    EXPECT_EQ(primary->box(MenuButton::Normal).fill, MenuPalette::PRIMARY);
    EXPECT_TRUE(primary->shine());
    g.sim = std::make_unique<FakeSim>(); // in a match without modal: the dark kit look
    MenuButton* dark = g.button(g.scene_ui, "TIR", QRectF(0, 0, 200, 60), {}, true);
    EXPECT_EQ(dark->box(MenuButton::Normal).fill, Main::TEAL);
    EXPECT_FALSE(dark->shine());
    g.sim.reset();
}

TEST_F(Palette, SelectorIsFingerSized) {
    Main& g = make();
    auto* box = new QComboBox(g.scene_ui);
    Logical::place(box, QRectF(10, 10, 300, 30));
    MenuPalette::selector(box);
    // The box was placed 30 high, so selector() itself raises it to 48.
    EXPECT_EQ(Logical::rect(box).height(), 48);
    EXPECT_EQ(Logical::font_size(box), 20);
    EXPECT_TRUE(box->styleSheet().contains("font-size: 22px"));
    // Outside any canvas there is no exclusive layer to block it.
    QComboBox loose;
    EXPECT_EQ(InputGate::top(&loose), nullptr);
    EXPECT_FALSE(InputGate::blocked(&loose));
}

TEST(MenuIcons, DrawnOnTheGridScaledToTheSmallerSide) {
    MenuIcon play(nullptr, "play", Qt::black);
    // The scale comes from the smaller side, 20 of a 40-unit grid. The 10 extra rows of height
    // stay empty, as the bottom limit of 17 shows.
    play.resize(20, 30); // half scale: the triangle spans (6, 3) to (17, 17)
    const QRect box = painted(play);
    ASSERT_FALSE(box.isEmpty());
    // The limits leave a pixel of slack for soft edges: 5 for a left edge at 6, and 2 for a top
    // edge at 3.
    EXPECT_GE(box.left(), 5);
    EXPECT_LE(box.right(), 17);
    EXPECT_GE(box.top(), 2);
    EXPECT_LE(box.bottom(), 17);
    for (const char* kind :
         {"settings", "quit", "team", "friends", "kit", "shop", "cup", "terrain", "coin"}) {
        MenuIcon icon(nullptr, kind, Qt::black);
        icon.resize(40, 40);
        EXPECT_FALSE(painted(icon).isEmpty()) << kind;
    }
    MenuIcon unknown(nullptr, "dragon", Qt::black);
    unknown.resize(40, 40);
    // An unknown kind is not an error: the widget exists and paints nothing.
    EXPECT_TRUE(painted(unknown).isEmpty());
    // Mouse events pass through the icon to the widget beneath, so an icon laid on a button does
    // not swallow its clicks.
    EXPECT_TRUE(unknown.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(MenuBackdrop, PaleSplashesOnly) {
    PaintBackdrop backdrop;
    backdrop.resize(450, 900);
    QImage img(450, 900, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    backdrop.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // Inside the upper disc, inside the first star, and on the bare paper.
    EXPECT_NEAR(qAlpha(img.pixel(430, 100)), 31, 2);
    // An alpha of 31 is about 12 % of 255; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(qAlpha(img.pixel(31, 180)), 31, 2);
    EXPECT_EQ(qAlpha(img.pixel(225, 450)), 0);
    EXPECT_EQ(qRed(img.pixel(430, 100)), qAlpha(img.pixel(430, 100))); // white, premultiplied
}

} // namespace
} // namespace velkora::test
