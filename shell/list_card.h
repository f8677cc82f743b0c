#pragma once
// The cards and progress bars of the club's phone lists.
#include <QColor>

class QWidget;

namespace velkora {

class Main;
class KitPanel;

namespace ListCard {
// A card 390 wide (the list sets its height), rounded, with a 2 px border.
KitPanel* card(Main& game, QWidget* parent, const QColor& fill, const QColor& border);
// A 5 px bar on a 362-wide track at (14, y), filled in proportion `share` (2 px at least).
KitPanel* bar(Main& game, QWidget* parent, double y, double share);
} // namespace ListCard

} // namespace velkora
