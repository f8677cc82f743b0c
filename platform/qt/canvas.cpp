/*
 * Keeps a scaled logical frame, and the layers stacked over it, fitted to the window. Each resize
 * goes through relayout(), which computes the scale first, then sets the geometry of the frame,
 * layers and tracked widgets and lets Logical re-apply their contents. Logical reads the scale
 * back from the canvas, so that order matters. Layers and tracked widgets are held by QPointer,
 * and dead entries are pruned before the lists are walked for layout or stacking.
 */
#include "platform/qt/canvas.h"

#include <QChildEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/qt/logical.h"

namespace velkora {

namespace {
constexpr const char* LAYER_INDEX = "vk_layer";
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RootCanvas"));
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("LogicalFrame"));
    resize(static_cast<int>(FRAME_W), static_cast<int>(FRAME_H));
    // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
    // done here.
    relayout();
}

void Canvas::set_full_bleed(bool on) {
    if (full_bleed_ == on) return;
    full_bleed_ = on;
    relayout();
}

QSizeF Canvas::logical_size() const {
    if (!full_bleed_) return {FRAME_W, FRAME_H};
    // In a 600 x 900 window the scale is min(1.33, 1) = 1, so the logical size is 600 x 900.
    return {width() / scale_, height() / scale_};
}

QPointF Canvas::to_logical(const QPointF& p) const {
    // In a 1000 x 900 letterboxed window the scale is 1 and the frame starts at x = 275, so canvas
    // point (375, 100) becomes (100, 100).
    return (p - QPointF(frame_->geometry().topLeft())) / scale_;
}

QPointF Canvas::from_logical(const QPointF& p) const {
    return p * scale_ + QPointF(frame_->geometry().topLeft());
}

void Canvas::add_layer(QWidget* layer, int index, const QString& group) {
    if (!layer) return;
    layer->setParent(this);
    layer->setProperty(LAYER_INDEX, index);
    layer->setGeometry(rect());
    layers_.push_back({layer, index, group, ++layer_counter_});
    Logical::apply_tree(layer);
    restack();
    // setParent() hides a widget, so it has to be shown again, here after it is laid out and
    // stacked.
    layer->show();
}

int Canvas::layer_index(const QWidget* layer) {
    const QVariant v = layer ? layer->property(LAYER_INDEX) : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

void Canvas::free_layer(QWidget* layer) {
    if (!layer) return;
    // The entry goes at once, so top_layer() stops returning this layer although deleteLater()
    // frees it later, from the event loop. That delay lets a layer ask for its own removal from
    // one of its handlers.
    layers_.erase(
        std::remove_if(layers_.begin(), layers_.end(), [layer](const Layer& l) { return l.widget == layer; }),
        layers_.end());
    layer->hide();
    layer->deleteLater();
}

std::vector<QWidget*> Canvas::layers(const QString& group) const {
    std::vector<QWidget*> out;
    for (const Layer& l : layers_) {
        if (l.widget && l.group == group) out.push_back(l.widget);
    }
    return out;
}

QWidget* Canvas::top_layer(const QString& group) const {
    const Layer* best = nullptr;
    for (const Layer& l : layers_) {
        if (!l.widget || l.group != group) continue;
        if (!best || l.index > best->index || (l.index == best->index && l.order > best->order)) best = &l;
    }
    return best ? best->widget.data() : nullptr;
}

void Canvas::track_frame(QWidget* w) {
    if (!w) return;
    tracked_.emplace_back(w);
    // The frame's rectangle is in canvas coordinates; it fits a child of a layer too, because
    // layers start at the canvas origin.
    w->setGeometry(frame_->geometry());
    Logical::apply_tree(w);
}

void Canvas::set_backdrop(const QColor& c) {
    backdrop_ = c;
    update();
}

void Canvas::prune() {
    // A QPointer turns null when its widget is destroyed. restack() and relayout() use the
    // pointers without a null check, so they must call this first.
    layers_.erase(std::remove_if(layers_.begin(), layers_.end(), [](const Layer& l) { return !l.widget; }),
                  layers_.end());
    tracked_.erase(std::remove_if(tracked_.begin(), tracked_.end(), [](const auto& w) { return !w; }),
                   tracked_.end());
}

void Canvas::restack() {
    prune();
    std::vector<Layer*> order;
    for (Layer& l : layers_)
        order.push_back(&l);
    std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) {
        return a->index != b->index ? a->index < b->index : a->order < b->order;
    });
    // The frame goes to the bottom, then raising from the lowest index to the highest leaves the
    // highest on top. With equal indices the layer added later is raised later.
    frame_->lower();
    for (Layer* l : order)
        l->widget->raise();
}

void Canvas::relayout() {
    prune();
    const double w = std::max(1, width()), h = std::max(1, height());
    // The lower bound keeps the scale above zero, since logical_size() and to_logical() divide by
    // it. A 900 x 900 window gives min(2, 1) = 1 and a 450 x 900 frame at x = 225.
    scale_ = std::max(0.01, std::min(w / FRAME_W, h / FRAME_H));
    QRect fr;
    if (full_bleed_) {
        fr = rect();
    } else {
        const int fw = static_cast<int>(std::lround(FRAME_W * scale_));
        const int fh = static_cast<int>(std::lround(FRAME_H * scale_));
        fr = QRect((width() - fw) / 2, (height() - fh) / 2, fw, fh);
    }
    frame_->setGeometry(fr);
    Logical::apply_tree(frame_);
    for (Layer& l : layers_) {
        l.widget->setGeometry(rect());
        Logical::apply_tree(l.widget);
    }
    for (auto& t : tracked_) {
        t->setGeometry(fr);
        Logical::apply_tree(t);
    }
    // Sent after all geometry is set, so listeners see the finished layout; it is sent even when
    // the scale has not changed.
    emit rescaled(scale_);
}

void Canvas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void Canvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backdrop_);
    ++frames_drawn_;
    emit painted();
}

void Canvas::childEvent(QChildEvent* e) {
    QWidget::childEvent(e);
    if (e->type() == QEvent::ChildRemoved) prune();
}

Canvas* Canvas::of(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* c = qobject_cast<const Canvas*>(p)) return const_cast<Canvas*>(c);
    }
    return nullptr;
}

} // namespace velkora
