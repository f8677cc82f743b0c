#pragma once
// Small pieces the career screens share: flat cards, inked labels and the French place suffixes.
#include <QColor>
#include <QRectF>
#include <QString>
#include <string>

#include <nlohmann/json.hpp>

class QLabel;
class QWidget;

namespace velkora {

class KitPanel;
class Main;
class MenuButton;

class ScreenCards {
public:
    static const QColor DARK_ORANGE; // c45f12
    static const QColor DARK_SLATE;  // 2f4f4f
    static const QColor CARD_BORDER; // b1cbd8
    static const QColor GOLD_FACE;   // fff0d0
    static const QColor GOLD_EDGE;   // e6bc75
    static const QColor TEAL_EDGE;   // 2a9d8f

    // A flat rounded card with a border of `border_width` logical pixels.
    static KitPanel* card(Main& game, QWidget* parent, const QRectF& rect, const QColor& fill = Qt::white,
                          const QColor& border = CARD_BORDER, double border_width = 2, double radius = 16);
    // The same flat look on a button, for every state.
    static void flat_button(MenuButton* b, const QColor& fill, const QColor& border, double border_width);
    // Enables the button, or shows it greyed out and disabled (its screen does not exist yet).
    static void available(MenuButton* b, bool on);
    // A label with an exact ink (the kit maps the others to the light look).
    static QLabel* inked(QLabel* l, const QColor& ink);
    static QLabel* centred(QLabel* l);
    // "re" for rank 1, "e" otherwise; upper case on request.
    static QString suffix(long long rank, bool upper = false);
    static QString league_label(long long index);
    static QString club_name(const Main& game);
    static QString text(const std::string& s) { return QString::fromStdString(s); }
};

} // namespace velkora
