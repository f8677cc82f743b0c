#pragma once
// A vertical list of cards in a touch scroller: the phone screens' long lists. The scroller is
// 402 wide at (12, y) of its panel; the list inside is 390 wide with 12 px between items.
#include <QPointer>
#include <QWidget>

#include "shell/touch_scroller.h"

namespace velkora {

class Main;

class ScrollList : public QWidget {
    Q_OBJECT
public:
    static constexpr double SCROLLER_W = 402;
    static constexpr double WIDTH = 390;
    static constexpr double GAP = 12;

    // Adds the scroller and its list to `panel`.
    static ScrollList* create(Main& game, QWidget* panel, double y, double height);

    // Places `item` (a child of this list) below the last one, `height` high and 390 wide.
    void add(QWidget* item, double height);
    double content_height() const { return bottom_; }
    TouchScroller* scroller() const { return scroller_; }

private:
    ScrollList(TouchScroller* scroller, QWidget* parent);
    QPointer<TouchScroller> scroller_;
    double bottom_ = 0;
    int count_ = 0;
};

} // namespace velkora
