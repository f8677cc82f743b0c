/*
 * Makes panels for list cards and progress bars. card() and bar() both go through styled(), which
 * creates the panel and then sets its border width and corner radius.
 */
#include "shell/list_card.h"

#include <algorithm>

#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/scroll_list.h"

namespace velkora::ListCard {

namespace {
void paint(KitPanel* p, const QColor& fill, const QColor& border, double width, double radius) {
    // Starts from the panel's current box, so style fields not set here are kept.
    StyleBox b = p->box();
    b.fill = fill;
    b.border = border;
    b.border_width = QMarginsF(width, width, width, width);
    b.radius = radius;
    p->set_box(b);
}
} // namespace

KitPanel* styled(Main& game, QWidget* parent, const QRectF& rect, const QColor& fill, const QColor& border,
                 double border_width, double radius) {
    KitPanel* p = game.panel(parent, rect, fill, border);
    paint(p, fill, border, border_width, radius);
    return p;
}

KitPanel* card(Main& game, QWidget* parent, const QColor& fill, const QColor& border) {
    return styled(game, parent, QRectF(0, 0, ScrollList::WIDTH, 10), fill, border, 2, 18);
}

KitPanel* bar(Main& game, QWidget* parent, double y, double share) {
    KitPanel* track =
        styled(game, parent, QRectF(14, y, 362, 5), QColor(0xe1, 0xec, 0xf2), Qt::transparent, 0, 2.5);
    // The share is held to 0..1 and the fill to at least 2 units: 0.5 gives 181, and 0 still shows
    // a sliver.
    const double w = std::max(2.0, 362.0 * std::clamp(share, 0.0, 1.0));
    // The fill's parent is the track, so its rectangle starts at (0, 0).
    KitPanel* fill =
        styled(game, track, QRectF(0, 0, w, 5), QColor(0xef, 0x8b, 0x46), Qt::transparent, 0, 2.5);
    fill->setObjectName(QStringLiteral("ProgressFill"));
    return fill;
}

} // namespace velkora::ListCard
