#pragma once
// The "MES TERRAINS" page: every catalogue layout as a card with its miniature, to choose the
// match's field, create a layout or edit a personal one.
#include <QString>

class QWidget;

namespace velkora {

class Main;

class LayoutLibrary {
public:
    static constexpr double CARD_W = 207;
    static constexpr double CARD_H = 330;
    static constexpr double GAP_X = 12;
    static constexpr double GAP_Y = 14;

    // Builds the page inside the current `scene_ui` and returns its root.
    static QWidget* build(Main& game);
    // " D1 Round " → " D1", a line break and "Round "; " — " → a line break.
    static QString card_title(const QString& name);
};

} // namespace velkora
