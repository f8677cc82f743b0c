#pragma once
// The deck of the match screen: five player cards along the bottom edge, one per slot of the
// user's side, laid out in start-seat order.
#include <QPointer>
#include <array>

#include "shell/match/player_card.h"

class QWidget;

namespace velkora {

class Main;

class MatchDeck {
public:
    static constexpr double CARD_W = 82, CARD_H = 116, HEIGHT = 124;

    // Builds the backdrop and the five cards on `page`; fills the main object's `cards`.
    MatchDeck(Main& game, QWidget* page);
    // Every card takes its player and chosen flag from the simulation and redraws.
    void refresh();
    // Backdrop across `width` at `top`; cards by start order in the column shifted by `dx` (the
    // cards stay where they are while the card reorderer drags one).
    void layout(double dx, double top, double width);
    // Per-frame work of the cards (reload holds, redraws) and of the card reorderer (glide).
    void frame(double dt);
    PlayerCard* card(int slot) const { return slot >= 0 && slot < 5 ? cards_[slot].data() : nullptr; }

private:
    Main& game_;
    QPointer<QWidget> backdrop_;
    std::array<QPointer<PlayerCard>, 5> cards_;
    double dx_ = 0, top_ = 776;
};

} // namespace velkora
