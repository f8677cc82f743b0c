#pragma once
// The cards and progress bars of the club's phone lists.
#include <QColor>
#include <QRectF>

class QWidget;

namespace velkora {

class Main;
class KitPanel;

namespace ListCard {
// A kit panel at `rect` painted with a fill, a border of `border_width` and rounded corners.
KitPanel* styled(Main& game, QWidget* parent, const QRectF& rect, const QColor& fill, const QColor& border,
                 double border_width, double radius);
// A card 390 wide (the list sets its height), rounded, with a 2 px border.
KitPanel* card(Main& game, QWidget* parent, const QColor& fill, const QColor& border);
// A 5 px bar on a 362-wide track at (14, y), filled in proportion `share` (2 px at least).
KitPanel* bar(Main& game, QWidget* parent, double y, double share);
} // namespace ListCard

} // namespace velkora
