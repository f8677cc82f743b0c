/*
 * Stacks cards from top to bottom and grows the list, and the scroller's content with it, on each
 * add. create makes the list with no height, so its size comes from the items added.
 */
#include "shell/scroll_list.h"

#include "platform/qt/logical.h"
#include "shell/main.h"
#include "shell/touch_scroller.h"

namespace velkora {

ScrollList::ScrollList(TouchScroller* scroller, QWidget* parent) : QWidget(parent), scroller_(scroller) {
    setObjectName(QStringLiteral("ScrollList"));
}

ScrollList* ScrollList::create(Main& game, QWidget* panel, double y, double height) {
    TouchScroller* s = game.touch_scroller(panel, QRectF(12, y, SCROLLER_W, height));
    auto* list = new ScrollList(s, s->content());
    // Centred in the scroller, so the cards line up with the panel's 18 px margin.
    Logical::place(list, QRectF((SCROLLER_W - WIDTH) / 2, 0, WIDTH, 0));
    list->show();
    return list;
}

void ScrollList::add(QWidget* item, double height) {
    if (!item) return;
    if (item->parentWidget() != this) item->setParent(this);
    // Heights 100 and 50 put the second card at 112 and the bottom at 162; the first has no gap
    // above it.
    const double y = count_ == 0 ? 0 : bottom_ + GAP;
    Logical::place(item, QRectF(0, y, WIDTH, height));
    item->show();
    bottom_ = y + height;
    ++count_;
    Logical::resize(this, QSizeF(WIDTH, bottom_));
    if (scroller_) {
        const QSizeF view = Logical::rect(scroller_).size();
        // A short list still fills the height of the view.
        scroller_->set_content_size(QSizeF(view.width(), std::max(view.height(), bottom_)));
    }
}

} // namespace velkora
