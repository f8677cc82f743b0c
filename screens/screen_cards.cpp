/*
 * Gives the career screens one shared look and wording. The styling helpers work on widgets the
 * caller already has and lean on the kit's palette, while the text helpers turn ranks, league
 * indexes and the club's state into display strings. The label helpers return the label they
 * received, so calls can be nested around its creation.
 */
#include "screens/screen_cards.h"

#include <QLabel>

#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "shell/kit_label.h"
#include "shell/kit_panel.h"
#include "shell/list_card.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"

namespace velkora {

const QColor ScreenCards::DARK_ORANGE(0xc4, 0x5f, 0x12);
const QColor ScreenCards::DARK_SLATE(0x2f, 0x4f, 0x4f);
const QColor ScreenCards::CARD_BORDER(0xb1, 0xcb, 0xd8);
const QColor ScreenCards::GOLD_FACE(0xff, 0xf0, 0xd0);
const QColor ScreenCards::GOLD_EDGE(0xe6, 0xbc, 0x75);
const QColor ScreenCards::TEAL_EDGE(0x2a, 0x9d, 0x8f);

KitPanel* ScreenCards::card(Main& game, QWidget* parent, const QRectF& rect, const QColor& fill,
                            const QColor& border, double border_width, double radius) {
    return ListCard::styled(game, parent, rect, fill, border, border_width, radius);
}

// The palette styling comes first because the loop then replaces its boxes for the normal, hover
// and pressed states. Only the pressed fill differs: darker(106) divides the brightness by 1.06,
// so white drops from 255 to about 240.
void ScreenCards::flat_button(MenuButton* b, const QColor& fill, const QColor& border, double border_width) {
    MenuPalette::apply_button(b, fill);
    for (auto s : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed}) {
        StyleBox box = MenuPalette::smooth_style(s == MenuButton::Pressed ? fill.darker(106) : fill, border);
        box.border_width = QMarginsF(border_width, border_width, border_width, border_width);
        b->set_box(s, box);
    }
    b->set_shine(false);
}

// A null button is accepted and ignored. Enabling touches only the enabled flag; disabling also
// builds the grey look.
void ScreenCards::available(MenuButton* b, bool on) {
    if (!b) return;
    b->setEnabled(on);
    if (on) return;
    // Starts from the normal box to keep its other properties, such as its corners, so any custom
    // style must be applied before this call.
    StyleBox box = b->box(MenuButton::Normal);
    box.fill = QColor(0xdc, 0xe8, 0xee);
    box.border = QColor(0xbd, 0xd0, 0xda);
    box.border_width = QMarginsF(1, 1, 1, 1);
    box.shadow = Qt::transparent;
    box.shadow_size = 0;
    b->set_box(MenuButton::Disabled, box);
    b->set_font_color(MenuButton::Disabled, QColor(0x51, 0x6b, 0x79));
    b->set_shine(false);
}

QLabel* ScreenCards::inked(QLabel* l, const QColor& ink) {
    KitLabel::set_label_ink(l, ink);
    return l;
}

QLabel* ScreenCards::centred(QLabel* l) {
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

// Only rank 1 is special: 1 gives "re", while 2, 3 and 11 give "e".
QString ScreenCards::suffix(long long rank, bool upper) {
    if (rank == 1) return upper ? QStringLiteral("RE") : QStringLiteral("re");
    return upper ? QStringLiteral("E") : QStringLiteral("e");
}

QString ScreenCards::league_label(long long index) {
    return QString::fromStdString(Progression::league_name(index));
}

QString ScreenCards::club_name(const Main& game) {
    return QString::fromStdString(jr::text(jr::at(game.ravu.state, "name"), "MON RAVU"));
}

} // namespace velkora
