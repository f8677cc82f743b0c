#pragma once
// The home screen on a shown main object: finding kit buttons by their text and pressing them
// with a finger.
#include <QCoreApplication>
#include <QLabel>

#include "../shell/touch_fixture.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "ravu/ui/club_extras.h"
#include "screens/home_menu.h"
#include "screens/ravu_ui.h"
#include "screens/screen_install.h"
#include "shell/loading_status.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora::test {

// The first visible kit button below `root` whose text (or accessible name) is `text`.
inline MenuButton* find_button(QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (MenuButton* b : root->findChildren<MenuButton*>()) {
        if ((b->text() == text || b->accessibleName() == text) && b->isVisible()) return b;
    }
    return nullptr;
}

inline QLabel* find_label(QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (l->text() == text) return l;
    }
    return nullptr;
}

class ScreensTest : public InputTest {
protected:
    // A shown main object with what the program installs (home page, match screen, modals,
    // career screens).
    Main& shown(std::vector<std::string> args = {}, std::unique_ptr<ServiceSet> services = nullptr) {
        Main& g = make(std::move(args), false);
        if (services) g.online = std::move(services);
        ScreenInstall::install(g);
        ClubExtras::install(g);
        RavuUi::install(g);
        g.start();
        g.window()->resize(450, 900);
        g.window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g.window()));
        g.canvas()->relayout();
        return g;
    }
    HomeMenu* home() { return qobject_cast<HomeMenu*>(game->home_menu.data()); }
    // Anywhere on the canvas: the page, the modal and the other layers.
    MenuButton* button(const QString& text) { return find_button(game->canvas(), text); }
    // Presses a kit button with a finger, scrolling the home page first when the button lies
    // below the visible part of its scroller.
    bool tap(const QString& text) {
        MenuButton* b = button(text);
        if (!b) {
            ADD_FAILURE() << "no button " << text.toStdString();
            return false;
        }
        for (QWidget* p = b->parentWidget(); p; p = p->parentWidget()) {
            if (auto* s = qobject_cast<TouchScroller*>(p)) {
                const QPoint in = b->mapTo(s, b->rect().center());
                if (in.y() < 0 || in.y() > s->height()) s->set_scroll(s->scroll() + in.y() - s->height() / 2);
                break;
            }
        }
        // The press may rebuild the screen and free the button: the release goes to the window.
        QWidget* window = b->window();
        const QPoint at = b->mapTo(window, centre(b));
        QTest::touchEvent(window, touch_screen(), false).press(0, at, window).commit(true);
        QTest::touchEvent(window, touch_screen(), false).release(0, at, window).commit(true);
        return true;
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            frame(dt);
        pump();
    }
    bool titled(const char* text) { return game->modal && find_label(game->modal, QString::fromUtf8(text)); }
    // Plays the running match on the touch match screen by taps, point after point, until the
    // result modal of its end; the number of points played.
    int play_to_end() {
        Simulation* s = game->engine_sim();
        if (!s) {
            ADD_FAILURE() << "no match";
            return 0;
        }
        int points = 0;
        for (int i = 0; i < 20000 && !(s->phase == "match_end" && titled("FIN DU MATCH")); ++i) {
            if (s->phase == "prep" && !game->modal && button(QStringLiteral("PRÊT · LANCER"))) {
                if (!tap(QStringLiteral("PRÊT · LANCER"))) return points;
            } else if (s->phase == "point_end" && button(QStringLiteral("AJUSTER · POINT SUIVANT"))) {
                ++points;
                if (!tap(QStringLiteral("AJUSTER · POINT SUIVANT"))) return points;
                pump();
            }
            frame(0.25);
        }
        pump();
        EXPECT_EQ(s->phase, "match_end");
        EXPECT_TRUE(titled("FIN DU MATCH"));
        return points + 1;
    }
};

} // namespace velkora::test
