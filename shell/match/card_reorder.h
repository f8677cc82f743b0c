#pragma once
// Drag of a deck card sideways in preparation to change the start seats. A press on a living
// player's card is tracked; past SLOP pixels sideways the card follows the pointer along the deck,
// the other cards glide aside, and a release over the deck commits the new seat order. The widget
// itself is the gold frame drawn around the dragged card.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <array>
#include <vector>

namespace velkora {

class Main;
class Simulation;

class CardReorder : public QWidget {
    Q_OBJECT
public:
    static constexpr double SLOP = 6;                   // logical pixels before a press drags
    static constexpr double STRIP_X = 48, STRIP_Y = 72; // the release strip around the deck
    static constexpr double GLIDE = 30;                 // glide rate of the other cards, per second
    static constexpr int NONE = -1, MOUSE = -2;

    // `parent` is the cards' parent.
    CardReorder(Main& game, QWidget* parent);
    ~CardReorder() override;

    // A press on card `slot` by `pointer` at a global point; ignored unless it may start.
    void press(int slot, int pointer, const QPointF& global);
    // The tracked pointer's motion and release (global points).
    void move(int pointer, const QPointF& global);
    void release(int pointer, const QPointF& global, bool cancelled = false);
    // Forgets the press and puts every card back.
    void cancel();
    // Per frame: context check and the other cards' glide.
    void frame(double dt);

    int pointer() const { return pointer_; }
    int source() const { return source_; }
    int target() const { return target_; }
    bool dragging() const { return dragging_; }
    bool tracking() const { return pointer_ != NONE; }
    const std::vector<int>& preview_order() const { return preview_; }
    // Ready for a press: simulation in prep, no modal, five cards.
    bool ready() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool same_context() const;
    QWidget* card(int slot) const;
    QPointF local(const QPointF& global) const; // in the cards' parent, logical pixels
    void drag_to(const QPointF& at);
    void place_frame();
    void reset();
    bool within_strip(const QPointF& at) const;

    Main& game_;
    int pointer_ = NONE;
    int source_ = -1;
    int target_ = 0;
    QPointF origin_, at_;
    bool dragging_ = false;
    const Simulation* context_sim_ = nullptr;
    int context_plan_ = 0, context_point_ = 0;
    std::vector<int> order_, preview_;
    std::array<QPointF, 5> homes_{};
    QSizeF card_size_;
    QPointer<QWidget> above_; // the sibling drawn just above the source before the drag
    QMetaObject::Connection focus_link_, state_link_;
};

} // namespace velkora
