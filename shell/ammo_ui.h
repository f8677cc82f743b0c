#pragma once
// The screen side of counted paint: the "GESTION DES BILLES" switch of the match set-up screens
// (on when the next matches use counted paint; toggling it saves the preferences at once), the
// ammunition mode cycle of the match screen's ammo button and that button's caption.
#include <QRectF>
#include <QString>

class QCheckBox;
class QWidget;

namespace velkora {

class Main;
class Simulation;
struct SimPlayer;

class AmmoUi {
public:
    static QCheckBox* option(Main& game, QWidget* parent, const QRectF& rect);
    // The next mode (max, eco, pause, max...) for the selected player, sent as an "ammo_" order.
    static void cycle(Main& game);
    // The ammo button's caption for `p`; empty with counted paint off.
    static QString caption(const Simulation& sim, const SimPlayer& p);
};

} // namespace velkora
