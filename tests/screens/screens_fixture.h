#pragma once
// The home screen on a shown main object: finding kit buttons by their text and pressing them
// with a finger.
#include <QCoreApplication>
#include <QLabel>

#include "../shell/touch_fixture.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "screens/home_menu.h"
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
        Finger(b).tap(centre(b));
        return true;
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            frame(dt);
        pump();
    }
};

} // namespace velkora::test
