// The single modal over the page.
#include <QEvent>
#include <QLabel>

#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "platform/qt/pointer_events.h"
#include "shell/kit_panel.h"
#include "shell/main.h"

namespace velkora {

namespace {
constexpr int MODAL_LAYER = 50;

// The modal container: a shade over the whole window that takes every pointer event.
class ModalShade : public KitPanel {
public:
    explicit ModalShade(QWidget* parent = nullptr) : KitPanel(parent) {
        setObjectName(QStringLiteral("Modal"));
        setAttribute(Qt::WA_AcceptTouchEvents, true);
        StyleBox b;
        b.fill = QColor::fromRgbF(0.02, 0.06, 0.08, 0.88);
        b.border = Qt::transparent;
        b.radius = 0;
        set_box(b);
    }

protected:
    bool event(QEvent* e) override {
        if (is_pointer_event(e->type())) {
            e->accept();
            return true;
        }
        return KitPanel::event(e);
    }
};

bool at_end(const SimPort* sim) {
    if (!sim) return false;
    const std::string ph = sim->phase();
    return ph == "point_end" || ph == "match_end";
}
} // namespace

QWidget* Main::modal_base(const QString& title, double height) {
    if (touch_ui) touch_ui->cancel_live_pointer(); // the field overlay's gesture ends
    // A modal that replaces the waiting one leaves the connection running; its close must not end it.
    network_lobby = false;
    network_wait = nullptr;
    if (modal) canvas_->free_layer(modal);
    modal = nullptr;
    menu_open = true; // before anything is built: the modal takes the light look
    auto* shade = new ModalShade();
    canvas_->add_layer(shade, MODAL_LAYER);
    auto* frame = new QWidget(shade);
    frame->setObjectName(QStringLiteral("ModalFrame"));
    canvas_->track_frame(frame);
    frame->show();
    modal = shade;
    KitPanel* p = panel(frame, QRectF(470, (900 - height) / 2, 660, height), PANEL, QColor(0x48, 0x62, 0x6b));
    p->setObjectName(QStringLiteral("ModalPanel"));
    label(p, title, QRectF(36, 26, 585, 52), 30, TEXT, true);
    fit_portrait_panel(p);
    return p;
}

void Main::fit_portrait_panel(QWidget* p) {
    if (!p) return;
    const QRectF r = Logical::rect(p);
    if (r.width() <= 0) return;
    const double k = 426.0 / r.width();
    Logical::set_scale(p, k);
    Logical::place(p, QRectF(12, (900 - r.height() * k) / 2, r.width(), r.height()));
}

QWidget* Main::mobile_modal(const QString& title) {
    QWidget* p = modal_base(title, 876);
    Logical::set_scale(p, 1.0);
    Logical::place(p, QRectF(12, 12, 426, 876));
    for (QLabel* l : p->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        Logical::place(l, QRectF(18, 16, 390, 55));
        Logical::set_font_size(l, 26);
        l->setWordWrap(true);
    }
    return p;
}

void Main::close_modal() {
    if (network_lobby && net && modal && modal == network_wait) stop_network();
    if (modal) canvas_->free_layer(modal);
    modal = nullptr;
    menu_open = false;
    if (at_end(sim.get())) show_result();
}

} // namespace velkora
