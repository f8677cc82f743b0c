/*
 * Turns a fill and an ink into style boxes, label colours and style sheets, and writes them onto
 * widgets created elsewhere. There are two button looks, raised (apply_button) and flat
 * (smooth_button), and both store a box and a font colour per state. The home dress gives all its
 * role buttons the raised look first and then overrides a few by name, so its steps depend on
 * their order. It finds labels and pictures by searching the widget tree at the moment of the
 * call, so the page has to be built by then.
 */
#include "shell/menu_palette.h"

#include <QComboBox>
#include <QLabel>

#include "platform/qt/logical.h"
#include "platform/qt/style_box.h"
#include "shell/kit_label.h"
#include "shell/kit_palette.h"
#include "shell/menu_button.h"
#include "shell/menu_icon.h"
#include "shell/paint_backdrop.h"
#include "shell/picture_view.h"

namespace velkora {

const QColor MenuPalette::INK = QColor(0x18, 0x35, 0x4b);
const QColor MenuPalette::PAPER = QColor(0xf4, 0xfb, 0xff);
const QColor MenuPalette::PRIMARY = QColor(0xff, 0xd0, 0x47);
const std::map<std::string, QColor> MenuPalette::ROLES = {
    {"play", QColor(0xff, 0xd0, 0x47)},    {"team", QColor(0x24, 0x77, 0xa5)},
    {"recruit", QColor(0x16, 0x84, 0x5b)}, {"shop", QColor(0xef, 0x8b, 0x46)},
    {"friends", QColor(0xb2, 0x46, 0x78)}, {"rewards", QColor(0xff, 0xdc, 0x79)},
};

StyleBox MenuPalette::style(const QColor& fill) {
    StyleBox b;
    b.fill = fill;
    b.border = KitPalette::darkened(fill, 0.4);
    b.border_width = QMarginsF(2, 2, 2, 6);
    b.radius = 16;
    b.margins = QMarginsF(16, 0, 16, 0);
    // The last value is the alpha: 0x40 is 64 of 255, about a quarter opaque.
    b.shadow = QColor(0x13, 0x2f, 0x49, 0x40);
    b.shadow_size = 2;
    b.shadow_offset = QPointF(0, 3);
    return b;
}

std::pair<QColor, QColor> MenuPalette::colours(const std::string& role, bool active) {
    const auto it = ROLES.find(role);
    // A role listed in ROLES ignores `active`: "play" is ffd047 either way, while "profile" is not
    // listed and changes between the two fallback fills.
    const QColor fill = it != ROLES.end() ? it->second : (active ? QColor(0xff, 0xdc, 0x79) : PAPER);
    // These three have the darker fills and need light ink. Every other role, unknown ones
    // included, gets INK, so a new dark role has to be added here as well as in ROLES.
    const bool light_ink = role == "team" || role == "recruit" || role == "friends";
    return {fill, light_ink ? QColor(0xff, 0xfd, 0xf8) : INK};
}

void MenuPalette::tint_children(QWidget* node, const QColor& fill, const QColor& ink) {
    if (!node) return;
    // The search is recursive, so labels nested in inner containers change too, not just direct
    // children.
    for (QLabel* l : node->findChildren<QLabel*>()) {
        KitLabel::set_label_ink(l, ink);
        // The outline exists on KitLabel only, hence the cast; a plain QLabel just takes the ink.
        // Size 20 already counts as large.
        if (auto* k = qobject_cast<KitLabel*>(l); k && Logical::font_size(l) >= 20) {
            // The red channel alone stands in for brightness. INK has red 0x18, about 0.09, and
            // gets a faint dark edge; white has red 1.0 and gets an edge made from the darkened
            // fill. An ink with little red counts as dark however bright its other channels are.
            const QColor edge =
                ink.redF() < 0.5 ? QColor(0x15, 0x2f, 0x43, 0x30) : KitPalette::darkened(fill, 0.5);
            k->set_outline(edge, 2);
        }
    }
    for (MenuIcon* icon : node->findChildren<MenuIcon*>())
        icon->set_ink(ink);
}

void MenuPalette::apply_button(MenuButton* button, const QColor& fill, const QColor& ink) {
    if (!button) return;
    // Only these three states are written. Focus and Disabled keep what an earlier call gave them,
    // so a button that can be disabled needs disabled_look() as well.
    button->set_box(MenuButton::Normal, style(fill));
    button->set_box(MenuButton::Hover, style(KitPalette::lightened(fill, 0.06)));
    button->set_box(MenuButton::Pressed, style(KitPalette::darkened(fill, 0.07)));
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed})
        button->set_font_color(s, ink);
    tint_children(button, fill, ink);
    button->set_shine(true); // one line per button, however often the look is applied
}

StyleBox MenuPalette::smooth_style(const QColor& fill, const QColor& border) {
    StyleBox b;
    b.fill = fill;
    b.border = border;
    b.border_width = QMarginsF(1, 1, 1, 1);
    b.radius = 18;
    b.margins = QMarginsF(16, 8, 16, 8);
    return b;
}

void MenuPalette::smooth_button(MenuButton* button, const QColor& fill, const QColor& ink) {
    if (!button) return;
    // The button may have had the raised look before, and apply_button() turns the shine on.
    button->set_shine(false);
    const QColor hover = KitPalette::lightened(fill, 0.08);
    const QColor pressed = KitPalette::darkened(fill, 0.1);
    // Each border is darkened from the fill of its own state, so the edge follows the fill on
    // hover and press.
    button->set_box(MenuButton::Normal, smooth_style(fill, KitPalette::darkened(fill, 0.14)));
    button->set_box(MenuButton::Hover, smooth_style(hover, KitPalette::darkened(hover, 0.14)));
    button->set_box(MenuButton::Pressed, smooth_style(pressed, KitPalette::darkened(pressed, 0.14)));
    // Focus keeps the normal fill and differs only in its orange border.
    button->set_box(MenuButton::Focus, smooth_style(fill, QColor(0xef, 0x8b, 0x46)));
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus})
        button->set_font_color(s, ink);
    disabled_look(button);
}

void MenuPalette::disabled_look(MenuButton* button) {
    if (!button) return;
    button->set_box(MenuButton::Disabled, smooth_style(QColor(0xdc, 0xe8, 0xee), QColor(0xbd, 0xd0, 0xda)));
    button->set_font_color(MenuButton::Disabled, KitLabel::DISABLED_INK);
}

void MenuPalette::selector(QComboBox* box) {
    if (!box) return;
    // HexRgb writes #rrggbb and drops any alpha, so the colours of the sheet are opaque.
    auto hex = [](const QColor& c) { return c.name(QColor::HexRgb); };
    const QColor white(Qt::white);
    const QColor hover = KitPalette::lightened(white, 0.08), pressed = KitPalette::darkened(white, 0.1);
    // Lengths in braces, such as {18}px, are not Qt style sheet syntax: the text has to go through
    // Logical::set_style and not straight to setStyleSheet. The single arg() call fills %1 to %8
    // in argument order, and %2 is used several times, so a new colour belongs at the end of the
    // list.
    const QString sheet =
        QStringLiteral("QComboBox { background: %1; color: %2; border: {1}px solid %3; border-radius: {18}px;"
                       " padding: {8}px {16}px {8}px {16}px; min-height: {32}px; }"
                       "QComboBox:hover { background: %4; border-color: %5; }"
                       "QComboBox:on { background: %6; border-color: %7; }"
                       "QComboBox:focus { border-color: #ef8b46; }"
                       "QComboBox:disabled { background: #dce8ee; border-color: #bdd0da; color: #516b79; }"
                       "QComboBox::drop-down { border: none; width: {32}px; padding-right: {16}px; }"
                       "QComboBox QAbstractItemView { background: %8; color: %2; border: {1}px solid #b1cbd8;"
                       " border-radius: {18}px; font-size: {22}px; outline: none;"
                       " selection-background-color: #d6edf7; selection-color: %2; padding: {8}px; }"
                       "QComboBox QAbstractItemView::item { min-height: {28}px; padding-top: {10}px;"
                       " padding-bottom: {10}px; }"
                       "QComboBox QAbstractItemView::item:hover { background: #d6edf7; color: %2; }")
            .arg(hex(white), hex(INK), hex(KitPalette::darkened(white, 0.14)), hex(hover),
                 hex(KitPalette::darkened(hover, 0.14)), hex(pressed),
                 hex(KitPalette::darkened(pressed, 0.14)), hex(PAPER));
    Logical::set_style(box, sheet);
    Logical::set_font_size(box, 20);
    QRectF r = Logical::rect(box);
    // Raises the box to a height that suits a finger and never shrinks it: 40 becomes 48, 60
    // stays. The top edge keeps its place and the bottom moves down.
    if (r.height() < 48) {
        r.setHeight(48);
        Logical::place(box, r);
    }
}

void MenuPalette::home(QWidget* page, const std::map<std::string, MenuButton*>& role_buttons,
                       QWidget* content) {
    if (!page) return;
    // 1. The splashes just above the gradient backdrop.
    const auto children = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list of children was taken before this widget existed, so children[1] is still the first
    // widget above the backdrop, and stacking under it puts the splashes between the two. With the
    // backdrop alone, the new child is on top of it anyway. Every call adds another layer, owned
    // by the page.
    auto* splashes = new PaintBackdrop(page);
    if (children.size() > 1) splashes->stackUnder(children[1]);
    // A child added to a page that is already visible stays hidden until it is shown.
    splashes->show();
    // 2. Role colours; the large tile titles grow.
    for (const auto& [role, button] : role_buttons) {
        if (!button) continue;
        const auto [fill, ink] = colours(role);
        apply_button(button, fill, ink);
        if (role == "team" || role == "recruit" || role == "shop" || role == "friends") {
            for (QLabel* l : button->findChildren<QLabel*>()) {
                // Titles of 20 or more become 23 and smaller captions keep their size. Running
                // this again changes nothing, as 23 is set and not added.
                if (Logical::font_size(l) >= 20) Logical::set_font_size(l, 23);
            }
        }
    }
    // 3. The content's own labels, and its pictures shown untinted at 94 %.
    if (content) {
        for (QLabel* l : content->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // The label is recognised by its displayed text, so changing that string elsewhere
            // also moves it to the other colour.
            KitLabel::set_label_ink(l, l->text() == QStringLiteral("DAV UZUZ") ? QColor(0x21, 0x76, 0x9e)
                                                                               : QColor(0x16, 0x3b, 0x55));
        }
        for (QWidget* panel : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Looks exactly two levels down, content to panel to picture; a picture nested deeper
            // keeps its alpha.
            for (PictureView* picture : panel->findChildren<PictureView*>(Qt::FindDirectChildrenOnly)) {
                if (picture->imported()) picture->set_alpha(0.94);
            }
        }
    }
    // 4.
    auto find = [&](const char* role) -> MenuButton* {
        // A role that is absent and a role mapped to null both come out as null, so one test at
        // each use covers both.
        const auto it = role_buttons.find(role);
        return it != role_buttons.end() ? it->second : nullptr;
    };
    if (MenuButton* play = find("play")) Logical::set_font_size(play, 31);
    // Has to follow the loop, which has already given this button the raised look; the flat one
    // replaces its boxes and font colours and removes the shine.
    if (MenuButton* profile = find("profile")) smooth_button(profile, Qt::white, INK);
    if (MenuButton* challenges = find("challenges"))
        smooth_button(challenges, QColor(0x24, 0x77, 0xa5), Qt::white);
}

} // namespace velkora
