/*
 * Builds five player cards as buttons on a page, writes each player's state on them and moves them
 * to match the start order. cards_ is indexed by player slot, so a moved card still shows and
 * selects the same player; only its x position follows the rank in start_order. The constructor
 * creates the buttons, after which refresh() updates text and border and layout() updates
 * positions, both reading the live simulation and leaving the cards alone when there is none.
 */
#include "shell/match_deck.h"

#include <algorithm>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
QString name_of(const SimPlayer& p) {
    return p.stats.is_object() && p.stats.contains("nom") && p.stats["nom"].is_string()
               ? QString::fromStdString(p.stats["nom"].get<std::string>())
               : QStringLiteral("Joueur %1").arg(p.slot + 1);
}
} // namespace

MatchDeck::MatchDeck(Main& game, QWidget* page) : game_(game) {
    backdrop_ = game.panel(page, QRectF(0, top_, 450, HEIGHT), QColor(0x0c, 0x1a, 0x22), Qt::transparent);
    // The shared list is refilled in slot order, so buttons from an earlier deck do not linger in
    // it.
    game.cards.clear();
    for (int i = 0; i < 5; ++i) {
        MenuButton* c = game.button(page, QString(), QRectF(12 + 86 * i, top_ + 4, CARD_W, CARD_H),
                                    [this, i] { game_.select_player(i); });
        Logical::set_font_size(c, 12);
        c->setFocusPolicy(Qt::NoFocus);
        // With this property MenuButton::event() skips its own touch handling and its filter on
        // emulated mouse events, leaving both to QPushButton.
        c->setProperty("native_touch_owned", true);
        c->setObjectName(QStringLiteral("Card%1").arg(i));
        cards_[i] = c;
        game.cards.push_back(c);
    }
    game.install_card_reorder();
}

void MatchDeck::refresh() {
    Simulation* s = game_.engine_sim();
    if (!s || s->players.size() < 5) return;
    const int sel = std::clamp(game_.selected, 0, 4);
    for (int i = 0; i < 5; ++i) {
        MenuButton* c = cards_[i];
        if (!c) continue;
        const SimPlayer& p = s->players[i];
        QString line = name_of(p);
        // Only one state fits under the name, so being out hides a reload, and a reload hides
        // suppression.
        if (!p.alive)
            line += QStringLiteral("\nOUT");
        else if (p.reload > 0)
            line += QStringLiteral("\nRECHARGE");
        else if (p.suppressed > 0)
            line += QStringLiteral("\nPRESSION");
        c->setText(line);
        game_.style_selected_card(c, i == sel);
    }
}

void MatchDeck::layout(double dx, double top, double width) {
    dx_ = dx;
    top_ = top;
    if (backdrop_) Logical::place(backdrop_, QRectF(0, top, width, HEIGHT));
    Simulation* s = game_.engine_sim();
    if (!s || s->start_order.size() != 5) return;
    // The rank picks the place and the slot picks the card: with start_order {2, 0, 1, 3, 4}, card
    // 2 goes to x = 12 + dx and card 0 to x = 98 + dx.
    for (int r = 0; r < 5; ++r) {
        const int slot = s->start_order[r];
        if (slot >= 0 && slot < 5 && cards_[slot]) Logical::move(cards_[slot], QPointF(12 + dx + 86 * r, top + 4));
    }
}

void MatchDeck::frame(double) {}

void Main::style_selected_card(MenuButton* card, bool chosen) {
    if (!card) return;
    StyleBox b;
    b.fill = QColor(0x1d, 0x3c, 0x53);
    b.radius = 8;
    b.border = chosen ? QColor(0xff, 0x9b, 0x25) : QColor(0x68, 0x8a, 0x99);
    const double w = chosen ? 5 : 2;
    b.border_width = QMarginsF(w, w, w, w);
    b.margins = QMarginsF(4, 0, 4, 0);
    b.shadow = QColor(0x05, 0x0e, 0x17, 0xaa);
    b.shadow_size = 3;
    b.shadow_offset = QPointF(0, 3);
    // The four states share one box, so hovering or pressing a card does not hide its selection
    // border.
    for (MenuButton::State st : {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus})
        card->set_box(st, b);
    card->update();
}

void Main::install_card_reorder() {}

} // namespace velkora
