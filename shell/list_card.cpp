#include "shell/list_card.h"

#include <algorithm>

#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/scroll_list.h"

namespace velkora::ListCard {

namespace {
void paint(KitPanel* p, const QColor& fill, const QColor& border, double width, double radius) {
    StyleBox b = p->box();
    b.fill = fill;
    b.border = border;
    b.border_width = QMarginsF(width, width, width, width);
    b.radius = radius;
    p->set_box(b);
}
} // namespace

KitPanel* card(Main& game, QWidget* parent, const QColor& fill, const QColor& border) {
    KitPanel* p = game.panel(parent, QRectF(0, 0, ScrollList::WIDTH, 10), fill, border);
    paint(p, fill, border, 2, 18);
    return p;
}

KitPanel* bar(Main& game, QWidget* parent, double y, double share) {
    KitPanel* track = game.panel(parent, QRectF(14, y, 362, 5), QColor(0xe1, 0xec, 0xf2), Qt::transparent);
    paint(track, QColor(0xe1, 0xec, 0xf2), Qt::transparent, 0, 2.5);
    const double w = std::max(2.0, 362.0 * std::clamp(share, 0.0, 1.0));
    KitPanel* fill = game.panel(track, QRectF(0, 0, w, 5), QColor(0xef, 0x8b, 0x46), Qt::transparent);
    paint(fill, QColor(0xef, 0x8b, 0x46), Qt::transparent, 0, 2.5);
    fill->setObjectName(QStringLiteral("ProgressFill"));
    return fill;
}

} // namespace velkora::ListCard
