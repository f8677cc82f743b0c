#pragma once
// The light menu palette's button look: a raised box with a thicker lower edge and a shine line.
#include <QColor>

namespace velkora {

class MenuButton;
struct StyleBox;

class MenuPalette {
public:
    static const QColor INK;
    static const QColor PAPER;
    static const QColor PRIMARY;

    // The raised look: the fill, a border of the fill darkened by 0.4 (2 px, 6 px at the bottom),
    // radius 16 and a small shadow.
    static StyleBox style(const QColor& fill);
    static void apply_button(MenuButton* button, const QColor& fill = PAPER, const QColor& ink = INK);
};

} // namespace velkora
