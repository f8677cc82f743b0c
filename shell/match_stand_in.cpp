/*
 * Shows a running match as a flat page with score, clock, a miniature field and one action button.
 * build() installs the object as the game's touch_ui, and the page then reads the simulation again
 * on each refresh(), keeping little state of its own. The button's label and effect both follow
 * the simulation's phase: it starts the point, moves to the next one or leaves. refresh() is not
 * purely visual, since it also passes orders to last survivors.
 */
#include "shell/match_stand_in.h"

#include <QLabel>
#include <cmath>

#include "engine/headless_match.h"
#include "engine/simulation.h"
#include "engine/strategies.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/arena_stand_in.h"
#include "shell/kit_panel.h"
#include "shell/layout_thumbnail.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

// Needs a port with a local Simulation behind it and an existing scene_ui; otherwise it returns
// false before changing anything.
bool MatchStandIn::build(Main& game) {
    if (!game.sim || !game.sim->simulation() || !game.scene_ui) return false;
    auto screen = std::make_unique<MatchStandIn>(game);
    MatchStandIn* self = screen.get();
    // Ownership moves to game here, while self stays valid because the object itself does not
    // move. The first build and refresh run only once the screen is installed.
    game.touch_ui = std::move(screen);
    game.arena = std::make_unique<ArenaStandIn>();
    self->build_controls(game.sim->phase());
    self->refresh();
    return true;
}

QString MatchStandIn::phase_text(const std::string& phase) {
    if (phase == "prep") return QStringLiteral("PRÉPARATION DU POINT");
    if (phase == "countdown") return QStringLiteral("DÉCOMPTE");
    if (phase == "live") return QStringLiteral("POINT EN COURS");
    if (phase == "point_end") return QStringLiteral("POINT TERMINÉ");
    if (phase == "match_end") return QStringLiteral("FIN DU MATCH");
    return QString();
}

// Countdown and live play have no text, and sync_button() hides the button when the text is empty.
QString MatchStandIn::action_text(const std::string& phase) {
    if (phase == "prep") return QStringLiteral("PRÊT · LANCER LE POINT");
    if (phase == "point_end") return QStringLiteral("POINT SUIVANT");
    if (phase == "match_end") return QStringLiteral("RETOUR");
    return QString();
}

MatchStandIn::MatchStandIn(Main& game) : game_(game) {
    game.canvas()->set_backdrop(Main::BG);
    KitPanel* page = game.panel(game.scene_ui, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    StyleBox flat = page->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    page->set_box(flat);
    page->setObjectName(QStringLiteral("MatchStandIn"));
    page_ = page;
    point_ = game.label(page, QString(), QRectF(18, 20, 200, 24), 15, Main::MUTED, true);
    clock_ = game.label(page, QString(), QRectF(232, 20, 200, 24), 15, Main::MUTED, true);
    clock_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    home_ = game.label(page, QString(), QRectF(18, 52, 200, 28), 18, Main::TEAL, true);
    away_ = game.label(page, QString(), QRectF(232, 52, 200, 28), 18, Main::CORAL, true);
    away_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    score_ = game.label(page, QString(), QRectF(18, 82, 414, 64), 50, Main::TEXT, true);
    score_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    status_ = game.label(page, QString(), QRectF(18, 150, 414, 26), 18, Main::GOLD, true);
    status_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* field = new LayoutThumbnail(page);
    Logical::place(field, QRectF(45, 184, 360, 450));
    field->show();
    field_ = field;
    // The field modules are handed over once, at construction; later refreshes only move the
    // player dots.
    if (Simulation* s = engine()) field->set_modules(s->layout.value("modules", json::array()));
    QLabel* notice = game.label(page, QString(), QRectF(18, 642, 414, 26), 16, Main::TEXT, true);
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->hide();
    // Hidden until needed, and shared through game so that code outside this class can reach it.
    game.notice_label = notice;
    game.paragraph(page, QStringLiteral("Aperçu du match : tes joueurs suivent leurs plans de départ."),
                   QRectF(18, 674, 414, 40), 14);
    action_ = game.button(
        page, QString(), QRectF(18, 720, 414, 72), [this] { act(); }, true);
    game.button(page, QStringLiteral("QUITTER LE MATCH"), QRectF(18, 806, 414, 62),
                [&game] { game.leave_match(); });
}

// Null when there is no port or the port has no local simulation; callers test it each time
// instead of keeping the pointer.
Simulation* MatchStandIn::engine() const {
    return game_.sim ? game_.sim->simulation() : nullptr;
}

void MatchStandIn::act() {
    Simulation* s = engine();
    if (!s) return;
    if (s->phase == "prep") {
        // Goes through the game's issue() instead of calling start_countdown() directly, so the
        // button uses the same order path as other callers.
        game_.issue("ready", 0);
    } else if (s->phase == "point_end") {
        // As the result modal's next point: close any modal, then prepare the next point.
        if (game_.modal) game_.close_modal();
        game_.menu_open = false;
        s->next_point();
        // Both sides' order times return to zero, so values from the finished point do not carry
        // over into the new one.
        next_order_ = {0.0, 0.0};
        if (game_.arena) game_.arena->reset_effects();
        game_.build_sidebar();
        game_.refresh_ui();
    } else if (s->phase == "match_end") {
        game_.leave_match();
    }
}

// Only "ready" during preparation is handled; other orders return false and change nothing. The
// slot is ignored, as readiness concerns the whole side.
bool MatchStandIn::issue(const std::string& kind, int) {
    Simulation* s = engine();
    if (!s) return false;
    if (kind == "ready" && s->phase == "prep") {
        s->start_countdown();
        sync_button();
        return true;
    }
    return false;
}

void MatchStandIn::select_player(int slot) {
    game_.selected = std::clamp(slot, 0, 4);
    refresh();
}

// Installs a plan for side 0 and records which point it was loaded for; start_match() compares
// that record to decide whether to load again. Outside preparation nothing is installed or
// recorded.
void MatchStandIn::load_strategy(int index) {
    Simulation* s = engine();
    if (!s || s->phase != "prep") return;
    // The coach's stored plan when it sends anyone somewhere, else the layout's own start plan.
    json plan = game_.strategies.get_plan(StrategyBook::layout_key(s->layout), index);
    bool routed = false;
    // One non-null point is enough to keep the stored plan. With five null points, routed stays
    // false and the layout's own plan is used.
    for (const json& point : plan["points"])
        routed = routed || !point.is_null();
    if (!routed) plan = headless_plan(s->layout, index);
    s->install_strategy(index, plan, 0);
    game_.strategy_index = index;
    game_.strategy_point = s->point_number;
}

void MatchStandIn::build_controls(const std::string&) {
    sync_button();
}

void MatchStandIn::show_result() {
    sync_button();
    refresh();
}

// Does its work only when the phase changes, so frequent refreshes do not reset the label.
// shown_phase_ starts empty, which lets the first real phase through.
void MatchStandIn::sync_button() {
    Simulation* s = engine();
    if (!s || !action_) return;
    const std::string phase = s->phase;
    if (phase == shown_phase_) return;
    shown_phase_ = phase;
    const QString text = action_text(phase);
    action_->setText(text);
    action_->setVisible(!text.isEmpty());
}

void MatchStandIn::refresh() {
    Simulation* s = engine();
    // page_ is a guarded pointer that turns null when the page is deleted; it is tested here on
    // behalf of the labels built on that page.
    if (!s || !page_) return;
    sync_button();
    // The coach's orders for a last survivor, who otherwise waits for them.
    coach_survivors(*s, next_order_);
    point_->setText(QStringLiteral("POINT %1").arg(s->point_number));
    // Rounded up so that 0:00 appears only once time is spent: 75.2 s becomes 76 and reads 1:16. A
    // negative clock is held at 0:00.
    const int seconds = std::max(0, static_cast<int>(std::ceil(s->clock)));
    clock_->setText(QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
    home_->setText(QString::fromStdString(s->team_names[0]));
    away_->setText(QString::fromStdString(s->team_names[1]));
    score_->setText(QStringLiteral("%1 – %2").arg(s->score[0]).arg(s->score[1]));
    QString status = phase_text(s->phase);
    // The result is worded for side 0, so a winner that is neither 0 nor 1 reads as a draw.
    if (s->phase == "match_end") {
        status = s->winner == 0   ? QStringLiteral("VICTOIRE")
                 : s->winner == 1 ? QStringLiteral("DÉFAITE")
                                  : QStringLiteral("MATCH NUL");
    }
    if ((s->phase == "point_end" || s->phase == "match_end") && !s->reason.empty())
        status += QStringLiteral(" · ") + QString::fromStdString(s->reason);
    status_->setText(status);
    std::vector<LayoutThumbnail::Dot> dots;
    for (const SimPlayer& p : s->players) {
        // Slots repeat across teams, so the team test keeps the opponent with the same slot from
        // being highlighted as selected.
        dots.push_back({p.pos.x, p.pos.y, p.team, p.alive, p.team == 0 && p.slot == game_.selected});
    }
    field_->set_players(std::move(dots));
}

} // namespace velkora
