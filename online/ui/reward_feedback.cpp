/*
 * Puts up the reward receipt and runs it from a single time value. The two public builders feed
 * popup(), which replaces the receipt held by the main object, lays out the panel and attaches an
 * Animator as a child of the new layer. On every frame the Animator adds the elapsed time and
 * recomputes fade, position, amount size and coins from that total, so hold() can show a chosen
 * moment directly. pulse() and coin() are pure functions of time, which keeps the drawing free of
 * stored motion state.
 */
#include "online/ui/reward_feedback.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "online/ui/overlay_layer.h"
#include "platform/qt/canvas.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "shell/input_gate.h"
#include "shell/kit_label.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {

constexpr double PI = std::numbers::pi;
const QColor INK(0x18, 0x35, 0x4b);

// The seven coins, painted over the panel.
class Coins : public QWidget {
public:
    explicit Coins(QWidget* parent) : QWidget(parent) {
        // The widget spans the whole panel, so mouse events must pass through it to whatever lies
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setObjectName(QStringLiteral("Coins"));
    }
    double t = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // k turns logical units into widget pixels. The horizontal centre is brought back to
        // logical units with width() / k / 2, dx is added there, and the sum is scaled again.
        const double k = Logical::factor_inside(this);
        for (int i = 0; i < 7; ++i) {
            double dx = 0, y = 0, a = 0;
            RewardFeedback::coin(i, t, dx, y, a);
            // A coin has opacity 0 before its delayed start and after its flight, so nothing is
            // drawn for it then.
            if (a <= 0.001) continue;
            p.setOpacity(a);
            const QPointF c((width() / k / 2 + dx) * k, y * k);
            p.setPen(QPen(QColor(0xb2, 0x7a, 0x12), 1.5 * k));
            p.setBrush(QColor(0xff, 0xc8, 0x3d));
            p.drawEllipse(c, 8 * k, 8 * k);
            p.setPen(QPen(QColor(0xff, 0xef, 0xb8), 1.5 * k));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 5 * k, 5 * k);
        }
    }
};

// The popup's clock: the entrance, the pulse, the coins and the closing.
class Animator : public QObject {
public:
    // The layer is the QObject parent: the clock is destroyed with it, and hold() can find it
    // among the layer's direct children. The panel takes ownership of the opacity effect.
    Animator(Main& game, OverlayLayer* layer, KitPanel* panel, QLabel* amount, Coins* coins, bool closes)
        : QObject(layer), layer_(layer), panel_(panel), amount_(amount), coins_(coins), closes_(closes) {
        setObjectName(QStringLiteral("RewardClock"));
        // The resting geometry must be read before step(0) moves the panel. Later steps start from
        // these stored values and not from the current position, so rounding and offsets don't
        // build up over frames.
        rest_ = Logical::rect(panel);
        if (amount) amount_rest_ = Logical::rect(amount), amount_size_ = Logical::font_size(amount);
        fade_ = new QGraphicsOpacityEffect(panel);
        panel->setGraphicsEffect(fade_);
        connect(game.frames(), &FrameDriver::frame, this, [this](double dt) {
            if (!held_) step(t_ + dt);
        });
        step(0);
    }
    void hold(double t) {
        // Set before step(), because step() tests held_ before closing: holding at 2.6 s or later
        // must not dismiss the popup.
        held_ = true;
        step(t);
    }

private:
    void step(double t) {
        t_ = t;
        // fade_ belongs to the panel, so this check on the panel also covers the raw effect
        // pointer below.
        if (!layer_ || !panel_) return;
        const double fade = std::clamp(t / 0.16, 0.0, 1.0);
        fade_->setOpacity(fade);
        // Rising 18 px into place with a slight overshoot (an ease-out-back curve).
        const double x = std::clamp(t / 0.26, 0.0, 1.0) - 1.0;
        // At t = 0, x is -1 and eased is 0, so the panel sits 18 units low. At t = 0.13, x is -0.5
        // and eased is 1 - 0.275 + 0.3 = 1.025, which lifts it 0.45 above its place. From 0.26 s
        // on, x is 0 and it rests exactly.
        const double c1 = 1.2;
        const double eased = 1 + (c1 + 1) * x * x * x + c1 * x * x;
        Logical::place(panel_, rest_.translated(0, 18 * (1 - eased)));
        if (amount_) {
            const double s = RewardFeedback::pulse(t);
            // The rectangle grows about its own centre and the font by the same factor, so the
            // line swells in place. At the peak of 1.07 a font size of 40 becomes 42.8.
            const QRectF r = amount_rest_;
            const QSizeF size(r.width() * s, r.height() * s);
            Logical::place(amount_, QRectF(r.center() - QPointF(size.width() / 2, size.height() / 2), size));
            Logical::set_font_size(amount_, amount_size_ * s);
        }
        if (coins_) {
            coins_->t = t;
            coins_->update();
        }
        // Last in the step, so nothing here touches the layer after close(). A popup built without
        // coins has closes_ false and stays until it is dismissed.
        if (closes_ && !held_ && t >= RewardFeedback::LIFE_S) layer_->close();
    }

    QPointer<OverlayLayer> layer_;
    QPointer<KitPanel> panel_;
    QPointer<QLabel> amount_;
    // A raw pointer is enough: the coins are a child of the panel, and step() returns early once
    // the panel is gone.
    Coins* coins_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QRectF rest_, amount_rest_;
    double amount_size_ = 0;
    double t_ = 0;
    bool closes_ = false;
    bool held_ = false;
};

OverlayLayer* popup(Main& game, const QString& title, const QString& amount, const QString& detail,
                    const QString& button, bool coins) {
    if (game.reward_receipt) game.canvas()->free_layer(game.reward_receipt);
    OverlayLayer* layer = OverlayLayer::add(game, RewardFeedback::LAYER, QString::fromLatin1(InputGate::GROUP),
                                            QColor::fromRgbF(0.04, 0.1, 0.17, 0.5));
    layer->setObjectName(QStringLiteral("RewardReceipt"));
    layer->setProperty("back_dismissible", true);
    game.reward_receipt = layer;
    const QSizeF frame = game.canvas()->logical_size();
    // At most 390 wide, with 14 units left on each side of a narrow screen: a frame of 360 gives w
    // = 332 and x = 14. The top never goes above 30, so a frame 340 high uses 30 and not the
    // centred 20.
    const double w = std::min(390.0, frame.width() - 28);
    const QRectF rect((frame.width() - w) / 2, std::max(30.0, (frame.height() - RewardFeedback::HEIGHT) / 2), w,
                      RewardFeedback::HEIGHT);
    KitPanel* panel = game.panel(layer->frame(), rect, QColor(0xf4, 0xfb, 0xff), QColor(0xff, 0xd0, 0x47));
    panel->setObjectName(QStringLiteral("RewardPanel"));
    StyleBox box = panel->box();
    box.fill = QColor(0xf4, 0xfb, 0xff);
    box.border = QColor(0xe6, 0xbc, 0x75);
    box.border_width = QMarginsF(3, 3, 3, 3);
    box.radius = 22;
    panel->set_box(box);
    auto inked = [](QLabel* l, const QColor& c) {
        KitLabel::set_label_ink(l, c);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    inked(game.label(panel, title, QRectF(16, 22, w - 32, 40), 26, Main::TEXT, true), INK);
    QLabel* amount_line = nullptr;
    // An empty amount selects the message layout: no amount line is made, and the detail text
    // below moves up from 172 to 78 and gets 120 units of height in place of 40.
    if (!amount.isEmpty()) {
        amount_line = inked(game.label(panel, amount, QRectF(16, 110, w - 32, 56), 40, Main::TEXT, true),
                            QColor(0x9a, 0x62, 0x0c));
        amount_line->setObjectName(QStringLiteral("RewardAmount"));
    }
    QLabel* d = inked(game.paragraph(panel, detail, QRectF(22, amount.isEmpty() ? 78 : 172, w - 44, amount.isEmpty() ? 120 : 40),
                                     amount.isEmpty() ? 18 : 19, Main::TEXT),
                      QColor(0x21, 0x33, 0x3b));
    d->setObjectName(QStringLiteral("RewardDetail"));
    // Plain text keeps any markup characters in the detail literal.
    d->setTextFormat(Qt::PlainText);
    // Replaces the centring done by inked(): a message starts at the top of its tall box.
    d->setAlignment(amount.isEmpty() ? (Qt::AlignHCenter | Qt::AlignTop) : Qt::AlignCenter);
    Coins* c = nullptr;
    if (coins) {
        c = new Coins(panel);
        Logical::place(c, QRectF(0, 0, w, RewardFeedback::HEIGHT));
        c->show();
    }
    // The earned popup can close by itself, so the button checks that the layer still exists.
    QPointer<OverlayLayer> self(layer);
    game.button(panel, button, QRectF(40, 226, w - 80, 56), [self] {
        if (self) self->close();
    }, true);
    // Not stored, since the layer owns it. The coins flag is passed again as the self-closing
    // flag.
    new Animator(game, layer, panel, amount_line, c, coins);
    return layer;
}

} // namespace

double RewardFeedback::pulse(double t) {
    // Half a sine wave over 0.45 s: 1 at the start, 1.07 at 0.225 s, back to 1 at 0.45 s. The
    // clamping holds it at 1 for negative times and for later ones.
    return 1 + 0.07 * std::sin(std::min(1.0, std::max(0.0, t) / 0.45) * PI);
}

void RewardFeedback::coin(int i, double t, double& dx, double& y, double& opacity) {
    // Each coin starts 0.045 s after the one before and flies for 0.8 s, so coin 6 runs from 0.27
    // to 1.07 s. Halfway, coin 0 is 54 units left of centre at y = 62.5 and fully opaque, while
    // coin 3 rises straight up. The sideways spread closes again as y reaches 25.
    const double p = std::clamp((t - 0.045 * i) / 0.8, 0.0, 1.0);
    opacity = std::sin(p * PI);
    dx = (i - 3) * 18 * std::sin(p * PI);
    y = 100 - 75 * p;
}

OverlayLayer* RewardFeedback::earned(Main& game, std::int64_t added, std::int64_t balance) {
    if (added <= 0) return nullptr;
    return popup(game, QStringLiteral("Crédits obtenus !"), QStringLiteral("+%1 crédits").arg(added),
                 QStringLiteral("Solde : %1 crédits").arg(balance), QStringLiteral("Super !"), true);
}

OverlayLayer* RewardFeedback::message(Main& game, const QString& text) {
    return popup(game, QStringLiteral("Cadeau quotidien"), QString(), text, QStringLiteral("Compris"), false);
}

void RewardFeedback::hold(OverlayLayer* layer, double t) {
    if (!layer) return;
    // Animator has no Q_OBJECT macro, so it is looked up as a plain QObject by name. The cast
    // relies on no other direct child of the layer using the name RewardClock.
    if (auto* a = layer->findChild<QObject*>(QStringLiteral("RewardClock"), Qt::FindDirectChildrenOnly))
        static_cast<Animator*>(a)->hold(t);
}

} // namespace velkora
