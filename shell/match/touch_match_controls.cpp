// The match screen's command rows, its refresh from the simulation and the start-timing control.
#include <QAbstractButton>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "engine/ammunition.h"
#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/match/ammo_ui.h"
#include "shell/main.h"
#include "shell/match/match_deck.h"
#include "shell/match/match_emotes.h"
#include "shell/menu_button.h"
#include "shell/match/touch_match_screen.h"

namespace velkora {

namespace {
// Row colours set by style_mode: orange marks the current mode, SET_FILL a preparation mode whose
// plan is already stored.
const QColor ORANGE_FILL(0xff, 0x85, 0x0d), ORANGE_EDGE(0xff, 0xad, 0x4d), SET_FILL(0x20, 0x5c, 0x4e),
    PLAIN_EDGE(0x35, 0x51, 0x5b);
// Colours of the start-timing button: blue in the countdown, green for "press now" or a perfect
// result, orange for a late press or a miss, red for a false start.
const QColor START_BLUE(0x2d, 0x6a, 0x93), START_GREEN(0x2f, 0x9e, 0x5f), START_ORANGE(0xe0, 0x80, 0x1f),
    START_RED(0xcf, 0x3f, 0x3a);
// Two mode buttons of 138 with gaps of 6 take 288 of the 426 px row, which leaves 138 for the
// emote button: three equal widths.
constexpr double PREP_MODE_W = 138, ROW_GAP = 6, MARK_W = 32;

// Display name from the stats' "nom" entry. The type is tested before the read because the JSON
// getter throws on another type; without a usable entry the name is the slot counted from 1, so
// slot 0 gives "Joueur 1".
QString name_of(const SimPlayer& p) {
    return p.stats.is_object() && p.stats.contains("nom") && p.stats["nom"].is_string()
               ? QString::fromStdString(p.stats["nom"].get<std::string>())
               : QStringLiteral("Joueur %1").arg(p.slot + 1);
}

// The full set of states, for style_start, which must overwrite the look of each one.
const std::array<MenuButton::State, 5> ALL_STATES = {
    MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus, MenuButton::Disabled};
} // namespace

// Makes the command row for the given phase. A call with the phase already built only refreshes
// and places the existing buttons, so it is cheap to repeat. Any change of phase rebuilds, even
// from "prep" to "countdown", which share a row.
void TouchMatchScreen::build_controls(const std::string& phase) {
    if (!controls_) return;
    // 1.
    if (row_phase_ == phase && !mode_buttons_.empty() && ready_) {
        refresh();
        reflow();
        return;
    }
    // 2.
    row_phase_ = phase;
    // The name maps are cleared together with the widgets, so button() cannot find an entry of the
    // former row. The row builder and the lines after it fill them again.
    game_.wipe_children(controls_);
    controls_->show();
    game_.selected_controls.clear();
    mode_buttons_.clear();
    marks_.clear();
    emote_ = nullptr;
    game_.sidebar_phase = phase;
    // 3-5.
    if (phase == "prep" || phase == "countdown")
        build_prep_row();
    else
        build_live_row();
    // Has no place on either row: it is made 1 by 1 and hidden, but registered so that
    // button("shoot") still finds it.
    MenuButton* shoot = tap_button(controls_, QStringLiteral("TIR"), QRectF(0, 0, 1, 1), [this] {
        game_.issue("shoot", game_.selected);
        game_.refresh_ui();
    });
    shoot->hide();
    game_.selected_controls["shoot"] = shoot;
    // 6. The ready button, recreated with every row: forfeit when the press finds the point live.
    if (ready_) {
        // The ready button is a child of the page, so wiping controls_ does not remove it. Hiding
        // takes it off the screen at once, while deleteLater waits for the event loop, so a press
        // still being handled by it ends on a live object.
        ready_->hide();
        ready_->deleteLater();
    }
    ready_ = tap_button(
        page_, QStringLiteral("PRÊT · LANCER"), QRectF(12, 696, 222, 34),
        [this] {
            Simulation* s = engine();
            if (!s) return;
            game_.issue(s->phase == "live" ? "forfeit" : "ready");
            game_.build_sidebar();
            game_.refresh_ui();
        },
        true);
    ready_->setObjectName(QStringLiteral("ReadyButton"));
    ready_->show();
    // 7.
    refresh();
    reflow();
}

// Preparation row, 36 high like its container. A press on a mode button changes game_.prep_edit,
// from which refresh() derives the highlighted button and status_text() its line.
void TouchMatchScreen::build_prep_row() {
    auto mode = [this](const char* kind, const QString& text, double x) {
        const std::string k = kind;
        MenuButton* b = tap_button(controls_, text, QRectF(x, 0, PREP_MODE_W, 36), [this, k] {
            game_.prep_edit = k;
            if (training_) training_->minimize();
            game_.refresh_ui();
        });
        b->show();
        mode_buttons_[k] = b;
        // The cancel mark covers the last 32 px of its mode button: for "route" it starts at 12 +
        // 138 - 32 = 118. The -1 in the slot argument is the same one refresh() passes to
        // refresh_plan_action. Without a mark, no entry is made and button("mark:route") gives
        // null.
        MenuButton* mark = game_.add_plan_cancel(controls_, b, -1, k, QPointF(x + PREP_MODE_W - MARK_W, 0),
                                                 QSizeF(MARK_W, 36));
        if (mark) marks_[k] = mark;
    };
    mode("route", QStringLiteral("OBSTACLE"), 12);
    mode("lane", QStringLiteral("PRÉ-BUNK"), 12 + PREP_MODE_W + ROW_GAP);
    // Starts at 12 + 288 = 300 and ends at 438, the right edge of the 426 px row.
    emote_ = tap_button(controls_, QStringLiteral("CLIN D’ŒIL"),
                        QRectF(12 + 2 * (PREP_MODE_W + ROW_GAP), 0, 426 - 2 * (PREP_MODE_W + ROW_GAP), 36),
                        [this] { MatchEmotes::picker(game_); });
    emote_->setObjectName(QStringLiteral("EmoteButton"));
    emote_->show();
    // Power is not offered on this row, but it stays registered under its name; refresh() hides it
    // again in preparation.
    MenuButton* power = tap_button(
        controls_, QStringLiteral("S"), QRectF(0, 0, 1, 1), [this] { game_.activate_power(game_.selected); },
        true);
    power->hide();
    game_.selected_controls["power"] = power;
}

// Live row, in a container 48 high: buttons 40 high start at y 8. They span 12-122, 128-238,
// 244-340 and 346-438, so the gaps are 6 px.
void TouchMatchScreen::build_live_row() {
    auto mode = [this](const char* kind, const QString& text, double x, double w) {
        const std::string k = kind;
        // The mode is only local input state, so the screen refreshes itself rather than the whole
        // interface.
        MenuButton* b = tap_button(controls_, text, QRectF(x, 8, w, 40), [this, k] {
            game_.set_action(k);
            refresh();
        });
        b->show();
        mode_buttons_[k] = b;
    };
    mode("move", QStringLiteral("DÉPLACER"), 12, 110);
    mode("fire", QStringLiteral("TIRER"), 128, 110);
    MenuButton* dump = tap_button(
        controls_, QStringLiteral("DUMP"), QRectF(244, 8, 96, 40),
        [this] {
            // A refused order is the one case that needs a message; an accepted one shows through
            // the button's caption and the status line.
            if (!game_.give_order(game_.selected, "dump"))
                game_.toast("Dump indisponible : aucun adversaire accessible.");
            game_.refresh_ui();
        },
        true);
    dump->setToolTip(QStringLiteral("Charge le plus proche : vitesse +20 %, taille +25 %. Après une "
                                    "touche, repli à l’obstacle. Nouveau Dump possible dès la touche."));
    dump->show();
    // Registered in the live row alone: refresh() takes the presence of "dump" as the sign that
    // the live captions apply.
    game_.selected_controls["dump"] = dump;
    MenuButton* power = tap_button(
        controls_, QStringLiteral("S"), QRectF(346, 8, 92, 40),
        [this] { game_.activate_power(game_.selected); }, true);
    power->show();
    game_.selected_controls["power"] = power;
}

// Colours one mode button. The current mode wins over a stored plan, so a button that is both is
// orange. The normal box is read first and only some of its fields are replaced, which keeps the
// rest of the kit's look.
void TouchMatchScreen::style_mode(MenuButton* b, bool current, bool set) {
    if (!b) return;
    StyleBox box = b->box(MenuButton::Normal);
    box.fill = current ? ORANGE_FILL : set ? SET_FILL : Main::PANEL;
    box.border = current ? ORANGE_EDGE : PLAIN_EDGE;
    box.radius = 8;
    box.margins = QMarginsF(4, 0, 4, 0);
    for (MenuButton::State st :
         {MenuButton::Normal, MenuButton::Hover, MenuButton::Pressed, MenuButton::Focus}) {
        b->set_box(st, box);
        b->set_font_color(st, current ? Main::BG : Main::TEXT);
    }
    // A disabled button keeps a darkened orange if it is current, so the chosen mode can still be
    // told when the row is locked.
    StyleBox off = box;
    off.fill = current ? ORANGE_FILL.darker(170) : Main::PANEL.darker(115);
    off.border = PLAIN_EDGE;
    b->set_box(MenuButton::Disabled, off);
    b->set_font_color(MenuButton::Disabled, Main::MUTED);
    b->set_shine(current);
}

// One line about the selected player. The first matching case wins, so the order is the priority:
// a player who reloads under pressure is shown as reloading. The text is empty until the
// simulation has the five players of the user's side, slots 0 to 4.
QString TouchMatchScreen::status_text() const {
    const Simulation* s = engine();
    if (!s || s->players.size() < 5) return {};
    const int sel = std::clamp(game_.selected, 0, 4);
    const SimPlayer& p = s->players[sel];
    const QString name = name_of(p);
    const bool prep = s->phase == "prep" || s->phase == "countdown";
    if (!p.alive) return name + QStringLiteral(" · ÉLIMINÉ");
    // Another value of prep_edit falls through to the cases below.
    if (prep && game_.prep_edit == "base") return name + QStringLiteral(" · place au départ");
    if (prep && game_.prep_edit == "route") return name + QStringLiteral(" · choisir l’obstacle");
    if (prep && game_.prep_edit == "lane") return name + QStringLiteral(" · zone de pré-bunk");
    // A result already given hides the reload window, so the prompt to hold the card appears only
    // while neither result is set.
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
    // support_until is a time on the point's clock: the cover line goes away when point_time
    // reaches it, even if support_id is still set. An unknown mate leaves the name blank.
    if (p.support_id >= 0 && p.support_until > s->point_time) {
        const SimPlayer* mate = s->player(p.support_id);
        return name + QStringLiteral(" · COUVRE ") + (mate ? name_of(*mate) : QString());
    }
    // A crawling player who is almost still, at 0.18 or less, is described by the later cases.
    if (s->crawling(p) && p.speed > 0.18) return name + QStringLiteral(" · REPTATION");
    if (p.dump_active) return name + QStringLiteral(" · DUMP · CHARGE");
    if (p.dump_returning) return name + QStringLiteral(" · repli à l’obstacle");
    if (game_.action == "fire") return name + QStringLiteral(" · TIRER · touche une cible");
    return name + QStringLiteral(" · DÉPLACER · touche un obstacle");
}

// Brings the widgets in line with the simulation and the current selection. It does nothing before
// ten players exist, since the code below reads their slots. The shared controls are refreshed
// first, because the lines after it adjust their result for this screen.
void TouchMatchScreen::refresh() {
    Simulation* s = engine();
    if (!s || !page_ || s->players.size() < 10) return;
    const std::string& ph = s->phase;
    const bool prep = ph == "prep" || ph == "countdown";
    const int sel = std::clamp(game_.selected, 0, 4);
    const SimPlayer& me = s->players[sel];
    // 1.
    game_.refresh_selected_controls();
    MenuButton* power = button("power");
    // In preparation the power button is only a 1 by 1 placeholder, so it is hidden whatever the
    // shared refresh decided.
    if (power && prep) power->hide();
    if (MenuButton* dump = button("dump"); dump && !prep) {
        dump->setText(me.dump_active ? QStringLiteral("DUMP…") : QStringLiteral("DUMP"));
        // Active is tested before used: a power that has been spent but is still running reads
        // "ACTIF".
        if (power)
            power->setText(!me.power_active.empty() ? QStringLiteral("S · ACTIF")
                           : s->powers_used[sel]    ? QStringLiteral("S · UTILISÉ")
                                                    : QStringLiteral("S"));
    }
    // 2.
    score_->setText(QStringLiteral("%1 – %2").arg(s->score[0]).arg(s->score[1]));
    score_->setToolTip(QStringLiteral("Race to %1 · premier à %1 points").arg(s->rules.score_victoire));
    // Fractions are dropped and a negative clock shows as zero: 75.9 gives 75 and the text
    // "01:15".
    const int secs = std::max(0, static_cast<int>(s->clock));
    clock_->setText(QStringLiteral("%1:%2")
                        .arg(secs / 60, 2, 10, QLatin1Char('0'))
                        .arg(secs % 60, 2, 10, QLatin1Char('0')));
    // 3.
    const QString status = status_text();
    const QFontMetrics fm(status_->font());
    // Cut to the label's present width; the tooltip keeps the whole line. The text is set only
    // when it differs.
    const QString fitted = fm.elidedText(status, Qt::ElideRight, status_->width());
    if (status_->text() != fitted) status_->setText(fitted);
    status_->setToolTip(status);
    // 4.
    if (ammo_) {
        ammo_->setEnabled(me.alive);
        // An empty caption leaves the button's former text in place.
        const QString caption = AmmoUi::caption(*s, me);
        if (!caption.isEmpty()) ammo_->setText(caption);
    }
    // 5.
    if (plan_) {
        plan_->setText(QStringLiteral("PLAN %1").arg(game_.strategy_index + 1));
        plan_->setEnabled(ph == "prep");
    }
    if (base_) base_->setEnabled(ph == "prep");
    // 6.
    if (ready_) {
        // Usable in preparation, to launch, and in the live phase, to forfeit; locked in the
        // countdown and after the point.
        ready_->setEnabled(ph == "prep" || ph == "live");
        QString caption = QStringLiteral("PRÊT · LANCER");
        if (ph == "live")
            caption = QStringLiteral("ABANDONNER");
        else if (game_.network_match())
            caption =
                game_.net->own_ready() ? QStringLiteral("PRÊT ✓ · ANNULER") : QStringLiteral("JE SUIS PRÊT");
        ready_->setText(caption);
    }
    // 7.
    const std::string current = prep ? game_.prep_edit : game_.action;
    for (auto& [kind, b] : mode_buttons_) {
        if (!b) continue;
        b->show();
        b->setEnabled((ph == "prep" || ph == "live") && me.alive);
        // A lane counts as planned from x = 0 upwards; a negative x means none is set. In the live
        // phase nothing is marked as set.
        const bool set =
            prep && ((kind == "route" && s->plan_set[sel]) || (kind == "lane" && s->fire_plans[sel].x >= 0));
        style_mode(b, kind == current, set);
        if (prep) game_.refresh_plan_action(b, -1, kind);
    }
    if (emote_) emote_->setEnabled(ph == "prep" && !game_.help_mode);
    // 8.
    if (deck_) deck_->refresh();
    // 9.
    refresh_start();
    // 10.
    if (game_.network_match() && (ph == "point_end" || ph == "match_end") && game_.network_next_button &&
        game_.net->own_next()) {
        game_.network_next_button->setEnabled(false);
        if (auto* next = qobject_cast<QAbstractButton*>(game_.network_next_button.data()))
            next->setText(QStringLiteral("EN ATTENTE…"));
    }
}

// Sends the start-timing attempt. The pending flag is set only if the order was accepted, so a
// refused one can be tried again; while set, it blocks a second order until refresh_start clears
// it. The refresh shows the new state at once, without waiting for the next frame.
void TouchMatchScreen::submit_start() {
    Simulation* s = engine();
    if (!s || start_pending_ || game_.modal) return;
    if (game_.issue("start_timing")) start_pending_ = true;
    refresh_start();
}

// Called on each frame in which the control is shown, hence the early return: the boxes are
// rebuilt only when the colour changes.
void TouchMatchScreen::style_start(const QColor& color) {
    if (!start_ || color == start_color_) return;
    start_color_ = color;
    StyleBox box = start_->box(MenuButton::Normal);
    box.fill = color;
    box.border = color.lighter(135);
    box.radius = 12;
    box.margins = QMarginsF(8, 0, 8, 0);
    StyleBox pressed = box;
    pressed.fill = color.darker(115);
    StyleBox off = box;
    off.fill = color.darker(130);
    off.border = color;
    for (MenuButton::State st : ALL_STATES) {
        start_->set_box(st, st == MenuButton::Pressed ? pressed : st == MenuButton::Disabled ? off : box);
        start_->set_font_color(st, Qt::white);
    }
}

// Wraps the toast into the notice label and returns its line count, 1 or 2. The caller stores that
// count in notice_lines_, which the early return gives back.
int TouchMatchScreen::fit_notice(QLabel* notice) {
    // A toast that the line was last given stays as it was laid out.
    if (notice->text() == notice_shown_ && notice->width() == notice_width_) return notice_lines_;
    // Text equal to notice_shown_ is this method's own output, perhaps cut or broken in two. After
    // a change of width the wrap must start again from the full text, or the words lost to the
    // ellipsis would stay lost.
    const QString text = notice->text() == notice_shown_ ? notice_full_ : notice->text();
    notice_full_ = text;
    notice_width_ = notice->width();
    const double k = Logical::factor_of(notice);
    // Takes 12 logical px off each side, converted to the label's pixels: at a factor of 1.5 a
    // width of 639 leaves 603. At least 1 px remains.
    const int room = std::max(1, notice->width() - int(std::lround(24 * k)));
    // One line, else two at the line's size, else two in a smaller type; past that the second
    // line ends with an ellipsis and the whole text stays in the tooltip.
    QStringList lines;
    for (const int size : {NOTICE_FONT, NOTICE_SMALL_FONT}) {
        Logical::set_font_size(notice, size);
        lines = wrap_lines(QFontMetrics(notice->font()), text, room);
        if (lines.size() <= 2) break;
    }
    if (lines.size() > 2) {
        const QFontMetrics fm(notice->font());
        // Everything after the first line is joined before it is cut, so lines A, B, C become A
        // and "B C" with an ellipsis where the room ends.
        QString rest = lines.mid(1).join(QLatin1Char(' '));
        lines = {lines[0], fm.elidedText(rest, Qt::ElideRight, room)};
    }
    // The wrapped lines joined with spaces equal the text when nothing was cut, and then no
    // tooltip is needed. Text with doubled spaces also differs, since the wrap drops them.
    notice->setToolTip(lines.join(QLatin1Char(' ')) == text ? QString() : text);
    notice_shown_ = lines.join(QLatin1Char('\n'));
    notice->setText(notice_shown_);
    notice->raise(); // over the buttons it may reach (the ready button is made after it)
    return int(lines.size());
}

// Greedy word wrap: a word joins the line while the result fits in room, else it starts a new one.
// Empty text gives one empty line, so callers may read the first element.
QStringList TouchMatchScreen::wrap_lines(const QFontMetrics& fm, const QString& text, int room) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is taken whatever its width; a word wider than the room
        // therefore stands alone and uncut.
        if (line.isEmpty() || fm.horizontalAdvance(longer) <= room) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

// Decides who gets the band above the command row: the start control, the ready and plan buttons,
// the status line, the ammo button or the notice. It runs from refresh(), place_lower(),
// submit_start() and each frame, so texts, places and colours are touched only on change.
void TouchMatchScreen::refresh_start() {
    Simulation* s = engine();
    if (!s || !start_) return;
    const std::string& ph = s->phase;
    // 1.
    if (s->point_number != start_point_ || ph == "prep") {
        start_point_ = s->point_number;
        start_pending_ = false;
    }
    // 2.
    const std::string& result = s->start_results[0];
    const double offset = game_.start_timing_offset();
    // 3.
    const bool live = ph == "live";
    // Shown for the whole countdown and in the live phase up to an offset of 1.0. After that it
    // stays only to report an attempt, until the later of 3 s and start_until: with 2.0 it leaves
    // at 3 s, with 4.5 at 4.5 s. Without an attempt it goes right after 1.0.
    const bool shown =
        ph == "countdown" || (live && (offset <= 1.0 || ((!result.empty() || start_pending_) &&
                                                         s->point_time < std::max(3.0, s->start_until[0]))));
    const bool prep = ph == "prep" || ph == "countdown";
    QLabel* notice = game_.notice_label;
    const bool notice_on = notice && !notice->isHidden();
    // The ammo button shares its band with the start control and the status line, so it yields to
    // the first and replaces the second.
    const bool ammo_on = !shown && live && Ammo::counted(*s);
    start_->setVisible(shown);
    if (ammo_) ammo_->setVisible(ammo_on);
    if (base_) base_->setVisible(prep && !shown);
    if (plan_) plan_->setVisible(prep && !shown);
    if (ready_) ready_->setVisible((prep || live) && !shown);
    if (controls_) controls_->setVisible(!(shown && ph == "countdown"));
    if (status_) status_->setVisible(!shown && !notice_on && !ammo_on);
    if (start_hint_) start_hint_->setVisible(shown && !notice_on);
    // While the start control is shown, the notice takes the place of the hint line, which is
    // hidden for it.
    const double notice_y = h_ - (shown ? 238 : 228);
    const int lines = notice_on ? fit_notice(notice) : notice_lines_;
    // The x test catches a window that only became wider: dx_ moves while notice_y and the line
    // count stay the same.
    if (notice && (notice_y != notice_y_ || lines != notice_lines_ || Logical::rect(notice).x() != dx_ + 12)) {
        notice_y_ = notice_y;
        notice_lines_ = lines;
        // A second line grows the line upwards, over the field's bottom in preparation and no
        // higher than the hint line's place (the highest line over the live field).
        const double height = lines > 1 ? NOTICE_TWO_LINES : NOTICE_LINE;
        // The bottom edge stays put while the top rises, until the limit stops it; from there the
        // extra height goes downwards. With the start control shown in the live phase, notice_y is
        // already at the limit of h_ - 238, so the second line extends below.
        const double top = std::max(h_ - (prep ? 240 : 238), notice_y + NOTICE_LINE - height);
        Logical::place(notice, QRectF(dx_ + 12, std::min(notice_y, top), 426, height));
    }
    // Compared before it is stored: the raise at the end is needed only when the control has just
    // appeared.
    const bool raise = int(shown) != start_shown_;
    start_shown_ = shown;
    if (!shown) return;
    // 5.
    start_->setEnabled(!(start_pending_ || !result.empty() || (live && offset > 1.0)));
    // 6.
    const QString same = QStringLiteral("Facultatif · +10 % / −10 % · trop tôt : 1 joueur OUT");
    QString caption, hint = same;
    QColor color = START_BLUE;
    if (ph == "countdown") {
        // Rounded up and kept at 1 or more: 2.3 s reads 3, and the last instant reads 1 rather
        // than 0.
        caption = QStringLiteral("BOOST AU BUZZER · %1")
                      .arg(std::max(1, static_cast<int>(std::ceil(s->phase_time))));
    } else {
        caption = QStringLiteral("GO ! · APPUIE MAINTENANT");
        color = START_GREEN;
        // Between 0.25 and 1.0 the button warns that the press is late but still accepts it.
        if (offset > 0.25) {
            caption = QStringLiteral("BUZZER PASSÉ · TIMING TARDIF");
            color = START_ORANGE;
        }
    }
    // A result, once it arrives, replaces this caption below.
    if (start_pending_ && result.empty()) caption = QStringLiteral("TIMING ENVOYÉ");
    if (result == "perfect") {
        caption = QStringLiteral("PARFAIT ! · VITESSE +10 %");
        hint = QStringLiteral("Toute l’équipe · boost de 2 secondes au départ");
        color = START_GREEN;
    } else if (result == "miss") {
        caption = QStringLiteral("TIMING RATÉ · VITESSE −10 %");
        hint = QStringLiteral("Toute l’équipe · ralentissement de 2 secondes");
        color = START_ORANGE;
    } else if (result == "out") {
        caption = QStringLiteral("FAUX DÉPART · 1 JOUEUR OUT");
        hint = QStringLiteral("Tu pars à quatre · nouvelle tentative au prochain point");
        color = START_RED;
    }
    if (start_->text() != caption) start_->setText(caption);
    if (start_hint_ && start_hint_->text() != hint) start_hint_->setText(hint);
    // 7.
    style_start(color);
    // Order matters: the notice is raised last so that it ends on top.
    if (raise) {
        start_->raise();
        if (start_hint_) start_hint_->raise();
        if (notice) notice->raise();
    }
}

} // namespace velkora
