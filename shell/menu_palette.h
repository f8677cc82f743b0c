#pragma once
// The light menu palette: pale paper, dark blue ink, a warm yellow for primary actions and one
// colour per home-screen role; the raised and the flat rounded button looks, option selectors
// for fingers, and the final dress of the home page.
#include <QColor>
#include <map>
#include <string>
#include <utility>

class QComboBox;
class QWidget;

namespace velkora {

class MenuButton;
struct StyleBox;

class MenuPalette {
public:
    static const QColor INK;
    static const QColor PAPER;
    static const QColor PRIMARY;
    static const std::map<std::string, QColor> ROLES;

    // The raised look: the fill, a border of the fill darkened by 0.4 (2 px, 6 px at the bottom),
    // radius 16 and a small shadow.
    static StyleBox style(const QColor& fill);
    // [fill, ink] of a role; outside ROLES the fill is ffdc79 when active, else f4fbff.
    static std::pair<QColor, QColor> colours(const std::string& role, bool active = false);
    // Every label below `node` takes the ink (large ones an outline), every icon too.
    static void tint_children(QWidget* node, const QColor& fill, const QColor& ink);
    static void apply_button(MenuButton* button, const QColor& fill = PAPER, const QColor& ink = INK);
    // The flat rounded look: 1 px border, radius 18, margins 16 left and right, 8 top and bottom.
    static StyleBox smooth_style(const QColor& fill, const QColor& border);
    static void smooth_button(MenuButton* button, const QColor& fill = QColor(0x24, 0x77, 0xa5),
                              const QColor& ink = Qt::white);
    // The greyed look of a button while it is disabled.
    static void disabled_look(MenuButton* button);
    // A finger-sized option list in the white flat look.
    static void selector(QComboBox* box);
    // The home page's look from its role buttons and its scrolling content; `page`'s first
    // child is its gradient backdrop.
    static void home(QWidget* page, const std::map<std::string, MenuButton*>& role_buttons, QWidget* content);
};

} // namespace velkora
