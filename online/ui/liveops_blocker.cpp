/*
 * Covers the game with one shade while gifts synchronise, and takes it away again. No pointer is
 * stored: the layer is looked up by object name among the canvas layers of the InputGate group.
 * This makes repeated calls to set() harmless, as long as the name it gives matches the one
 * searched for.
 */
#include "online/ui/liveops_blocker.h"

#include <QLabel>

#include "online/ui/overlay_layer.h"
#include "online/ui/sync_badge.h"
#include "platform/qt/canvas.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "shell/input_gate.h"
#include "shell/kit_label.h"
#include "shell/main.h"

namespace velkora {

OverlayLayer* LiveopsBlocker::current(Main& game) {
    for (QWidget* w : game.canvas()->layers(QString::fromLatin1(InputGate::GROUP)))
        if (w->objectName() == QLatin1String("LiveopsBlocker")) return static_cast<OverlayLayer*>(w);
    return nullptr;
}

void LiveopsBlocker::set(Main& game, bool on) {
    OverlayLayer* layer = current(game);
    if (!on) {
        if (layer) layer->close();
        return;
    }
    if (layer) return;
    layer = OverlayLayer::add(game, LAYER, QString::fromLatin1(InputGate::GROUP),
                              QColor::fromRgbF(0.04, 0.1, 0.16, 0.86));
    layer->setObjectName(QStringLiteral("LiveopsBlocker"));
    layer->setProperty("back_dismissible", false);
    const QSizeF frame = game.canvas()->logical_size();
    const QPointF centre(frame.width() / 2, frame.height() / 2);
    auto* badge = new SyncBadge(layer->frame());
    // Subtracting 30, half the badge's side, centres it 55 above the middle, clear of the label.
    Logical::place(badge, QRectF(centre.x() - 30, centre.y() - 55 - 30, 60, 60));
    badge->show();
    // With the badge as context, Qt drops the connection when it is destroyed, so its raw pointer
    // is not used afterwards.
    QObject::connect(game.frames(), &FrameDriver::frame, badge, [badge](double dt) { badge->advance(dt); });
    QLabel* l = game.label(layer->frame(), QStringLiteral("Synchronisation des cadeaux…"),
                           QRectF(20, centre.y() - 10, frame.width() - 40, 34), 20, Main::TEXT, true);
    KitLabel::set_label_ink(l, QColor(0xf4, 0xfb, 0xff));
    l->setAlignment(Qt::AlignCenter);
}

} // namespace velkora
