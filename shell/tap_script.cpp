/*
 * Plays a list of steps against the running window and reports captures, phases and presses
 * through ui_check. install registers run as a deferred action; run splits qa_mode with steps and
 * handles the result in order. The first phase or button that does not appear in time ends the
 * loop, and finish_interactions still follows. A quit request seen before a step returns without
 * that call.
 */
#include "shell/tap_script.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "engine/simulation.h"
#include "shell/action_tag.h"
#include "shell/main.h"

namespace velkora {

namespace {

// The first shown, enabled button captioned `caption` (its text or, for tiles drawn with labels,
// its accessible name), in the modal first.
QAbstractButton* find(QWidget* root, const QString& caption) {
    if (!root) return nullptr;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if ((b->text() == caption || b->accessibleName() == caption) && b->isVisibleTo(b->window()) &&
            b->isEnabled())
            return b;
    return nullptr;
}

QAbstractButton* pressable(Main& g, const QString& caption) {
    // A modal without the caption does not end the search: the window is looked through next.
    QAbstractButton* b = g.modal ? find(g.modal, caption) : nullptr;
    return b ? b : find(g.window(), caption);
}

// A real press and release at the button's centre, as the window's input would deliver it.
void press(Main& g, QAbstractButton* b) {
    g.test_click(b->mapTo(g.window(), QPointF(b->rect().center())));
}

} // namespace

void TapScript::install(Main& game) {
    Main* g = &game;
    ActionTag::set(&game, QStringLiteral("qa:taps"), [g] { g->defer([g] { run(*g); }); });
}

std::vector<std::string> TapScript::steps(const std::string& mode) {
    std::vector<std::string> out;
    // Only the first = splits, so a caption may contain one.
    const auto eq = mode.find('=');
    if (eq == std::string::npos) return out;
    std::string rest = mode.substr(eq + 1);
    std::size_t at = 0;
    while (at <= rest.size()) {
        const auto bar = rest.find('|', at);
        const std::string step = rest.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        // Dropping empty steps lets run read step[0] without a check: taps=A||B gives A and B.
        if (!step.empty()) out.push_back(step);
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return out;
}

void TapScript::run(Main& g) {
    for (const std::string& step : steps(g.qa_mode)) {
        if (g.quit_requested()) return;
        std::printf("TAP %s\n", step.c_str());
        // Flushed so that the step's name is out before a wait that may be long.
        std::fflush(stdout);
        if (step[0] == '@') {
            // A picture of the window now, and the phase it shows; the run goes on.
            const bool saved = g.window()->grab().save(QString::fromStdString(step.substr(1)), "PNG");
            if (const Simulation* s = g.sim ? g.sim->simulation() : nullptr)
                std::printf("TAP_CAPTURE %s %s %d-%d\n", step.substr(1).c_str(), s->phase.c_str(), s->score[0],
                            s->score[1]);
            else if (g.sim)
                std::printf("TAP_CAPTURE %s %s\n", step.substr(1).c_str(), g.sim->phase().c_str());
            else
                std::printf("TAP_CAPTURE %s menu\n", step.substr(1).c_str());
            std::fflush(stdout);
            g.ui_check("Capture " + step.substr(1), saved);
            continue;
        }
        if (step[0] == '~') {
            const double seconds = std::atof(step.c_str() + 1);
            // The condition is never true, so the wait runs its full time, and its result does not
            // count as a failure.
            g.test_wait([] { return false; }, seconds);
            continue;
        }
        if (step[0] == '?') {
            const std::string phase = step.substr(1);
            const bool reached =
                g.test_wait([&] { return g.sim && g.sim->phase() == phase; }, STEP_LIMIT_S);
            g.ui_check("Phase atteinte : " + phase, reached);
            if (!reached) break;
            continue;
        }
        // Next*Play gives Next to press again and Play as the caption; only the first star splits.
        const auto star = step.find('*');
        const QString caption = QString::fromStdString(star == std::string::npos ? step : step.substr(star + 1));
        bool ok = false;
        if (star != std::string::npos) {
            const QString again = QString::fromStdString(step.substr(0, star));
            QElapsedTimer wall;
            wall.start();
            while (!g.quit_requested() && wall.elapsed() < STEP_LIMIT_S * 1000) {
                // Each round waits up to 2 s for the caption before it presses again, so a caption
                // already showing costs no extra press.
                if (g.test_wait([&] { return pressable(g, caption) != nullptr; }, 2.0)) break;
                if (QAbstractButton* b = pressable(g, again)) press(g, b);
            }
        }
        // This wait also follows the starred loop, so such a step can take about twice
        // STEP_LIMIT_S, some 80 s, before it fails.
        ok = g.test_wait([&] { return pressable(g, caption) != nullptr; }, STEP_LIMIT_S);
        // The button is looked up anew, since the wait only tells that one was found.
        if (ok) press(g, pressable(g, caption));
        g.ui_check("Bouton pressé : " + caption.toStdString(), ok);
        if (!ok) break;
    }
    g.finish_interactions();
}

} // namespace velkora
