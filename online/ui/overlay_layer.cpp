/*
 * Puts a shaded panel on the canvas with an inner frame that the canvas tracks, and accepts
 * pointer events itself so that they go no further.
 */
#include "online/ui/overlay_layer.h"

#include <QEvent>

#include "platform/qt/canvas.h"
#include "platform/qt/pointer_events.h"
#include "shell/main.h"

namespace velkora {

OverlayLayer::OverlayLayer(Main& game) : KitPanel(nullptr), game_(game) {
    // Qt sends touch events only to widgets that ask for them.
    setAttribute(Qt::WA_AcceptTouchEvents, true);
}

OverlayLayer* OverlayLayer::add(Main& game, int index, const QString& group, const QColor& shade) {
    auto* layer = new OverlayLayer(game);
    StyleBox b;
    b.fill = shade;
    b.border = Qt::transparent;
    b.radius = 0;
    layer->set_box(b);
    game.canvas()->add_layer(layer, index, group);
    layer->frame_ = new QWidget(layer);
    game.canvas()->track_frame(layer->frame_);
    layer->frame_->show();
    layer->show();
    return layer;
}

void OverlayLayer::close() {
    if (closing_) return;
    // Set before the layer is handed over, so a second call frees nothing twice.
    closing_ = true;
    game_.canvas()->free_layer(this);
}

bool OverlayLayer::event(QEvent* e) {
    if (is_pointer_event(e->type())) {
        e->accept();
        return true;
    }
    return KitPanel::event(e);
}

} // namespace velkora
