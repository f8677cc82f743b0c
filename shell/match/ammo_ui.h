#pragma once
// The screen side of counted paint: the "GESTION DES BILLES" switch of the match set-up screens
// (on when the next matches use counted paint; toggling it saves the preferences at once), the
// ammunition mode cycle of the match screen's ammo button, that button's caption and the
// ammunition plate of a deck card.
#include <QColor>
#include <QRectF>
#include <QString>

class QCheckBox;
class QPainter;
class QWidget;

namespace velkora {

class Main;
class PlayerCard;
class Simulation;
struct SimPlayer;

class AmmoUi {
public:
    static QCheckBox* option(Main& game, QWidget* parent, const QRectF& rect);
    // The next mode (max, eco, pause, max...) for the selected player, sent as an "ammo_" order.
    static void cycle(Main& game);
    // The ammo button's caption for `p`; empty with counted paint off.
    static QString caption(const Simulation& sim, const SimPlayer& p);
    // The balls-and-pods plate of a living player's deck card (counted paint on), drawn in the
    // card's logical pixels.
    static void card(const PlayerCard& card, QPainter& painter);
    // The plate's colour for `p` (orange when low, yellow on the last pod, white otherwise); an
    // invalid colour when no plate is drawn (counted paint off, player eliminated). `outline`
    // tells whether the card is outlined in it (last pod in use).
    static QColor plate_colour(const Simulation& sim, const SimPlayer& p, bool* outline = nullptr);
    static QString plate_text(const SimPlayer& p);
};

} // namespace velkora
