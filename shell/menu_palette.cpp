#include "shell/menu_palette.h"

#include "platform/qt/style_box.h"
#include "shell/kit_palette.h"
#include "shell/menu_button.h"

namespace velkora {

const QColor MenuPalette::INK = QColor(0x18, 0x35, 0x4b);
const QColor MenuPalette::PAPER = QColor(0xf4, 0xfb, 0xff);
const QColor MenuPalette::PRIMARY = QColor(0xff, 0xd0, 0x47);

StyleBox MenuPalette::style(const QColor& fill) {
    StyleBox b;
    b.fill = fill;
    b.border = KitPalette::darkened(fill, 0.4);
    b.border_width = QMarginsF(2, 2, 2, 6);
    b.radius = 16;
    b.margins = QMarginsF(16, 0, 16, 0);
    b.shadow = QColor(0x13, 0x2f, 0x49, 0x40);
    b.shadow_size = 2;
    b.shadow_offset = QPointF(0, 3);
    return b;
}

void MenuPalette::apply_button(MenuButton* button, const QColor& fill, const QColor& ink) {
    if (!button) return;
    button->set_box(MenuButton::Normal, style(fill));
    button->set_box(MenuButton::Hover, style(KitPalette::lightened(fill, 0.06)));
    button->set_box(MenuButton::Pressed, style(KitPalette::darkened(fill, 0.07)));
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed})
        button->set_font_color(s, ink);
    button->set_shine(true);
}

} // namespace velkora
