/*
 * Tracks one pointer from a press on a deck card to its release and turns the sideways drag into a
 * new seat order. The press takes a snapshot of the simulation, plan, point, order and card
 * positions, and later steps measure against that snapshot and give up once the game no longer
 * matches it. Motion moves the dragged card and rebuilds the preview order, while the per-frame
 * step glides the other cards towards their preview places. Each ending goes through reset, which
 * puts the cards back before a changed order is handed to the game.
 */
#include "shell/match/card_reorder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/main.h"

namespace velkora {

namespace {
// Gives the stored logical rectangle's corner when there is one, otherwise the pixel position
// divided by the scale. A factor that is not positive leaves the pixels as they are, which avoids
// a division by zero.
QPointF logical_pos(const QWidget* w) {
    if (Logical::has_rect(w)) return Logical::rect(w).topLeft();
    const double f = Logical::factor_of(w);
    return f > 0 ? QPointF(w->pos()) / f : QPointF(w->pos());
}
QSizeF logical_size(const QWidget* w) {
    if (Logical::has_rect(w)) return Logical::rect(w).size();
    const double f = Logical::factor_of(w);
    return f > 0 ? QSizeF(w->size()) / f : QSizeF(w->size());
}
} // namespace

CardReorder::CardReorder(Main& game, QWidget* parent) : QWidget(parent), game_(game) {
    setObjectName(QStringLiteral("CardReorder"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
    // Losing the window or the application drops the press.
    focus_link_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (tracking() && w != window()->windowHandle()) cancel();
    });
    state_link_ =
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s != Qt::ApplicationActive) cancel();
        });
}

// Connections bound to this object would otherwise last until the QObject base is destroyed, after
// these members are gone, and a focus change in between would call cancel on a half-destroyed
// widget.
CardReorder::~CardReorder() {
    disconnect(focus_link_);
    disconnect(state_link_);
}

// Null for a slot outside 0 to 4 or a deck that is not five cards, so callers test the result
// unless press has already checked it.
QWidget* CardReorder::card(int slot) const {
    if (slot < 0 || slot > 4 || game_.cards.size() != 5) return nullptr;
    return game_.cards[std::size_t(slot)].data();
}

bool CardReorder::ready() const {
    const Simulation* s = game_.engine_sim();
    if (!s || s->phase != "prep" || game_.modal || game_.cards.size() != 5) return false;
    for (const auto& c : game_.cards)
        if (!c) return false;
    return true;
}

// ready runs first and rules out a null simulation for the reads that follow. A new point, another
// plan or a changed start order each make the snapshot stale, since homes_ and order_ would then
// describe another deck.
bool CardReorder::same_context() const {
    const Simulation* s = game_.engine_sim();
    return ready() && s == context_sim_ && game_.strategy_index == context_plan_ &&
           s->point_number == context_point_ && s->start_order == order_;
}

QPointF CardReorder::local(const QPointF& global) const {
    const QWidget* par = parentWidget();
    if (!par) return global;
    const double f = Logical::factor_inside(par);
    const QPointF at = par->mapFromGlobal(global);
    // At a factor of 1.5, a point 300 pixels into the parent is 200 logical pixels in.
    return f > 0 ? at / f : at;
}

void CardReorder::press(int slot, int pointer, const QPointF& global) {
    // A second pointer is ignored while one is tracked, so the snapshot cannot be overwritten in
    // the middle of a drag.
    if (tracking() || !ready() || slot < 0 || slot > 4) return;
    const Simulation* s = game_.engine_sim();
    if (s->start_order.size() != 5 || std::size_t(slot) >= s->players.size() || !s->players[slot].alive)
        return;
    // Each seat must lead to a card, because the loop that fills homes_ below dereferences them
    // without a test.
    for (int r = 0; r < 5; ++r)
        if (!card(s->start_order[r])) return;
    pointer_ = pointer;
    source_ = slot;
    origin_ = at_ = local(global);
    dragging_ = false;
    context_sim_ = s;
    context_plan_ = game_.strategy_index;
    context_point_ = s->point_number;
    order_ = s->start_order;
    preview_ = order_;
    // homes_ is indexed by rank, not by slot: with order 2, 0, 1, 3, 4, homes_[0] is where card 2
    // stands.
    for (int r = 0; r < 5; ++r)
        homes_[r] = logical_pos(card(order_[r]));
    target_ = int(std::find(order_.begin(), order_.end(), slot) - order_.begin());
    QWidget* src = card(slot);
    card_size_ = logical_size(src);
    // The sibling just above the source, to put it back in its drawing order.
    above_ = nullptr;
    if (QWidget* par = src->parentWidget()) {
        const QObjectList& kids = par->children();
        const qsizetype at = kids.indexOf(src);
        // Qt draws later siblings above earlier ones, so the next widget after the source is the
        // one to go back under. The frame itself is skipped because it is raised during the drag.
        for (qsizetype i = at + 1; at >= 0 && i < kids.size() && !above_; ++i)
            if (kids[i]->isWidgetType() && kids[i] != this) above_ = static_cast<QWidget*>(kids[i]);
    }
}

void CardReorder::move(int pointer, const QPointF& global) {
    if (!tracking() || pointer != pointer_) return;
    if (!same_context()) {
        cancel();
        return;
    }
    at_ = local(global);
    // Only sideways distance starts a drag; a purely vertical movement never does. The card is
    // raised first and the frame after it, so the frame ends up on top.
    if (!dragging_ && std::abs(at_.x() - origin_.x()) >= SLOP) {
        dragging_ = true;
        if (QWidget* src = card(source_)) src->raise();
        show();
        raise();
    }
    if (dragging_) drag_to(at_);
}

void CardReorder::drag_to(const QPointF& at) {
    QWidget* src = card(source_);
    if (!src) return;
    const int rank = int(std::find(order_.begin(), order_.end(), source_) - order_.begin());
    double lo = homes_[0].x(), hi = homes_[0].x();
    for (const QPointF& h : homes_) {
        lo = std::min(lo, h.x());
        hi = std::max(hi, h.x());
    }
    // The card keeps the offset at which it was grabbed, stays on its own row and cannot pass the
    // first or last home.
    const double x = std::clamp(homes_[rank].x() + (at.x() - origin_.x()), lo, hi);
    Logical::move(src, QPointF(x, homes_[rank].y()));
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < 5; ++r) {
        const double d = std::abs(homes_[r].x() - x);
        // The strict comparison gives a tie to the lower rank. With homes at 0, 100, 200, 300 and
        // 400, a card at 160 targets rank 2.
        if (d < best) {
            best = d;
            target_ = r;
        }
    }
    preview_.clear();
    for (int slot : order_)
        if (slot != source_) preview_.push_back(slot);
    // The source is taken out before it is inserted at its target: from 0, 1, 2, 3, 4, moving card
    // 0 to rank 2 gives 1, 2, 0, 3, 4.
    preview_.insert(preview_.begin() + target_, source_);
    place_frame();
}

void CardReorder::frame(double dt) {
    if (!tracking()) return;
    if (!same_context()) {
        cancel();
        return;
    }
    if (!dragging_ || !std::isfinite(dt) || dt <= 0) return;
    // Each frame covers a share of the remaining distance: half of it at 1/60 s, all of it from
    // 1/30 s up. The cap keeps a slow frame from overshooting the home.
    const double k = std::min(1.0, GLIDE * dt);
    for (int r = 0; r < 5 && r < int(preview_.size()); ++r) {
        if (preview_[r] == source_) continue;
        QWidget* c = card(preview_[r]);
        if (!c) continue;
        const QPointF now = logical_pos(c);
        Logical::move(c, now + (homes_[r] - now) * k);
    }
}

// The strip is the union of the five home rectangles, widened by the margins. It uses the homes,
// not the current positions, so gliding cards do not change it.
bool CardReorder::within_strip(const QPointF& at) const {
    QRectF strip;
    for (const QPointF& h : homes_)
        strip = strip.isNull() ? QRectF(h, card_size_) : strip.united(QRectF(h, card_size_));
    return strip.adjusted(-STRIP_X, -STRIP_Y, STRIP_X, STRIP_Y).contains(at);
}

// The context is judged before anything moves, and the final position is applied so the preview
// matches the release point. The results are copied out because reset clears them, and the game is
// called last, when no press is tracked any more. An unchanged order is not sent.
void CardReorder::release(int pointer, const QPointF& global, bool cancelled) {
    if (!tracking() || pointer != pointer_) return;
    const bool same = same_context();
    at_ = local(global);
    if (same && dragging_) drag_to(at_);
    std::vector<int> taken;
    if (dragging_ && !cancelled && same && within_strip(at_)) taken = preview_;
    const int src = source_;
    const std::vector<int> before = order_;
    reset();
    if (!taken.empty() && taken != before) game_.apply_card_order(src, nlohmann::json(taken));
}

void CardReorder::cancel() {
    if (tracking()) reset();
}

// The cards and the drawing order are restored first, as both steps need order_, source_ and
// dragging_ before they are cleared.
void CardReorder::reset() {
    if (order_.size() == 5)
        for (int r = 0; r < 5; ++r)
            if (QWidget* c = card(order_[r])) Logical::move(c, homes_[r]);
    if (QWidget* src = card(source_); src && dragging_) {
        // The remembered sibling may have been deleted or moved to another parent; the source then
        // stays on top, as it does when nothing was above it.
        if (above_ && above_->parentWidget() == src->parentWidget())
            src->stackUnder(above_);
        else
            src->raise();
    }
    pointer_ = NONE;
    source_ = -1;
    target_ = 0;
    dragging_ = false;
    context_sim_ = nullptr;
    order_.clear();
    preview_.clear();
    above_ = nullptr;
    hide();
    if (parentWidget()) parentWidget()->update();
    if (game_.touch_ui) game_.touch_ui->reorder_cards();
}

void CardReorder::place_frame() {
    QWidget* src = card(source_);
    if (!src) return;
    const QPointF at = logical_pos(src);
    // The frame extends 4 logical pixels beyond the card on each side, hence 8 more in width and
    // height.
    Logical::place(this, QRectF(at.x() - 4, at.y() - 4, card_size_.width() + 8, card_size_.height() + 8));
    update();
}

void CardReorder::paintEvent(QPaintEvent*) {
    if (!dragging_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double f = Logical::factor_inside(this);
    p.scale(f, f);
    QColor fill = Main::GOLD;
    fill.setAlpha(34);
    p.setBrush(fill);
    p.setPen(QPen(Main::GOLD, 3));
    // Inset by 2 in that 4 pixel margin, the 3 pixel stroke runs from 0.5 to 3.5 and so touches
    // neither the widget's edge nor the card.
    p.drawRoundedRect(QRectF(2, 2, card_size_.width() + 4, card_size_.height() + 4), 12, 12);
}

} // namespace velkora
