/*
 * Keeps five player cards, indexed by slot, and places them by the simulation's start order. The
 * constructor creates them in slot order and shares them through the main object's `cards`;
 * layout() then moves each to its seat, and refresh() marks the selected one. The card reorderer
 * works on the same page, and while it drags a card, layout() leaves the cards alone.
 */
#include "shell/match/match_deck.h"

#include <algorithm>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/match/card_reorder.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

MatchDeck::MatchDeck(Main& game, QWidget* page) : game_(game) {
    backdrop_ = game.panel(page, QRectF(0, top_, 450, HEIGHT), QColor(0x0c, 0x1a, 0x22), Qt::transparent);
    game.cards.clear();
    for (int i = 0; i < 5; ++i) {
        auto* c = new PlayerCard(game, i, page);
        // A step of 86 leaves 4 between cards 82 wide; the last one spans 356 to 438, inside the
        // 450 wide backdrop.
        Logical::place(c, QRectF(12 + 86 * i, top_ + 4, CARD_W, CARD_H));
        game.style_selected_card(c, i == game.selected);
        c->show();
        cards_[i] = c;
        game.cards.push_back(c);
    }
    // Must follow the loop: the reorderer takes its parent from the first entry of `cards`.
    game.install_card_reorder();
}

void MatchDeck::refresh() {
    Simulation* s = game_.engine_sim();
    if (!s || s->players.size() < 5) return;
    const int sel = std::clamp(game_.selected, 0, 4);
    for (int i = 0; i < 5; ++i) {
        PlayerCard* c = cards_[i];
        // The page owns the cards, and a QPointer turns null when its widget is destroyed.
        if (!c) continue;
        c->set_chosen(i == sel);
        game_.style_selected_card(c, i == sel);
    }
}

void MatchDeck::layout(double dx, double top, double width) {
    dx_ = dx;
    top_ = top;
    if (backdrop_) Logical::place(backdrop_, QRectF(0, top, width, HEIGHT));
    Simulation* s = game_.engine_sim();
    if (!s || s->start_order.size() != 5) return;
    if (game_.card_reorder && game_.card_reorder->dragging()) return;
    for (int r = 0; r < 5; ++r) {
        const int slot = s->start_order[r];
        // r is the seat and start_order[r] the slot in it. With order [2,0,1,4,3] and dx 0, slot
        // 2's card goes to x 12 and slot 0's to x 98.
        if (slot >= 0 && slot < 5 && cards_[slot])
            Logical::move(cards_[slot], QPointF(12 + dx + 86 * r, top + 4));
    }
}

void MatchDeck::frame(double dt) {
    for (PlayerCard* c : cards_)
        if (c) c->frame(dt);
    if (game_.card_reorder) game_.card_reorder->frame(dt);
}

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
    for (MenuButton::State st :
         {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus})
        card->set_box(st, b);
    card->update();
}

void Main::install_card_reorder() {
    QWidget* parent = !cards.empty() && cards.front() ? cards.front()->parentWidget() : scene_ui.data();
    if (!parent) return;
    // A reorderer already on this page is kept, so repeated calls are harmless. One on another
    // page is cancelled first, because deleteLater() leaves it alive until the event loop runs.
    if (card_reorder && card_reorder->parentWidget() == parent) return;
    if (card_reorder) {
        card_reorder->cancel();
        card_reorder->deleteLater();
    }
    card_reorder = new CardReorder(*this, parent);
}

} // namespace velkora
