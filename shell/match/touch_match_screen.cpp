/*
 * Builds the touch match screen, fits it to the window and handles the change from one point to
 * the next. build() hands the screen and its arena bridge to the main object, runs the arena's
 * setup to the end, and only then makes the command row and shows the field. After that
 * overlay_redraw() does the work of each frame, and reflow() places the widgets when the logical
 * window size changes. reflow() must set w_, h_ and dx_ before the other layout methods run, since
 * they read them. Lower controls are measured up from the page's bottom, and orders go to the
 * simulation through the main object.
 */
#include "shell/match/touch_match_screen.h"

#include <QGuiApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/match/ammo_ui.h"
#include "shell/arena_bridge.h"
#include "shell/match/field_overlay.h"
#include "shell/kit_panel.h"
#include "shell/loading_status.h"
#include "shell/main.h"
#include "shell/match/match_deck.h"
#include "shell/menu_button.h"
#include "shell/match/tap_button.h"
#include "shell/windows_render.h"
#include "view3d/arena_view.h"

namespace velkora {

using json = nlohmann::json;

namespace {
// Height the field leaves free on the page: the header plus the controls below the field. The live
// phase needs less, so the field grows by 32 px when it begins.
constexpr double PREP_FIELD_MARGIN = 282, LIVE_FIELD_MARGIN = 250;
// The start-timing hint, the highest line over the live field, stands 238 px above the bottom.
constexpr double LIVE_FIELD_COVER = 238 - (LIVE_FIELD_MARGIN - TouchMatchScreen::HEADER);
// Room kept beyond both ends of the field for the seat discs and the figures on the bases (a
// figure lying at its base reaches about 1.5 m past the field's end).
constexpr double FIELD_END_MARGIN = 20;
// A line over the field: light ink on a dark pill.
QString pill(const QColor& ink) {
    // The number in braces is not Qt style syntax, so this text is meant for Logical::set_style,
    // to which both callers pass it.
    return QStringLiteral("QLabel { color: %1; background: rgba(12, 26, 34, 215); border-radius: {10}px; }")
        .arg(ink.name());
}

// A plain coloured band: the kit panel without its rounded corners and border.
KitPanel* flat_panel(Main& game, QWidget* parent, const QRectF& rect, const QColor& fill) {
    KitPanel* panel = game.panel(parent, rect, fill, Qt::transparent);
    StyleBox flat = panel->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    panel->set_box(flat);
    return panel;
}
} // namespace

// Creates the match screen and makes it the main object's current one. Returns false if there is
// no simulation or scene to build on, or if the screen was replaced while the arena was being
// built. Processing is off during the build, so the match does not advance behind a half-made
// field.
bool TouchMatchScreen::build(Main& game) {
    if (!game.sim || !game.sim->simulation() || !game.scene_ui) return false;
    game.set_processing(false);
    auto screen = std::make_unique<TouchMatchScreen>(game);
    TouchMatchScreen* self = screen.get();
    // The main object owns the screen from here; self is a plain pointer, good only as long as
    // touch_ui holds it.
    game.touch_ui = std::move(screen);
    game.arena = std::make_unique<ArenaBridge>(game, self->view_);
    // Under the loading overlay the arena is built over several frames, so the overlay keeps
    // drawing; the screen gives up when it was replaced meanwhile.
    if (!build_arena(game, self, !game.loading_status.isNull())) return false;
    self->overlay_->show();
    // The rows come after the arena, because build_controls() ends with a refresh and a reflow,
    // and the reflow fits the camera to the field.
    self->build_controls(game.sim->phase());
    game.arena->sync(game.selected, 1);
    self->refresh();
    self->reflow();
    // A detached view stays hidden for good, as showing it would open a window of its own.
    if (self->view_ && !self->detached_) self->view_->show();
    game.set_processing(true);
    return true;
}

// Runs the arena's setup step by step. Cooperative mode lets a frame pass between steps; otherwise
// the loop runs through without a pause. False means that the screen was replaced during one of
// those frames, and the caller must not touch self again.
bool TouchMatchScreen::build_arena(Main& game, TouchMatchScreen* self, bool cooperative) {
    ArenaPort* bridge = game.arena.get();
    // `self` is only touched while the main object still holds it as its match screen.
    auto current = [&] { return game.touch_ui.get() == self && game.arena.get() == bridge && self->view_; };
    Arena& arena = self->view_->arena();
    arena.begin_setup(game.data, game.selected_layout);
    while (!arena.setup_step()) {
        if (!cooperative) continue;
        // The frame below runs an event loop in which the screen may be destroyed, and then
        // self->view_ can no longer be read. This local guard turns null if the view goes, and it
        // is tested before anything is reached through the view or self.
        QPointer<ArenaView> view = self->view_;
        next_frame(game);
        if (!view || !current()) return false;
    }
    self->view_->show_built(true);
    return true;
}

void TouchMatchScreen::next_frame(Main& game) {
    // The build runs inside a frame of the loading overlay, whose timer does not fire again until
    // that frame returns: let a frame's time pass with its painting, then run the next frame here.
    QEventLoop wait;
    QTimer::singleShot(FRAME_MS, &wait, &QEventLoop::quit);
    // User input is held back in this nested loop, so no press is handled while the screen is half
    // built. Timers and painting still run.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Asked for again after the loop, since the events run in it may have changed the main object.
    if (game.frames()) game.frames()->tick();
}

// Registers build() as the main object's way to make its match screen. It also adds an action that
// shows the bare arena of the selected layout, with no simulation or controls.
void TouchMatchScreen::install(Main& game) {
    game.match_screen_factory = &TouchMatchScreen::build;
    Main* g = &game;
    ActionTag::set(&game, QStringLiteral("qa:arena"), [g] {
        g->clear_scene();
        g->canvas()->set_full_bleed(true);
        g->canvas()->set_backdrop(Main::BG);
        auto* view = new ArenaView(g->scene_ui);
        view->setObjectName(QStringLiteral("ArenaTest"));
        Logical::place(view, QRectF(0, HEADER, COLUMN, MIN_H - PREP_FIELD_MARGIN));
        view->show_layout(g->data, g->selected_layout);
        view->show();
    });
}

// Makes the widgets at their base-size places; reflow() later moves them to fit the window.
// Siblings made later lie on top, so the order of creation is also the stacking order, apart from
// the explicit raises.
TouchMatchScreen::TouchMatchScreen(Main& game) : game_(game) {
    game.canvas()->set_backdrop(Main::BG);
    KitPanel* page = flat_panel(game, game.scene_ui, QRectF(0, 0, COLUMN, MIN_H), Main::BG);
    page->setObjectName(QStringLiteral("TouchMatch"));
    page_ = page;
    build_header();
    // Field viewport, hidden until the build ends. The offscreen platform has no OpenGL: there the
    // arena's view stays a hidden window of its own (a GL child would break the page's drawing)
    // and the overlay keeps the camera's projection.
    detached_ = QGuiApplication::platformName() == QStringLiteral("offscreen");
    // Without a parent no widget deletes the view, so the destructor does it in that case.
    view_ = new ArenaView(detached_ ? nullptr : page);
    view_->setObjectName(QStringLiteral("FieldViewport"));
    view_->hide();
    const QRectF field = field_rect();
    if (detached_)
        view_->resize(field.size().toSize());
    else
        Logical::place(view_, field);
    // Made after the view so that it lies over the field.
    overlay_ = new FieldOverlay(game, view_->arena(), page);
    Logical::place(overlay_, field);
    overlay_->hide(); // shown once the arena is built
    // Notice line: the main object's toasts show here.
    QLabel* notice = game.label(page, QString(), QRectF(12, 672, 426, 20), 13, Main::TEXT, true);
    notice->setObjectName(QStringLiteral("Notice"));
    notice->setAlignment(Qt::AlignCenter);
    // The line lies over the field and may reach the buttons, so touches must pass through it. The
    // status and hint lines are set up the same way.
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    Logical::set_style(notice, pill(Main::TEXT));
    // Hidden or not is a signal here: refresh_start() reads it to decide whether the status and
    // hint lines give way.
    notice->hide();
    game.notice_label = notice;
    // Status line, DÉPART, the plan button, the command row container.
    status_ = game.label(page, QString(), QRectF(12, 668, 426, 24), 13, Main::GOLD, true);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // "base" has no button in the command row, so pressing this one clears the highlight there.
    base_ = tap_button(page, QStringLiteral("DÉPART"), QRectF(12, 696, 96, 34), [this] {
        game_.prep_edit = "base";
        game_.refresh_ui();
    });
    base_->setObjectName(QStringLiteral("BaseButton"));
    plan_ = tap_button(page, QStringLiteral("PLAN 1"), QRectF(114, 696, 96, 34),
                       [this] { game_.show_strategy_picker(); });
    plan_->setObjectName(QStringLiteral("PlanButton"));
    // Holds the command row and nothing else, because build_controls() wipes its children at each
    // change of phase.
    auto* controls = new QWidget(page);
    controls->setObjectName(QStringLiteral("Controls"));
    Logical::place(controls, QRectF(0, 736, COLUMN, 36));
    controls->show();
    controls_ = controls;
    deck_ = std::make_unique<MatchDeck>(game, page);
    // Start timing and its hint line.
    start_ = tap_button(
        page, QStringLiteral("BOOST AU BUZZER"), QRectF(12, 684, 426, 46), [this] { submit_start(); }, true);
    start_->setObjectName(QStringLiteral("StartTiming"));
    start_->setFont(game.bold);
    Logical::set_font_size(start_, 15);
    start_->setToolTip(QStringLiteral("Facultatif : une tentative par point. Au buzzer final : vitesse +10 % "
                                      "pendant 2 s ; timing raté : −10 % "
                                      "pendant 2 s ; départ franchement anticipé : un joueur OUT."));
    // refresh_start() alone decides when the start button and its hint are shown.
    start_->hide();
    start_hint_ = game.label(page, QString(), QRectF(12, 662, 426, 20), 12, Main::TEXT, false);
    start_hint_->setObjectName(QStringLiteral("StartHint"));
    start_hint_->setAlignment(Qt::AlignCenter);
    start_hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    Logical::set_style(start_hint_, pill(Main::GOLD));
    start_hint_->hide();
    // Counted paint.
    ammo_ = tap_button(page, QStringLiteral("BILLES · MAX"), QRectF(12, 678, 274, 40), [this] {
        AmmoUi::cycle(game_);
        game_.refresh_ui();
    });
    ammo_->setObjectName(QStringLiteral("AmmoButton"));
    ammo_->setToolTip(
        QStringLiteral("Appuie pour alterner Max, Éco (5 billes/s) et Pause. Les 30 dernières : "
                       "deux billes maximum par nouvel ordre Tirer, espacé d’une seconde."));
    ammo_->hide();
    // The notice stays above the lines it may cover.
    notice->raise();
    // Reflows only if the logical size really changed. The page as context ends the connection
    // when the page dies, but the lambda uses this object, whose life is separate, so the
    // destructor must disconnect too.
    rescaled_ = QObject::connect(game.canvas(), &Canvas::rescaled, page, [this](double) {
        if (game_.canvas() && game_.canvas()->logical_size() != last_size_) reflow();
    });
}

// The band spans the whole window, while the labels and MENU sit in a second widget of the
// column's width. reflow() can therefore centre them by moving one widget.
void TouchMatchScreen::build_header() {
    Simulation* s = engine();
    header_band_ = flat_panel(game_, page_, QRectF(0, 0, COLUMN, HEADER), QColor(0x0c, 0x1a, 0x22));
    header_band_->setObjectName(QStringLiteral("HeaderBand"));
    auto* header = new QWidget(page_);
    header->setObjectName(QStringLiteral("Header"));
    Logical::place(header, QRectF(0, 0, COLUMN, HEADER));
    header->show();
    header_ = header;
    game_.label(header, QStringLiteral("ADVERSAIRE"), QRectF(10, 3, 140, 14), 10, Main::MUTED, true);
    hint_ = game_.label(header, QString(), QRectF(10, 17, 140, 22), 15, Main::CORAL, true);
    // The tooltip holds the full opponent name and is the source from which reflow() cuts the
    // visible text. Without a simulation both stay empty.
    if (s) hint_->setToolTip(QString::fromStdString(s->team_names[1]));
    score_ = game_.label(header, QString(), QRectF(150, 4, 150, 34), 26, Main::TEXT, true);
    score_->setAlignment(Qt::AlignCenter);
    game_.panel(header, QRectF(300, 7, 66, 28), Main::PANEL);
    clock_ = game_.label(header, QString(), QRectF(300, 7, 66, 28), 15, Main::GOLD, true);
    clock_->setAlignment(Qt::AlignCenter);
    menu_ = tap_button(
        header, QStringLiteral("MENU"), QRectF(372, 5, 72, 32), [this] { game_.pause_menu(); }, true);
    menu_->setObjectName(QStringLiteral("MenuButton"));
    // MENU stands out from every other button: gold with dark ink.
    StyleBox box = menu_->box(MenuButton::Normal);
    box.fill = QColor(0xff, 0xc9, 0x4a);
    box.border = QColor(0xff, 0xe3, 0x9a);
    box.margins = QMarginsF(4, 0, 4, 0);
    StyleBox pressed = box;
    pressed.fill = QColor(0xe8, 0xae, 0x2c);
    // These three share one look; the pressed state gets its own darker box below.
    for (MenuButton::State st : {MenuButton::Normal, MenuButton::Hover, MenuButton::Focus}) {
        menu_->set_box(st, box);
        menu_->set_font_color(st, Main::BG);
    }
    menu_->set_box(MenuButton::Pressed, pressed);
    menu_->set_font_color(MenuButton::Pressed, Main::BG);
}

MenuButton* TouchMatchScreen::card(int slot) const {
    return deck_ ? deck_->card(slot) : nullptr;
}

// The connection goes first, so that a rescale cannot call into a dying object. The view is
// deleted here only when detached; otherwise it belongs to the page.
TouchMatchScreen::~TouchMatchScreen() {
    QObject::disconnect(rescaled_);
    if (detached_ && view_) delete view_.data();
}

Simulation* TouchMatchScreen::engine() const {
    return game_.engine_sim();
}

// The countdown counts as preparation, and so does the lack of a simulation, so the layout has a
// defined form before a match exists.
bool TouchMatchScreen::prep_phase() const {
    const Simulation* s = engine();
    return !s || s->phase == "prep" || s->phase == "countdown";
}

MenuButton* TouchMatchScreen::tap_button(QWidget* parent, const QString& text, const QRectF& rect,
                                         std::function<void()> fn, bool primary) {
    return TapButton::make(game_, parent, text, rect, std::move(fn), primary);
}

// Finds a button by name: the fixed ones first, then the cancel marks, the current row's modes,
// and last the shared controls such as "dump" or "power". Row names depend on the phase: "route"
// exists only in preparation, "move" only in the live row. An unknown name gives null.
MenuButton* TouchMatchScreen::button(const std::string& name) const {
    if (name == "ready") return ready_;
    if (name == "start") return start_;
    if (name == "base") return base_;
    if (name == "plan") return plan_;
    if (name == "emote") return emote_;
    if (name == "ammo") return ammo_;
    if (name == "menu") return menu_;
    // A prefix test; substr(5) then drops "mark:", so "mark:route" looks up "route".
    if (name.rfind("mark:", 0) == 0) {
        auto it = marks_.find(name.substr(5));
        return it == marks_.end() ? nullptr : it->second.data();
    }
    if (auto it = mode_buttons_.find(name); it != mode_buttons_.end()) return it->second;
    if (auto it = game_.selected_controls.find(name); it != game_.selected_controls.end()) return it->second;
    return nullptr;
}

// For a page 900 high the field is 618 high in preparation and 650 in the live phase. The phase is
// read at each call, so a change of phase needs a reflow to take effect.
QRectF TouchMatchScreen::field_rect() const {
    return QRectF(0, HEADER, w_, h_ - (prep_phase() ? PREP_FIELD_MARGIN : LIVE_FIELD_MARGIN));
}

// Places everything for the current window and phase. Below COLUMN by MIN_H the layout stops
// shrinking; a wider window centres the column, so 200 px of extra width give a dx_ of 100. The
// deck and the field use the full width.
void TouchMatchScreen::reflow() {
    if (!page_) return;
    const QSizeF window = game_.canvas() ? game_.canvas()->logical_size() : QSizeF(COLUMN, MIN_H);
    // Remembered so that overlay_redraw() and the rescale signal can tell whether a new layout is
    // needed.
    last_size_ = window;
    w_ = std::max(COLUMN, window.width());
    h_ = std::max(MIN_H, window.height());
    dx_ = (w_ - COLUMN) / 2;
    if (game_.scene_ui) Logical::place(game_.scene_ui, QRectF(0, 0, w_, h_));
    Logical::place(page_, QRectF(0, 0, w_, h_));
    if (header_band_) Logical::place(header_band_, QRectF(0, 0, w_, HEADER));
    if (header_) Logical::place(header_, QRectF(dx_, 0, COLUMN, HEADER));
    if (hint_) {
        // The opponent's name, cut to its box at the current scale.
        const QFontMetrics fm(hint_->font());
        // Cut from the tooltip and not from the label's own text, so a name shortened once gets
        // its letters back when there is more room.
        hint_->setText(fm.elidedText(hint_->toolTip(), Qt::ElideRight, hint_->width()));
    }
    const QRectF field = field_rect();
    if (overlay_) Logical::place(overlay_, field);
    if (view_) {
        if (detached_) {
            if (overlay_) view_->resize(overlay_->size());
        } else {
            Logical::place(view_, field);
        }
        // In the live phase the start-timing hint, the notice and the ammo button lie over the
        // field's bottom: the camera keeps the bases and their seats above them.
        WindowsRender::configure(view_, QSizeF(view_->size()));
        // The frame margins are logical sizes and the view works in its own pixels, hence the
        // factor. It comes from the overlay if there is one, since a detached view is not part of
        // the scaled page.
        const double k = Logical::factor_of(overlay_ ? static_cast<QWidget*>(overlay_) : view_.data());
        view_->set_field_frame((prep_phase() ? 0.0 : LIVE_FIELD_COVER) * k, FIELD_END_MARGIN * k);
        // Must follow set_field_frame(), so that the fit takes in the new margins.
        view_->fit_camera();
        // Noted so that the next frame does not fit the camera a second time.
        view_size_ = view_->size();
    }
    place_lower();
    reorder_cards();
}

// Places the controls between the field and the cards, measured from the bottom edge. The command
// row ends 128 px above it in both phases; the live row is taller and grows upwards. In
// preparation base, plan and ready share one line, at x, x + 102 and x + 204. In the live phase
// the ready button shrinks to the right, and the status line takes the left.
void TouchMatchScreen::place_lower() {
    const bool prep = prep_phase();
    const double x = dx_ + 12, b = h_;
    if (controls_) Logical::place(controls_, QRectF(dx_, b - (prep ? 164 : 176), COLUMN, prep ? 36 : 48));
    if (base_) Logical::place(base_, QRectF(x, b - 204, 96, 34));
    if (plan_) Logical::place(plan_, QRectF(x + 102, b - 204, 96, 34));
    if (ready_) {
        Logical::place(ready_,
                       prep ? QRectF(x + 204, b - 204, 222, 34) : QRectF(dx_ + 310, b - 205, 128, 30));
        Logical::set_font_size(ready_, prep ? 14 : 12);
    }
    if (status_) {
        Logical::place(status_, prep ? QRectF(x, b - 232, 426, 24) : QRectF(x, b - 205, 274, 30));
        Logical::set_font_size(status_, prep ? 13 : 12);
    }
    // These three overlap the places above on purpose: refresh_start() shows them in turn with
    // what they cover.
    if (ammo_) Logical::place(ammo_, QRectF(x, b - 222, 274, 40));
    if (start_) Logical::place(start_, QRectF(x, b - 216, 426, 46));
    if (start_hint_) Logical::place(start_hint_, QRectF(x, b - 238, 426, 20));
    // The notice's place depends on dx_ and h_, so it has to be worked out again after they
    // change.
    refresh_start();
}

// The deck stands on the page's bottom edge and gets both the column's offset and the full width.
void TouchMatchScreen::reorder_cards() {
    if (deck_) deck_->layout(dx_, h_ - MatchDeck::HEIGHT, w_);
}

// Work of one frame. Layout comes before drawing, so the overlay and the cards are drawn at the
// sizes of this frame.
void TouchMatchScreen::overlay_redraw() {
    // Never negative: if the main clock is set back, the step is zero instead of running
    // animations backwards.
    const double dt = std::max(0.0, game_.elapsed - last_elapsed_);
    last_elapsed_ = game_.elapsed;
    if (game_.canvas() && game_.canvas()->logical_size() != last_size_) reflow();
    if (detached_ && view_ && overlay_ && view_->size() != overlay_->size()) view_->resize(overlay_->size());
    // Covers a view resized outside reflow(): the camera must fit the new size, or the overlay and
    // the field would not match.
    if (view_ && view_->size() != view_size_) {
        view_size_ = view_->size();
        view_->fit_camera();
    }
    if (overlay_) overlay_->frame(dt);
    if (deck_) deck_->frame(dt);
    // The countdown number and the timing limits move with the clock, not with events, so they are
    // checked on each frame.
    refresh_start();
}

void TouchMatchScreen::overlay_player_impact(const json& pos) {
    if (overlay_) overlay_->player_impact(pos);
}

// Loads a plan unless it is already loaded for this point. The point number is part of the test:
// the same index is loaded again when a new point begins.
void TouchMatchScreen::load_strategy(int index) {
    Simulation* s = engine();
    if (!s || (game_.strategy_point == s->point_number && game_.strategy_index == index)) return;
    game_.load_strategy(index);
}

// Leaves the result window and goes on. After a forfeited point the simulation is already in
// preparation, so it is not advanced a second time; only the window, the effects and the controls
// are reset.
void TouchMatchScreen::next_point() {
    Simulation* s = engine();
    if (!s) return;
    // The point ends first: closing the result modal at a point's end would open it again.
    if (s->phase == "point_end") s->next_point();
    if (game_.modal) game_.close_modal();
    game_.menu_open = false;
    if (game_.arena) game_.arena->reset_effects();
    game_.build_sidebar();
    game_.refresh_ui();
}

// Opens the result window after a point or the match; in other phases it does nothing.
void TouchMatchScreen::show_result() {
    Simulation* s = engine();
    // A forfeited point is over when its towel cue ends, with the next point already in preparation.
    if (!s || (s->phase != "point_end" && s->phase != "match_end" && s->phase != "prep")) return;
    const bool end = s->phase == "match_end";
    // In preparation the number has already moved on: with point 4 being prepared, the title
    // speaks of point 3.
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
                // Deferred so that leaving does not happen inside the button's own handler. It
                // captures the main object and not this screen, which may be gone by the time it
                // runs.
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

bool TouchMatchScreen::issue(const std::string& kind, int slot) {
    return game_.issue(kind, slot);
}

// Makes one of the user's five players, slots 0 to 4, the selected one; another slot is ignored.
// In the live phase a drag begun for the former player is dropped first, so that it cannot end as
// an order for the new one.
void TouchMatchScreen::select_player(int slot) {
    if (slot < 0 || slot > 4) return;
    if (Simulation* s = engine(); s && s->phase == "live" && overlay_) overlay_->cancel_drag();
    game_.selected = slot;
    if (game_.audio) game_.audio->sound("clic");
    game_.build_sidebar();
    game_.refresh_ui();
}

// One tutorial at a time: while training_ is set, a further call changes nothing. Its layer is a
// child of the scene, not of this page.
void TouchMatchScreen::add_tutorial() {
    if (!game_.scene_ui || training_) return;
    auto* layer = new Tutorial(game_, game_.scene_ui);
    training_ = layer;
    layer->setup();
}

// This call and the next do nothing in a match without a tutorial, so callers need not check for
// one.
void TouchMatchScreen::tutorial_before_frame() {
    if (training_) training_->before_frame();
}

void TouchMatchScreen::tutorial_point_ended() {
    if (training_) training_->point_ended();
}

// Pointer state lives in the overlay; this call and the next just pass the request on, and do
// nothing without one.
void TouchMatchScreen::cancel_live_pointer() {
    if (overlay_) overlay_->cancel_live_pointer();
}

void TouchMatchScreen::cancel_pending_tap() {
    if (overlay_) overlay_->cancel_pending_tap();
}

} // namespace velkora
