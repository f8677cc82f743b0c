// The interface self-test of the interaction modes: synthetic clicks and keys on the touch match
// screen, one check per expectation, the result lines, the report beside the capture.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/simulation.h"
#include "platform/qt/canvas.h"
#include "shell/main.h"
#include "shell/match/player_card.h"
#include "shell/match/touch_match_screen.h"
#include "view3d/arena.h"

namespace velkora {

using json = nlohmann::json;

namespace {

// Logical codes of the unshifted digit row of an AZERTY keyboard: & é " ' (
constexpr int AZERTY_ROW[5] = {Qt::Key_Ampersand, Qt::Key_Eacute, Qt::Key_QuoteDbl, Qt::Key_Apostrophe,
                               Qt::Key_ParenLeft};
// X11 key codes of the digit row (1 to 5) and of the keypad's 1 to 5.
constexpr quint32 DIGIT_SCAN = 10;
// Indexed by digit minus one. The keypad codes do not run in sequence (87 to 89 for 1 to 3, then
// 83 and 84 for 4 and 5), so they need a table, where the digit row gets by with DIGIT_SCAN + i.
constexpr quint32 KEYPAD_SCAN[5] = {87, 88, 89, 83, 84};

double distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// A failed expectation is recorded and the run goes on. The result is handed back so that a caller
// can branch on it, as the readiness check does.
bool Main::ui_check(const std::string& test, bool ok) {
    ui_checks.push_back({{"test", test}, {"ok", ok}});
    return ok;
}

// Blocks the caller but not the application: nested event loops of 4 ms each let timers, frames
// and input go on between two looks at the condition. False means that a quit was requested or the
// wall-clock limit ran out.
bool Main::test_wait(const std::function<bool()>& done, double limit) {
    QElapsedTimer wall;
    wall.start();
    while (!done()) {
        // The limit is in seconds and the timer in milliseconds, so 5.0 allows 5000. The condition
        // is tested before the limit, so one that came true during the last slice still counts.
        if (quit_requested_ || wall.elapsed() > static_cast<qint64>(limit * 1000)) return false;
        QEventLoop loop;
        QTimer::singleShot(4, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The target is fixed before waiting: at frame 100 with n = 2 it returns once the counter reads
// 102, or after five seconds if frames stop coming.
void Main::test_frames(int n) {
    const long target = frames_->frames() + n;
    test_wait([this, target] { return frames_->frames() >= target; }, 5.0);
}

void Main::test_click(const QPointF& point, Qt::MouseButton button) {
    // The deepest widget under the point takes the press, as the window's own input would.
    const QPoint at = point.toPoint();
    // childAt passes over widgets that are transparent for mouse events, such as the kit's labels,
    // so a click on a caption lands on the control beneath. Where no child lies under the point,
    // the window takes the click.
    QWidget* target = window_->childAt(at);
    if (!target) target = window_;
    const QPointF local = target->mapFrom(window_, point);
    const QPointF global = window_->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QPointer<QWidget> still(target);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    if (still) QApplication::sendEvent(still, &release);
    // Callers read the simulation and the modal straight after a click, so two frames pass first
    // for its effects to show.
    test_frames(2);
}

// Keys go to the focused widget, as typed ones would, but only if it belongs to the game window;
// otherwise the window gets them. `logical` is the Qt key and `physical` the native scan code,
// passed separately so that a test can pair a symbol with the digit key that carries it.
void Main::test_key(int logical, quint32 physical, bool shift, Qt::KeyboardModifiers extra) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window_) target = window_;
    const Qt::KeyboardModifiers mods = extra | (shift ? Qt::ShiftModifier : Qt::NoModifier);
    QKeyEvent press(QEvent::KeyPress, logical, mods, physical, 0, 0);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, logical, mods, physical, 0, 0);
    QApplication::sendEvent(target, &release);
    test_frames(1);
}

// Depth-first search in child order, where the first visible button with exactly this text wins.
// `node` itself is not tested, only what lies below it, and children that are not widgets are
// skipped with their subtrees.
QWidget* Main::find_button(QObject* node, const QString& text) {
    if (!node) return nullptr;
    for (QObject* child : node->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        // A hidden control is one the user cannot press.
        if (auto* b = qobject_cast<QAbstractButton*>(w);
            b && b->text() == text && b->isVisibleTo(b->window()))
            return b;
        if (QWidget* found = find_button(w, text)) return found;
    }
    return nullptr;
}

// Presses by position and not by calling the button: the click goes to whatever lies on top at the
// button's centre. True therefore means that the button was found and clicked, not that its action
// ran. An absent button becomes a failed check, and the following steps still run.
bool Main::test_button(const QString& text) {
    // The modal lies over the page: it is searched first.
    QWidget* b = modal ? find_button(modal, text) : nullptr;
    if (!b) b = find_button(window_, text);
    if (!b) {
        std::fprintf(stderr, "UI BUTTON ABSENT %s\n", text.toStdString().c_str());
        std::fflush(stderr);
        ui_check("Bouton présent : " + text.toStdString(), false);
        return false;
    }
    test_click(b->mapTo(window_, QPointF(b->rect().center())));
    return true;
}

// The steps form one continuous match and must keep their order: the selection, tactic, seats and
// orders left by one step are what later ones check. `s` is read again after steps that run the
// event loop, since the simulation may have changed hands meanwhile. If the screen is not ready,
// all steps are skipped and the single failed check is still reported.
void Main::test_interactions() {
    auto* screen = dynamic_cast<TouchMatchScreen*>(touch_ui.get());
    auto engine = [this] { return engine_sim(); };
    // A field point (metres) where the overlay shows it, in window coordinates.
    auto field_point = [&](double x, double y, double h = 0.0) {
        FieldOverlay* o = screen ? screen->overlay() : nullptr;
        // (-1, -1) lies outside the window, so a click there finds no child and goes to the window
        // itself; the check that follows then shows the failure.
        if (!o) return QPointF(-1, -1);
        return QPointF(o->mapTo(window_, o->project(x, y, h)));
    };
    auto click_field = [&](double x, double y, double h = 0.0) { test_click(field_point(x, y, h)); };
    auto card_centre = [&](int slot) {
        QWidget* c = slot >= 0 && slot < static_cast<int>(cards.size()) ? cards[slot].data() : nullptr;
        return c ? QPointF(c->mapTo(window_, QPointF(c->rect().center()))) : QPointF(-1, -1);
    };
    auto name_of = [&](int id) {
        const json stats = sim ? sim->player_stats(id) : json::object();
        // Player ids start at 0 and the fallback name counts from 1: id 1 without a "nom" gives
        // "Joueur 2".
        return stats.is_object() && stats.contains("nom") && stats["nom"].is_string()
                   ? stats["nom"].get<std::string>()
                   : "Joueur " + std::to_string(id + 1);
    };
    // Ten players are needed because the steps index 0 to 4 for the own team and 5 to 9 for the
    // opponents. `screen` stands first, so that a failed cast is never dereferenced.
    const bool ready = screen && engine() && engine()->players.size() >= 10 && screen->overlay();
    if (ui_check("Écran de match prêt pour l’essai", ready)) {
        Simulation* s = engine();
        const std::string pell = name_of(1);
        // 1.
        test_frames(1);
        test_click(card_centre(1));
        ui_check("Sélection par clic sur la carte", selected == 1);
        // 2.
        if (!cards.empty() && cards.size() > 1 && cards[1]) cards[1]->setFocus();
        // Each slot is tried in four forms. For i = 2 these are the quote sign with scan code 12,
        // Shift and 3 with the same scan code, 3 from the keypad with scan code 89, and 3 with no
        // scan code given.
        for (int i = 0; i < 5; ++i) {
            const std::string n = std::to_string(i + 1);
            test_key(AZERTY_ROW[i], DIGIT_SCAN + i);
            ui_check("AZERTY sans Maj : joueur " + n, selected == i);
            test_key(Qt::Key_1 + i, DIGIT_SCAN + i, true);
            ui_check("Chiffre avec Maj : joueur " + n, selected == i);
            test_key(Qt::Key_1 + i, KEYPAD_SCAN[i], false, Qt::KeypadModifier);
            ui_check("Pavé numérique : joueur " + n, selected == i);
            test_key(Qt::Key_1 + i);
            ui_check("Chiffre logique : joueur " + n, selected == i);
        }
        // 3.
        test_key(Qt::Key_2, KEYPAD_SCAN[1], false, Qt::KeypadModifier);
        // The loop left slot 4 selected, so player 1 was picked again just above: the tap edits
        // the selected player's route, and plans[1] is what gets compared.
        prep_edit = "route";
        s = engine();
        const Vec2 before = s->plans.size() > 1 ? s->plans[1] : NO_POINT;
        click_field(8, 30);
        s = engine();
        ui_check("Clic terrain ajuste le départ",
                 s && s->plans.size() > 1 && distance(s->plans[1], before) > 0.5);
        // 4. The plan picker stands for the strategy buttons: plan 2 is tactic 1.
        test_button(QStringLiteral("PLAN %1").arg(strategy_index + 1));
        // The picker button carries the current plan's number, which is the zero-based index plus
        // one: index 0 reads "PLAN 1". The first click opens the picker and this one makes the
        // choice.
        test_button(QStringLiteral("PLAN 2"));
        s = engine();
        ui_check("Bouton de stratégie", s && s->tactic == 1);
        {
            bool as_plan = false;
            // The plan is validated before its "seats" are indexed. order[k] holds the id of the
            // player in seat k, so if order[2] is 1, player 1 must stand within 0.1 of seats[2]. A
            // plan that does not name player 1 leaves the check false.
            if (s && StrategyPlan::valid(strategy_current)) {
                const auto seats = s->start_positions(0);
                const json& order = strategy_current["seats"];
                for (int k = 0; k < 5; ++k)
                    if (order[k].get<double>() == 1) as_plan = distance(s->players[1].pos, seats[k]) < 0.1;
            }
            ui_check(pell + " part de sa place du plan 2", as_plan);
        }
        // 5. DÉPART: the seats.
        test_button(QStringLiteral("DÉPART"));
        s = engine();
        // Without a first obstacle the destination is the seat itself, which may move.
        const bool route_set = s && s->plan_set[1];
        // The route is noted before the seat click, so that the second check below can tell a
        // change of seat from an unwanted change of first obstacle.
        const Vec2 route_before = s ? s->plans[1] : NO_POINT;
        const auto seats = s ? s->start_positions(0) : std::array<Vec2, 5>{};
        click_field(seats[0].x, seats[0].y, 0.1);
        s = engine();
        // Player 1 is still selected, so tapping seat 0 must put id 1 first in start_order and
        // also move the player there. Testing both catches an order that changes without the
        // position following.
        ui_check("Clic sur une place échange " + pell + " au départ",
                 s && !s->start_order.empty() && s->start_order[0] == 1 &&
                     distance(s->players[1].pos, s->start_positions(0)[0]) < 0.1);
        ui_check("La place au départ ne modifie pas le premier obstacle",
                 s && s->plan_set[1] == route_set &&
                     (!route_set || distance(s->plans[1], route_before) < 1e-6));
        // 6.
        const std::vector<int> order = s ? s->start_order : std::vector<int>{};
        test_button(QStringLiteral("OBSTACLE"));
        test_button(QStringLiteral("PRÊT · LANCER"));
        s = engine();
        ui_check("Décompte déclenché au clic", s && s->phase == "countdown");
        // 7.
        // The ready button comes back once the start-timing control has gone.
        test_wait(
            [&] {
                return engine() && engine()->phase == "live" &&
                       find_button(window_, QStringLiteral("ABANDONNER"));
            },
            20.0);
        test_frames(2);
        s = engine();
        bool row = true;
        for (const char* label : {"DÉPLACER", "TIRER", "DUMP", "S", "ABANDONNER"})
            row = find_button(window_, QString::fromUtf8(label)) && row;
        ui_check("Départ et interface temps réel", s && s->phase == "live" && row);
        // 8. DÉPLACER, then a tap.
        test_click(card_centre(4));
        s = engine();
        // The count is taken before the order and must rise by exactly one, so a tap that issued
        // two moves would fail as well. Player 4, selected just above, receives the orders of
        // steps 8 to 15.
        const int moves = s ? s->match_stats[4].moves : 0;
        test_button(QStringLiteral("DÉPLACER"));
        click_field(27, 38);
        s = engine();
        ui_check("DÉPLACER puis une touche donne un déplacement",
                 s && selected == 4 && s->match_stats[4].moves == moves + 1 && !s->players[4].path.empty());
        // 9. TIRER, then a tap.
        test_button(QStringLiteral("TIRER"));
        click_field(18, 19);
        s = engine();
        ui_check("Ordre de couverture au clic", s && s->players[4].fire_order);
        // 10. A move order replaces the fire line (the simulation's move clears it).
        test_button(QStringLiteral("DÉPLACER"));
        click_field(23, 32);
        s = engine();
        ui_check("Un déplacement remplace la ligne de billes",
                 s && !s->players[4].fire_order && !s->players[4].path.empty());
        // 11. TIRER, then a tap on enemy 5 at 0.65 of its height.
        test_button(QStringLiteral("TIRER"));
        // Computed anew for each tap, because opponents move while the point is live and an old
        // screen position may no longer lie on the player.
        auto enemy_point = [&] {
            const Simulation* e = engine();
            if (!e) return QPointF(-1, -1);
            const SimPlayer& p = e->players[5];
            return field_point(p.pos.x, p.pos.y, 0.65 * p.height * Arena::MATCH_SCALE + p.lift);
        };
        // The tap takes the opponent nearest to it within reach: enemy 5, or a team-mate beside it.
        auto within_reach = [&](int id, const QPointF& tap) {
            const Simulation* e = engine();
            // An `aimed` of -1, meaning no simulation, is refused here by the range test before it
            // can index the players.
            if (!e || id < 5 || id > 9 || !e->players[id].alive) return false;
            const SimPlayer& p = e->players[id];
            const QPointF q = field_point(p.pos.x, p.pos.y, 0.55 * p.height * Arena::MATCH_SCALE + p.lift);
            // The radius is 28 logical pixels brought to window scale, plus 2 pixels of slack: at
            // scale 1.5 that is 44. The distance is measured to a point at 0.55 of the height,
            // while the tap itself goes to 0.65.
            return std::hypot(q.x() - tap.x(), q.y() - tap.y()) < 28 * canvas_->scale() + 2;
        };
        QPointF tap = enemy_point();
        test_click(tap);
        s = engine();
        const int aimed = s ? s->players[4].fire_target : -1;
        ui_check("Touche sur un adversaire : il devient la cible",
                 s && s->players[4].fire_order && within_reach(aimed, tap));
        // 12.
        const double t0 = s ? s->point_time : 0;
        // Waits on the match clock and not the wall clock, so that the simulation really advances
        // by 0.3. If the simulation disappears the wait ends at once and the check fails on the
        // null pointer.
        test_wait([&] { return !engine() || engine()->point_time >= t0 + 0.3; }, 5.0);
        s = engine();
        ui_check("La cible reste désignée pendant le point",
                 s && s->players[4].fire_order && s->players[4].fire_target == aimed);
        // 13.
        tap = enemy_point();
        test_click(tap);
        s = engine();
        ui_check("Une deuxième touche sur l’adversaire garde un tir ciblé",
                 s && s->players[4].fire_order && within_reach(s->players[4].fire_target, tap));
        // 14. A tap on the ground aims at the opponent nearest to it.
        click_field(7, 20);
        s = engine();
        // Asks the simulation for the expected target, using the tapped coordinates and team 0. A
        // negative answer means that nobody can be aimed at and fails the check. Step 15 reuses
        // this value, so the repeated tap must keep the same target.
        const int nearest = s ? s->nearest_fire_target({7, 20}, 0) : -1;
        ui_check("Une touche sur le terrain vise l’adversaire le plus proche",
                 s && nearest >= 0 && s->players[4].fire_order && s->players[4].fire_target == nearest);
        // 15.
        click_field(7, 20);
        s = engine();
        ui_check("La touche suivante reprend le tir vers la même zone",
                 s && s->players[4].fire_order && s->players[4].fire_target == nearest);
        // 19. The selected player is eliminated: its card reads OUT and the status line says why.
        s = engine();
        if (s) {
            // The elimination is staged directly: the flag is cleared, then a shot and an
            // elimination are queued for the shell to pick up in the next frames. The clamp keeps
            // the index within the own team, so a selection of -1 would give player 0.
            SimPlayer& p = s->players[static_cast<std::size_t>(std::clamp(selected, 0, 4))];
            p.alive = false;
            SimEvent& shot = s->push_event(EventType::Shot);
            shot.id = p.id;
            SimEvent& out = s->push_event(EventType::Elimination);
            out.id = p.id;
        }
        test_frames(2);
        s = engine();
        {
            const int who = std::clamp(selected, 0, 4);
            auto* card =
                who < static_cast<int>(cards.size()) ? qobject_cast<PlayerCard*>(cards[who]) : nullptr;
            const QString status = screen->status_text();
            ui_check("Une élimination affiche OUT sur la carte et la raison",
                     s && !s->players[who].alive && card && card->name_text() == QStringLiteral("OUT") &&
                         status.endsWith(QStringLiteral(" · ÉLIMINÉ")));
        }
        // 20.
        test_button(QStringLiteral("MENU"));
        s = engine();
        const double paused_at = s ? s->point_time : -1;
        QElapsedTimer pause_wall;
        pause_wall.start();
        // The pause is timed by the wall clock, because the match clock is expected to stand
        // still. The two times are compared exactly: even one small simulation step during these
        // 150 ms would fail the check.
        test_wait([&] { return pause_wall.elapsed() >= 150; }, 2.0);
        s = engine();
        ui_check("Menu suspend la partie", modal && s && s->point_time == paused_at);
        // 21.
        test_button(QStringLiteral("REPRENDRE LE MATCH"));
        test_frames(1);
        ui_check("Reprise du match", !modal);
        // 22.
        s = engine();
        if (s) {
            SimEvent& shot = s->push_event(EventType::Shot);
            shot.id = 1;
            // Ends the point by a direct call instead of playing it out, so the result modal can
            // be checked at once.
            s->end_point(0, "Buzzer adverse atteint");
        }
        test_frames(2);
        ui_check("Résultat du point affiché",
                 modal && find_button(modal, QStringLiteral("AJUSTER · POINT SUIVANT")) != nullptr);
        // 23.
        test_button(QStringLiteral("AJUSTER · POINT SUIVANT"));
        test_frames(2);
        s = engine();
        // The second point must start in preparation with tactic 1 from step 4 still set. Five
        // alive players show that the one eliminated in step 19 is back.
        ui_check("Point suivant avec plan conservé",
                 s && s->phase == "prep" && s->tactic == 1 && s->point_number == 2 && s->alive_count(0) == 5);
        ui_check("Placement autour de la base conservé au point suivant",
                 s && s->start_order == order && distance(s->players[1].pos, s->start_positions(0)[0]) < 0.1);
        // 24. MENU, then AIDE.
        test_button(QStringLiteral("MENU"));
        test_button(QStringLiteral("AIDE"));
        ui_check("Aide accessible", modal && find_button(modal, QStringLiteral("C’EST PARTI")) != nullptr);
        // 25.
        // The help closes back to the pause menu it was opened from.
        test_button(QStringLiteral("C’EST PARTI"));
        test_frames(1);
        // Testing for no modal at all would be wrong here, since the pause menu takes the help's
        // place; the absence of the help's own button is what shows that it closed.
        ui_check("Fermeture de l’aide", !(modal && find_button(modal, QStringLiteral("C’EST PARTI"))));
        test_button(QStringLiteral("REPRENDRE LE MATCH"));
        test_frames(1);
        ui_check("Reprise après l’aide", !modal);
    }
    finish_interactions();
}

void Main::finish_interactions() {
    // A quit cuts every wait short, so the results gathered by then mean nothing and are neither
    // reported nor counted.
    if (quit_requested_) return;
    if (!capture_path.empty()) {
        // The report beside the capture; a report that cannot be written is a failed check.
        const std::filesystem::path report =
            std::filesystem::path(capture_path).parent_path() / "rapport-interface.json";
        // The report goes into the capture's folder: "out/shot.png" gives
        // "out/rapport-interface.json". Earlier content is replaced.
        std::ofstream out(report, std::ios::binary | std::ios::trunc);
        if (out) out << ui_checks.dump(1, '\t') << "\n";
        // Buffered writes can fail as late as the flush, so the stream is tested only after it.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "Impossible d’écrire le rapport d’interface : %s\n",
                         report.string().c_str());
            std::fflush(stderr);
            ui_check("Rapport d’interface enregistré", false);
        }
    }
    // Counting comes after the report is written, so that a failed write is included in the
    // totals. An entry without "ok" counts as failed.
    int passed = 0, failed = 0;
    for (const auto& c : ui_checks)
        (c.value("ok", false) ? passed : failed) += 1;
    std::printf("UI_CHECKS %s\n", ui_checks.dump().c_str());
    std::printf("UI_RESULT %d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    qa_failures = failed;
    // Without a capture path the run ends here, with exit code 0 only if no check failed. With
    // one, the failure count stays in qa_failures and the capture follows.
    if (capture_path.empty()) {
        quit(failed == 0 ? 0 : 1);
        return;
    }
    captured = true;
    defer([this] { capture(); });
}

} // namespace velkora
