// The tutorial layer: its panel, the steps' progress, the next button and the per-frame pass.
#include "shell/match/tutorial.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "engine/powers.h"
#include "engine/rules.h"
#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/match/tap_button.h"
#include "shell/match/touch_match_screen.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {
// Builds the lesson panel, takes it from step to step, and draws the pulsing frame and the gesture
// mark on the layer. setup() makes the widgets, connects the frame signal and enters step 0;
// enter() resets the per-step state, and frame() then re-evaluates the step's check, the captions,
// the panel's place and a running plan demonstration. sim() gates this work: it answers null once
// the game's current screen no longer holds this tutorial, and frame(), next() and the painting
// then do nothing. Panel sizes are logical units, while the layer measures and paints in pixels.
constexpr double BODY_MIN_H = 196, BODY_TOP = 82, BUTTON_H = 44;
} // namespace

Tutorial::Tutorial(Main& game, QWidget* parent) : QWidget(parent), game_(game) {
    setObjectName(QStringLiteral("Tutorial"));
    // The layer only draws: every touch and click goes to what lies below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// The panel is a sibling, not a child, so Qt does not delete it with the layer. If the shared
// parent has already destroyed it, the QPointer is null and nothing is deleted twice.
Tutorial::~Tutorial() {
    if (panel_) delete panel_.data();
}

void Tutorial::setup() {
    QWidget* parent = parentWidget();
    KitPanel* panel = game_.panel(parent, QRectF(12, PANEL_TOP, PANEL_W, 354), QColor(0x0c, 0x1a, 0x22),
                                  QColor(0xff, 0xc9, 0x4a));
    panel->setObjectName(QStringLiteral("TutorialPanel"));
    panel_ = panel;
    progress_ = game_.label(panel, QString(), QRectF(16, 12, 230, 24), 13, Main::GOLD, true);
    progress_->setObjectName(QStringLiteral("TutorialProgress"));
    progress_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fold_ = TapButton::make(game_, panel, QStringLiteral("−"), QRectF(250, 10, 40, 32),
                            [this] { set_folded(!folded); });
    Logical::set_font_size(fold_, 18);
    fold_->setToolTip(QStringLiteral("Réduire ou ouvrir l’aide"));
    // The deferred call captures the game pointer and not this, so it does not depend on the
    // tutorial still existing when it runs.
    Main* g = &game_;
    quit_ = game_.button(panel, QStringLiteral("QUITTER"), QRectF(298, 10, 112, 32),
                         [g] { g->defer([g] { g->show_menu(); }); });
    Logical::set_font_size(quit_, 14);
    game_.compact_card_button(quit_, QSizeF(112, 32));
    title_ = game_.label(panel, QString(), QRectF(16, 48, 394, 28), 20, Main::TEXT, true);
    title_->setObjectName(QStringLiteral("TutorialTitle"));
    body_ = game_.paragraph(panel, QString(), QRectF(16, BODY_TOP, 394, BODY_MIN_H), 18, Main::TEXT);
    body_->setObjectName(QStringLiteral("TutorialBody"));
    body_->setWordWrap(true);
    body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gesture_ = TapButton::make(game_, panel, QStringLiteral("VOIR LE GESTE"), QRectF(16, 294, 190, BUTTON_H),
                               [this] { demonstrate(); });
    next_ = TapButton::make(
        game_, panel, QStringLiteral("SUIVANT"), QRectF(214, 294, 196, BUTTON_H), [this] { next(); }, true);
    next_->setObjectName(QStringLiteral("TutorialNext"));
    gesture_->setObjectName(QStringLiteral("TutorialGesture"));
    panel->show();
    panel->raise();
    // With this as the context object, Qt drops the connection when the layer is destroyed.
    if (game_.frames())
        connect(game_.frames(), &FrameDriver::frame, this, [this](double dt) { frame(dt); });
    show();
    raise();
    // raise() has just put the layer above its siblings, the panel included; without this second
    // raise the layer would paint over the panel.
    panel->raise();
    // Must come after the parts are made: layout_panel() tests only the panel and the body before
    // it uses the title and the buttons.
    enter(0);
    position_panel();
}

bool Tutorial::current() const {
    return game_.touch_ui && game_.touch_ui->training() == this;
}

Simulation* Tutorial::sim() const {
    return current() ? game_.engine_sim() : nullptr;
}

void Tutorial::enter(int index) {
    Simulation* s = sim();
    step = std::clamp(index, 0, COUNT - 1);
    // demonstrate() compares its saved number with this one when its action returns, so a
    // demonstration of the previous step cannot release the busy flag of the new one.
    ++generation_;
    complete = false;
    checked_ = false;
    demo_busy = false;
    manual_selection = false;
    gesture_life = 0;
    variants_.clear();
    moves_before = 0;
    // Baseline for the check of step 6. If the five players already have 3 moves on entry, the
    // step needs a total of 4.
    if (s) {
        for (int i = 0; i < 5; ++i)
            moves_before += s->match_stats[i].moves;
    }
    // The plan in force on entry counts as seen: entering with index 1 leaves only index 2 to
    // visit.
    if (step == 4) plans_seen = {game_.strategy_index};
    // 1. The point starts with a plan the user practised.
    if (s && step == 5 && s->phase == "prep") {
        // Takes the first of up to three plans that has at least one obstacle and one lane; an
        // entry that is not an array counts as unset. If no plan qualifies, the one in force
        // stays.
        const json& plans = game_.practice_plans;
        for (int i = 0; i < 3 && plans.is_array() && i < static_cast<int>(plans.size()); ++i) {
            bool obstacle = false, lane = false;
            for (const json& p : plans[i].value("points", json::array()))
                obstacle = obstacle || p.is_array();
            for (const json& l : plans[i].value("lanes", json::array()))
                lane = lane || l.is_array();
            if (obstacle && lane) {
                game_.issue("tactic", 0, i);
                game_.build_sidebar();
                break;
            }
        }
    }
    // 2-3. The charge and the power show on their own.
    if (s && (step == 8 || step == 9)) {
        for (int i = 0; i < 5; ++i)
            if (s->players[i].alive) game_.give_order(i, "stop_fire");
    }
    if (s && step == 9) {
        // Selects the first player whose power is available, so that the framed button concerns
        // someone who can use it. The selection stays as it is when nobody qualifies.
        for (int i = 0; i < 5; ++i) {
            if (Powers::available(*s, s->players[i])) {
                if (game_.selected != i) {
                    game_.selected = i;
                    game_.build_sidebar();
                }
                break;
            }
        }
    }
    // 4.
    if (title_) title_->setText(QString::fromUtf8(STEPS[step].title));
    if (body_) body_->setText(s ? body(step, s->rules) : body(step, Rules{}));
    // Set directly, because set_folded() returns early when the panel is already open, and the new
    // body text needs a fresh layout either way.
    folded = false;
    layout_panel();
    refresh_captions();
    if (panel_) panel_->show();
    game_.refresh_ui();
    update();
}

void Tutorial::next() {
    Simulation* s = sim();
    if (!s) return;
    if (step == COUNT - 1) {
        Main* g = &game_;
        g->defer([g] { g->start_match(false); });
        return;
    }
    // From step 5 on the lesson needs a running point, so the button starts one itself if the
    // phase is still preparation.
    if (step >= 5 && s->phase == "prep") {
        s->begin_point();
        game_.build_sidebar();
    }
    // During the countdown the step stays put; at step 5, frame() enters step 6 once the point is
    // live.
    if (s->phase != "countdown") enter(step + 1);
}

void Tutorial::selected_manually() {
    manual_selection = true;
    set_folded(true);
}

void Tutorial::minimize() {
    set_folded(true);
}

void Tutorial::point_ended() {
    // Goes straight to the closing step from wherever the lesson stands, so steps not yet reached
    // are skipped.
    enter(COUNT - 1);
}

void Tutorial::set_folded(bool on) {
    if (folded == on) return;
    folded = on;
    layout_panel();
    refresh_captions();
}

void Tutorial::refresh_captions() {
    if (!progress_ || !next_ || !fold_ || !gesture_) return;
    const QString number = QStringLiteral("%1 / %2").arg(step + 1).arg(COUNT);
    progress_->setText((folded ? QStringLiteral("COURS · ") : QStringLiteral("DÉMO GUIDÉE · ")) + number);
    fold_->setText(folded ? QStringLiteral("+") : QStringLiteral("−"));
    QString caption = checked_ ? QStringLiteral("SUIVANT ✓") : QStringLiteral("SUIVANT");
    if (step == COUNT - 1) caption = folded ? QStringLiteral("JOUER") : QStringLiteral("JOUER CONTRE L’IA");
    if (next_->text() != caption) next_->setText(caption);
    gesture_->setText(folded ? QStringLiteral("DÉMO") : QStringLiteral("VOIR LE GESTE"));
    // Steps 10 to 16 have no case in demonstrate(), so the button is hidden there.
    gesture_->setVisible(step < 10);
}

void Tutorial::layout_panel() {
    if (!panel_ || !body_) return;
    title_->setVisible(!folded);
    body_->setVisible(!folded);
    quit_->setVisible(!folded);
    const int button_font = folded ? 14 : 18;
    Logical::set_font_size(gesture_, button_font);
    Logical::set_font_size(next_, button_font);
    if (folded) {
        Logical::place(progress_, QRectF(12, 0, 124, BAR_H));
        Logical::place(fold_, QRectF(136, 9, 40, 34));
        Logical::place(gesture_, QRectF(182, 9, 92, 34));
        Logical::place(next_, QRectF(280, 9, 134, 34));
    } else {
        // The body grows past its minimum with its line count.
        const double k = std::max(0.01, Logical::factor_inside(panel_));
        const QFontMetrics fm(body_->font());
        // Text is measured in pixels at the real font size: 394 logical units become 788 pixels at
        // a factor of 2. The height is divided by the same factor below.
        const int width = std::max(1, static_cast<int>(std::lround(394 * k)));
        const QRect used = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, body_->text());
        const int lines = std::max(1, static_cast<int>(std::ceil(used.height() / double(fm.lineSpacing()))));
        // With a factor of 1 and a line spacing of 24, 7 lines need 176 and keep the minimum of
        // 196, while 9 lines give 224.
        body_height_ = std::max(BODY_MIN_H, lines * fm.lineSpacing() / k + 8);
        // At the minimum body height this is 82 + 196 + 16 = 294, the row where setup() places the
        // buttons.
        const double buttons = BODY_TOP + body_height_ + 16;
        Logical::place(progress_, QRectF(16, 12, 230, 24));
        Logical::place(fold_, QRectF(250, 10, 40, 32));
        Logical::place(body_, QRectF(16, BODY_TOP, 394, body_height_));
        Logical::place(gesture_, QRectF(16, buttons, 190, BUTTON_H));
        Logical::place(next_, QRectF(214, buttons, 196, BUTTON_H));
    }
    position_panel();
}

void Tutorial::position_panel() {
    if (!panel_) return;
    const QSizeF window = game_.canvas() ? game_.canvas()->logical_size() : QSizeF(450, 900);
    const double w = std::max(450.0, window.width()), h = std::max(900.0, window.height());
    Logical::place(this, QRectF(0, 0, w, h));
    const double x = (w - PANEL_W) / 2;
    // The last 60 units are the 44 of the buttons plus a margin of 16, so the shortest open panel
    // is 354 high.
    const double height = folded ? BAR_H : BODY_TOP + body_height_ + 16 + 60;
    const QRectF want(x, folded ? 0 : PANEL_TOP, PANEL_W, height);
    // This runs on every active frame, so the panel is placed again only when its rectangle has
    // changed.
    if (Logical::rect(panel_) != want) Logical::place(panel_, want);
}

void Tutorial::frame(double dt) {
    Simulation* s = sim();
    if (!s) return;
    // 1.
    pulse += dt;
    gesture_life = std::max(0.0, gesture_life - dt);
    // 2.
    position_panel();
    const bool countdown = s->phase == "countdown";
    if (panel_) panel_->setVisible(!game_.modal && !countdown);
    if (next_) next_->setEnabled(!countdown);
    // 3. The point going live ends the launch step, whichever way it was started.
    if (step == 5 && s->phase == "live") enter(6);
    // 4.
    complete = check();
    // Latches the tick until the next enter(). complete may fall back to false, for instance when
    // a fire order ends, but the caption keeps its mark.
    if (step < 10 && complete) checked_ = true;
    refresh_captions();
    if (gesture_) gesture_->setEnabled(!demo_busy);
    run_variants(dt);
    update();
}

QPointF Tutorial::centre_of(const QWidget* w) const {
    // A null widget gives (0, 0). The mapping goes through the window because the target is not a
    // child of this layer, and mapTo() needs an ancestor.
    if (!w || !window()) return {};
    return QPointF(mapFrom(window(), w->mapTo(window(), w->rect().center())));
}

void Tutorial::mark(const QPointF& at) {
    gesture = at;
    gesture_life = GESTURE_SECONDS;
    update();
}

QRectF Tutorial::target_rect() const {
    const QWidget* w = target_control();
    if (!w || !w->isVisible() || !window()) return {};
    const QPoint tl = mapFrom(window(), w->mapTo(window(), QPoint(0, 0)));
    const double grow = 3 * Logical::factor_inside(parentWidget());
    return QRectF(QRect(tl, w->size())).adjusted(-grow, -grow, grow, grow);
}

void Tutorial::paintEvent(QPaintEvent*) {
    if (game_.modal || !sim()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = Logical::factor_inside(parentWidget());
    QColor gold = Main::GOLD;
    // 1. The framed control.
    const QRectF frame = target_rect();
    if (!frame.isEmpty()) {
        // Opacity swings between 0.1 and 0.9, one cycle in about 1.6 seconds.
        gold.setAlphaF(std::clamp(0.5 + 0.4 * std::sin(4 * pulse), 0.0, 1.0));
        p.setPen(QPen(gold, 3 * k));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 8 * k, 8 * k);
    }
    // 2. The gesture mark.
    if (gesture_life > 0) {
        const double since = GESTURE_SECONDS - gesture_life;
        gold.setAlphaF(0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawEllipse(gesture, 11 * k, 11 * k);
        gold.setAlphaF(std::clamp(1.0 - since / GESTURE_SECONDS, 0.0, 1.0));
        p.setPen(QPen(gold, 3 * k));
        p.setBrush(Qt::NoBrush);
        // The ring grows from 17 to 30.2 units over 1.1 seconds while it fades; halfway it has a
        // radius of 23.6 and half its opacity.
        const double r = (17 + 12 * since) * k;
        p.drawEllipse(gesture, r, r);
    }
}

} // namespace velkora
