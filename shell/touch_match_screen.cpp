/*
 * Builds the match page once in the constructor, then keeps it in step with the simulation by
 * polling. build_controls swaps the command row when the phase string changes, refresh copies
 * engine state into the labels, buttons and card deck, and overlay_redraw runs the time-based
 * parts from the main object's elapsed time. Taps travel the other way: the button callbacks set
 * an edit mode or action on the main object, or send it a command, and the outcome shows at the
 * next refresh. The selected slot, prep_edit, action and strategy_index live in the main object,
 * so this class mostly holds widgets and the state of the start attempt. Widgets are held through
 * QPointer and tested for null before use in most paths, because the Qt parent tree owns them.
 */
#include "shell/touch_match_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/arena_bridge.h"
#include "shell/field_overlay.h"
#include "shell/kit_panel.h"
#include "shell/match_deck.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "view3d/arena_view.h"

namespace velkora {

using json = nlohmann::json;

namespace {
// Checks the type before reading: get<std::string>() throws on a JSON value that is not a string.
// Without a usable "nom" the name comes from the zero-based slot, so slot 2 gives "Joueur 3".
QString name_of(const SimPlayer& p) {
    return p.stats.is_object() && p.stats.contains("nom") && p.stats["nom"].is_string()
               ? QString::fromStdString(p.stats["nom"].get<std::string>())
               : QStringLiteral("Joueur %1").arg(p.slot + 1);
}
} // namespace

// Returns false before touching anything if the simulation or the scene root is absent. The order
// below matters: the constructor must have made view_ before ArenaBridge receives it, and deck_
// must exist before build_controls, since that ends in refresh, which uses deck_ without a null
// test. Processing is off until the screen and the arena are both in place.
bool TouchMatchScreen::build(Main& game) {
    if (!game.sim || !game.sim->simulation() || !game.scene_ui) return false;
    game.set_processing(false);
    auto screen = std::make_unique<TouchMatchScreen>(game);
    TouchMatchScreen* self = screen.get();
    game.touch_ui = std::move(screen);
    game.arena = std::make_unique<ArenaBridge>(game, self->view_);
    self->build_controls(game.sim->phase());
    game.arena->sync(game.selected, 1);
    self->refresh();
    game.set_processing(true);
    return true;
}

void TouchMatchScreen::install(Main& game) {
    game.match_screen_factory = &TouchMatchScreen::build;
    Main* g = &game;
    // Shows the selected layout in a bare arena, with no match screen around it. The lambda takes
    // a plain pointer to the main object, which is also the object the action is attached to.
    ActionTag::set(&game, QStringLiteral("qa:arena"), [g] {
        g->clear_scene();
        g->canvas()->set_full_bleed(true);
        g->canvas()->set_backdrop(Main::BG);
        auto* view = new ArenaView(g->scene_ui);
        view->setObjectName(QStringLiteral("ArenaTest"));
        Logical::place(view, QRectF(0, HEADER, 450, FIELD_H));
        view->show_layout(g->data, g->selected_layout);
        view->show();
    });
}

// Child order sets the stacking here, since siblings created later lie above earlier ones: page,
// field view, overlay, text lines, command row, start button, then the deck. The engine may be
// null; the opponent name and the arena layout are then skipped, while the widgets are still
// created.
TouchMatchScreen::TouchMatchScreen(Main& game) : game_(game) {
    Simulation* s = engine();
    game.canvas()->set_backdrop(Main::BG);
    KitPanel* page = game.panel(game.scene_ui, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    StyleBox flat = page->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    page->set_box(flat);
    page->setObjectName(QStringLiteral("TouchMatch"));
    page_ = page;
    // Header.
    game.label(page, QStringLiteral("ADVERSAIRE"), QRectF(10, 3, 140, 14), 10, Main::MUTED, true);
    hint_ = game.label(page, QString(), QRectF(10, 17, 140, 22), 15, Main::CORAL, true);
    if (s) {
        // The elision is measured with the label's own font, so it has to follow the label's
        // creation. The 140 matches the label width, and a longer team name ends in an ellipsis.
        const QFontMetrics fm(hint_->font());
        hint_->setText(fm.elidedText(QString::fromStdString(s->team_names[1]), Qt::ElideRight, 140));
    }
    score_ = game.label(page, QString(), QRectF(150, 4, 150, 34), 26, Main::TEXT, true);
    score_->setAlignment(Qt::AlignCenter);
    game.panel(page, QRectF(300, 7, 66, 28), Main::PANEL);
    clock_ = game.label(page, QString(), QRectF(300, 7, 66, 28), 15, Main::GOLD, true);
    clock_->setAlignment(Qt::AlignCenter);
    tap_button(
        page, QStringLiteral("MENU"), QRectF(372, 5, 72, 32), [&game] { game.pause_menu(); }, true);
    // Field.
    // The offscreen platform has no OpenGL: there the arena's view stays a hidden window of its own
    // (a GL child would break the page's drawing) and the overlay keeps the camera's projection.
    detached_ = QGuiApplication::platformName() == QStringLiteral("offscreen");
    view_ = new ArenaView(detached_ ? nullptr : page);
    view_->setObjectName(QStringLiteral("FieldViewport"));
    if (detached_)
        view_->resize(450, static_cast<int>(FIELD_H));
    else
        Logical::place(view_, QRectF(0, HEADER, 450, FIELD_H));
    // The view has its size by now and the layout is loaded, so fit_camera below works on the
    // final state. The overlay is then given the view's arena and the same rectangle, which keeps
    // drawing and touch positions aligned with the field.
    if (s) view_->show_layout(game.data, game.selected_layout, true);
    if (!detached_) view_->show();
    view_->fit_camera();
    overlay_ = new FieldOverlay(game, view_->arena(), page);
    Logical::place(overlay_, QRectF(0, HEADER, 450, FIELD_H));
    overlay_->show();
    overlay_->raise();
    // Notice and status lines.
    QLabel* notice = game.label(page, QString(), QRectF(12, 664, 426, 20), 13, Main::TEXT, true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->hide();
    game.notice_label = notice;
    status_ = game.label(page, QString(), QRectF(12, 684, 426, 20), 13, Main::GOLD, true);
    status_->setAlignment(Qt::AlignCenter);
    // A container of its own for the command row, so that build_controls can wipe it without
    // disturbing the rest of the page.
    auto* controls = new QWidget(page);
    Logical::place(controls, QRectF(0, 706, 450, 42));
    controls->show();
    controls_ = controls;
    // Start timing over the command row and the ready button.
    start_ = tap_button(
        page, QStringLiteral("DÉPART !"), QRectF(12, 706, 426, 84), [this] { submit_start(); }, true);
    start_->setObjectName(QStringLiteral("StartTiming"));
    start_->setToolTip(QStringLiteral("Facultatif : une tentative par point. Au buzzer final : vitesse +10 % "
                                      "pendant 2 s ; timing raté : −10 % "
                                      "pendant 2 s ; départ franchement anticipé : un joueur OUT."));
    start_->hide();
    deck_ = std::make_unique<MatchDeck>(game, page);
    reorder_cards();
}

MenuButton* TouchMatchScreen::card(int slot) const {
    return deck_ ? deck_->card(slot) : nullptr;
}

// A detached view has no parent widget to delete it, so it is deleted here. Otherwise it is a
// child of the page and goes with it. The QPointer test covers a view that is already gone.
TouchMatchScreen::~TouchMatchScreen() {
    if (detached_ && view_) delete view_.data();
}

Simulation* TouchMatchScreen::engine() const {
    return game_.engine_sim();
}

// Common settings for the buttons of this screen. With NoFocus, a tap does not take the keyboard
// focus from the widget that has it.
MenuButton* TouchMatchScreen::tap_button(QWidget* parent, const QString& text, const QRectF& rect,
                                         std::function<void()> fn, bool primary) {
    MenuButton* b = game_.button(parent, text, rect, std::move(fn), primary);
    Logical::set_font_size(b, 12);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("native_touch_owned", true);
    return b;
}

// "ready" and "start" are kept outside the map because they are children of the page and not of
// the command row. The other names depend on the current row, so "dump" is null during preparation
// and "plan" is null in live play; callers must test the result.
MenuButton* TouchMatchScreen::button(const std::string& name) const {
    if (name == "ready") return ready_;
    if (name == "start") return start_;
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second.data();
}

void TouchMatchScreen::build_controls(const std::string& phase) {
    if (!controls_) return;
    // The same phase with a ready button present needs new values but no new widgets. The
    // comparison is on the exact phase string, so going from "prep" to "countdown" does rebuild,
    // although both use the same set of buttons.
    if (row_phase_ == phase && ready_) {
        refresh();
        return;
    }
    row_phase_ = phase;
    game_.wipe_children(controls_);
    // Must be emptied along with the widgets: the names of the previous row would otherwise stay
    // in the map, and refresh would go on walking over them.
    buttons_.clear();
    const bool prep = phase == "prep" || phase == "countdown";
    // Makes one mode button. The kind string is both the map key and the value stored as prep_edit
    // or passed to set_action, and refresh highlights a button by comparing that key with the
    // current mode. The three must stay the same word.
    auto mode = [this](const char* kind, const QString& text, double x, double w, bool prep_mode) {
        const std::string k = kind;
        buttons_[k] = tap_button(controls_, text, QRectF(x, 0, w, 40), [this, k, prep_mode] {
            if (prep_mode) {
                game_.prep_edit = k;
                game_.refresh_ui();
            } else {
                game_.set_action(k);
            }
        });
    };
    if (prep) {
        // The row fills x = 12 to 438 with gaps of 4: 12 + 96 = 108, next at 112; 112 + 110 = 222,
        // next at 226; 336, next at 340; and 340 + 98 = 438. The live row below keeps the same
        // margins and gaps, so a changed width means moving the buttons after it.
        buttons_["base"] = tap_button(controls_, QStringLiteral("DÉPART"), QRectF(12, 0, 96, 40), [this] {
            game_.prep_edit = "base";
            game_.refresh_ui();
        });
        mode("route", QStringLiteral("OBSTACLE"), 112, 110, true);
        mode("lane", QStringLiteral("PRÉ-BUNK"), 226, 110, true);
        buttons_["plan"] = tap_button(controls_, QStringLiteral("PLAN 1"), QRectF(340, 0, 98, 40), [this] {
            // The plan slots in turn (the plan picker is a later modal).
            const int next = (game_.strategy_index + 1) % 3;
            game_.issue("tactic", 0, next);
            game_.refresh_ui();
        });
    } else {
        mode("move", QStringLiteral("DÉPLACER"), 12, 112, false);
        mode("fire", QStringLiteral("TIRER"), 128, 112, false);
        buttons_["dump"] = tap_button(
            controls_, QStringLiteral("DUMP"), QRectF(244, 0, 112, 40),
            [this] {
                // A refused order is reported with a toast; the refresh follows in both cases.
                if (!game_.give_order(game_.selected, "dump"))
                    game_.toast("Dump indisponible : aucun adversaire accessible.");
                game_.refresh_ui();
            },
            true);
        buttons_["dump"]->setToolTip(
            QStringLiteral("Charge le plus proche : vitesse +20 %, taille +25 %. Après une "
                           "touche, repli à l’obstacle. Nouveau Dump possible dès la touche."));
        buttons_["power"] = tap_button(
            controls_, QStringLiteral("S"), QRectF(360, 0, 78, 40),
            [this] { game_.activate_power(game_.selected); }, true);
    }
    for (auto& [k, b] : buttons_)
        b->show();
    // The ready button belongs to the page, so wiping the row leaves it in place and it is
    // replaced separately. deleteLater keeps the old button alive until control is back in the
    // event loop, so a rebuild begun inside its own click handler does not destroy it mid-call.
    if (ready_) ready_->deleteLater();
    ready_ = tap_button(
        page_, QStringLiteral("PRÊT · LANCER"), QRectF(12, 752, 426, 38),
        [this] {
            Simulation* s = engine();
            if (!s) return;
            // One button serves two commands, chosen at the moment of the tap: forfeit in live
            // play, ready in the other phases. The engine is fetched again for the same reason,
            // since the phase may have moved on since the row was built.
            game_.issue(s->phase == "live" ? "forfeit" : "ready");
            game_.build_sidebar();
            game_.refresh_ui();
        },
        true);
    ready_->show();
    refresh();
}

// The first matching case wins, so the order of the tests is the priority: elimination hides
// everything else, the preparation modes come next, then reload, suppression and the two dump
// states. The action hint appears when none of these applies. Returns an empty text without an
// engine or with fewer than five players, which the clamp to 0..4 relies on.
QString TouchMatchScreen::status_text() const {
    const Simulation* s = engine();
    if (!s || s->players.size() < 5) return {};
    const int sel = std::clamp(game_.selected, 0, 4);
    const SimPlayer& p = s->players[sel];
    const QString name = name_of(p);
    const bool prep = s->phase == "prep" || s->phase == "countdown";
    if (!p.alive) return name + QStringLiteral(" · ÉLIMINÉ");
    if (prep && game_.prep_edit == "base") return name + QStringLiteral(" · place au départ");
    if (prep && game_.prep_edit == "route") return name + QStringLiteral(" · choisir l’obstacle");
    if (prep && game_.prep_edit == "lane") return name + QStringLiteral(" · zone de pré-bunk");
    if (p.reload > 0) {
        QString t = name + QStringLiteral(" · RECHARGE");
        if (p.reload_result == "perfect")
            t += QStringLiteral(" · RECHARGE RAPIDE");
        else if (p.reload_result == "late")
            t += QStringLiteral(" · APPUI TARDIF");
        else if (Simulation::reload_window(p))
            t += QStringLiteral(" · MAINTIENS LA CARTE");
        return t;
    }
    if (p.suppressed > 0) return name + QStringLiteral(" · SOUS PRESSION · tes ordres restent actifs");
    if (p.dump_active) return name + QStringLiteral(" · DUMP · CHARGE");
    if (p.dump_returning) return name + QStringLiteral(" · repli à l’obstacle");
    if (game_.action == "fire") return name + QStringLiteral(" · TIRER · touche une cible");
    return name + QStringLiteral(" · DÉPLACER · touche un obstacle");
}

// Copies the engine state into the widgets and can be called at any time after construction. It
// does nothing until ten players exist; the selected slot is clamped to 0..4, the indices used
// here for the user's own players.
void TouchMatchScreen::refresh() {
    Simulation* s = engine();
    if (!s || !page_ || s->players.size() < 10) return;
    const std::string& ph = s->phase;
    const bool prep = ph == "prep" || ph == "countdown";
    const int sel = std::clamp(game_.selected, 0, 4);
    const SimPlayer& me = s->players[sel];
    // Header.
    score_->setText(QStringLiteral("%1 – %2").arg(s->score[0]).arg(s->score[1]));
    score_->setToolTip(QStringLiteral("Race to %1 · premier à %1 points").arg(s->rules.score_victoire));
    // Fractions are cut off and negative values become zero: 75.9 gives 75 and shows "01:15", and
    // 0.9 already shows "00:00".
    const int secs = std::max(0, static_cast<int>(s->clock));
    clock_->setText(QStringLiteral("%1:%2")
                        .arg(secs / 60, 2, 10, QLatin1Char('0'))
                        .arg(secs % 60, 2, 10, QLatin1Char('0')));
    status_->setText(status_text());
    // Command row.
    for (auto& [k, b] : buttons_) {
        if (!b) continue;
        const bool is_mode = k == "route" || k == "lane" || k == "move" || k == "fire" || k == "base";
        const std::string current = prep ? game_.prep_edit : game_.action;
        if (is_mode) {
            b->setEnabled((ph == "prep" || ph == "live") && me.alive);
            b->set_shine(k == current);
            StyleBox box = b->box(MenuButton::Normal);
            // Marks a route or lane already stored for the selected player; a lane counts as
            // stored when its x is not negative. The current mode takes precedence in the fill
            // colour, so the green appears on stored modes that are not being edited.
            const bool set = (k == "route" && s->plan_set[sel]) || (k == "lane" && s->fire_plans[sel].x >= 0);
            box.fill = k == current ? QColor(0xff, 0x85, 0x0d) : set ? QColor(0x20, 0x5c, 0x4e) : Main::PANEL;
            box.border = k == current ? QColor(0xff, 0xad, 0x4d) : QColor(0x35, 0x51, 0x5b);
            // The same box goes to four states, so hovering or pressing does not drop the
            // highlight.
            for (MenuButton::State st :
                 {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus}) {
                b->set_box(st, box);
                b->set_font_color(st, k == current ? Main::BG : Main::TEXT);
            }
        }
    }
    if (MenuButton* plan = button("plan")) {
        plan->setText(QStringLiteral("PLAN %1").arg(game_.strategy_index + 1));
        plan->setEnabled(ph == "prep");
    }
    if (MenuButton* base = button("base")) base->setEnabled(ph == "prep");
    if (MenuButton* dump = button("dump")) {
        dump->setText(me.dump_active ? QStringLiteral("DUMP…") : QStringLiteral("DUMP"));
        dump->setEnabled(ph == "live" && me.alive && !me.dump_active);
    }
    if (MenuButton* power = button("power")) {
        // An active power is tested before a used one, so the label reads "ACTIF" while it runs
        // and "UTILISÉ" afterwards if the engine has marked it used.
        power->setText(!me.power_active.empty() ? QStringLiteral("S · ACTIF")
                       : s->powers_used[sel]    ? QStringLiteral("S · UTILISÉ")
                                                : QStringLiteral("S"));
        power->setEnabled(ph == "live" && me.alive);
    }
    if (ready_) {
        ready_->setVisible(ph == "prep" || ph == "countdown" || ph == "live");
        ready_->setEnabled(ph == "prep" || ph == "live");
        ready_->setText(ph == "live" ? QStringLiteral("ABANDONNER") : QStringLiteral("PRÊT · LANCER"));
    }
    deck_->refresh();
    // Has to come last: it overrides the visibility given to ready_ above. In the countdown, for
    // example, ready_ is made visible there and hidden again here, because the start button takes
    // its place.
    refresh_start();
}

void TouchMatchScreen::submit_start() {
    Simulation* s = engine();
    if (!s || start_pending_) return;
    // The pending flag is set when the command is accepted, so a refused attempt can be repeated.
    // Once set, it blocks further taps until refresh_start clears it for a new point or a return
    // to preparation.
    if (game_.issue("start_timing")) start_pending_ = true;
    refresh_start();
}

void TouchMatchScreen::refresh_start() {
    Simulation* s = engine();
    if (!s || !start_) return;
    // start_point_ begins at -1, so the first call normally takes this branch. Later it clears the
    // pending attempt when the point number changes.
    if (s->point_number != start_point_ || s->phase == "prep") {
        start_point_ = s->point_number;
        start_pending_ = false;
    }
    const double offset = game_.start_timing_offset();
    const bool has_result = !s->start_results[0].empty();
    // Visible through the whole countdown and in live play up to an offset of 1.0. After that it
    // stays for an attempt or its result until point_time reaches 3.0: at offset 1.2 it is gone if
    // nothing was tried, but still there at point_time 2.5 with a result to read.
    const bool shown =
        s->phase == "countdown" ||
        (s->phase == "live" && (offset <= 1.0 || ((has_result || start_pending_) && s->point_time < 3.0)));
    start_->setVisible(shown);
    start_->setEnabled(shown && !start_pending_ && !has_result);
    if (has_result)
        start_->setText(QString::fromStdString(s->start_results[0]));
    else
        start_->setText(QStringLiteral("DÉPART !"));
    if (shown) start_->raise();
    if (controls_) controls_->setVisible(!shown);
    if (ready_) ready_->setVisible(!shown && (s->phase == "prep" || s->phase == "live"));
}

void TouchMatchScreen::reorder_cards() {
    // The page is 900 logical pixels high, so the deck sits flush with its bottom edge.
    if (deck_) deck_->layout(0, 900 - MatchDeck::HEIGHT, 450);
}

void TouchMatchScreen::overlay_redraw() {
    // The step is the elapsed time since the previous call, held at zero if the main object's time
    // has gone backwards.
    const double dt = std::max(0.0, game_.elapsed - last_elapsed_);
    last_elapsed_ = game_.elapsed;
    // Page layout does not reach a detached view, so it copies the overlay's size. This must
    // precede the size check below, which refits the camera when the size has changed.
    if (detached_ && view_ && overlay_ && view_->size() != overlay_->size()) view_->resize(overlay_->size());
    if (view_ && view_->size() != view_size_) {
        view_size_ = view_->size();
        view_->fit_camera();
    }
    if (overlay_) overlay_->frame(dt);
    if (deck_) deck_->frame(dt);
    // The button's time limits run out without a phase change, so they are checked here while it
    // is visible. Showing it again is left to refresh.
    if (start_ && start_->isVisible()) refresh_start();
}

void TouchMatchScreen::overlay_player_impact(const json& pos) {
    if (overlay_) overlay_->player_impact(pos);
}

void TouchMatchScreen::load_strategy(int index) {
    Simulation* s = engine();
    // Skips the load when this plan is already the one loaded for the current point. The same
    // index is loaded again once the point number differs.
    if (!s || (game_.strategy_point == s->point_number && game_.strategy_index == index)) return;
    game_.load_strategy(index);
}

void TouchMatchScreen::next_point() {
    Simulation* s = engine();
    if (!s) return;
    if (game_.modal) game_.close_modal();
    game_.menu_open = false;
    // The phase test keeps a point from being skipped: after a forfeit the engine may already be
    // preparing the next one, and this then just closes the result and redraws.
    if (s->phase == "point_end") s->next_point();
    if (game_.arena) game_.arena->reset_effects();
    game_.build_sidebar();
    game_.refresh_ui();
}

void TouchMatchScreen::show_result() {
    Simulation* s = engine();
    // A forfeited point is over when its towel cue ends, with the next point already in preparation.
    if (!s || (s->phase != "point_end" && s->phase != "match_end" && s->phase != "prep")) return;
    const bool end = s->phase == "match_end";
    // In "prep" the engine already counts the coming point, so the finished one is one less: with
    // point_number 4 the title reads "POINT 3 TERMINÉ".
    const int point = s->phase == "prep" ? s->point_number - 1 : s->point_number;
    QString title = end ? (s->winner == 0 ? QStringLiteral("VICTOIRE") : QStringLiteral("DÉFAITE"))
                        : QStringLiteral("POINT %1 TERMINÉ").arg(point);
    QWidget* panel = game_.modal_base(title, 420);
    if (!panel) return;
    panel->setObjectName(QStringLiteral("ResultModal"));
    QLabel* score = game_.label(panel,
                                QStringLiteral("%1  %2 – %3  %4")
                                    .arg(QString::fromStdString(s->team_names[0]))
                                    .arg(s->score[0])
                                    .arg(s->score[1])
                                    .arg(QString::fromStdString(s->team_names[1])),
                                QRectF(36, 96, 588, 60), 24, Main::TEXT, true);
    score->setAlignment(Qt::AlignCenter);
    QLabel* reason = game_.paragraph(panel, QString::fromStdString(s->reason), QRectF(36, 166, 588, 60), 22);
    reason->setAlignment(Qt::AlignCenter);
    if (end) {
        game_.button(
            panel, QStringLiteral("RETOUR"), QRectF(36, 250, 588, 70),
            [this] {
                Main* g = &game_;
                // Leaving is deferred until after the click, and the lambda holds the main object
                // instead of this screen, so it does not depend on the screen still existing when
                // it runs.
                g->defer([g] { g->leave_match(); });
            },
            true);
    } else {
        auto* next = game_.button(
            panel, QStringLiteral("POINT SUIVANT"), QRectF(36, 250, 588, 70), [this] { next_point(); }, true);
        next->setObjectName(QStringLiteral("NextPoint"));
        game_.button(panel, QStringLiteral("QUITTER LE MATCH"), QRectF(36, 330, 588, 60),
                     [this] { game_.leave_match(); });
    }
}

void TouchMatchScreen::start_point_end_cue(bool show) {
    if (show) show_result();
}

bool TouchMatchScreen::issue(const std::string& kind, int slot) {
    return game_.issue(kind, slot);
}

void TouchMatchScreen::select_player(int slot) {
    // Slots 0 to 4 are accepted and others are ignored. In live play a drag in progress is
    // cancelled before the selection changes; in other phases it is left alone.
    if (slot < 0 || slot > 4) return;
    if (Simulation* s = engine(); s && s->phase == "live" && overlay_) overlay_->cancel_drag();
    game_.selected = slot;
    if (game_.audio) game_.audio->sound("clic");
    game_.build_sidebar();
    game_.refresh_ui();
}

void TouchMatchScreen::cancel_live_pointer() {
    if (overlay_) overlay_->cancel_live_pointer();
}

void TouchMatchScreen::cancel_pending_tap() {
    if (overlay_) overlay_->cancel_pending_tap();
}

} // namespace velkora
