#pragma once
// The gallery's item tiles: a swatch (the model's picture, or a pattern swatch), the item's name
// and its price line, on a card that lights up when selected.
#include <QRectF>
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace velkora {

class Main;
class MenuButton;

class GalleryTiles {
public:
    struct Look {
        std::string category;
        std::string id;
        std::string name;
        std::string tint; // six hexadecimal digits
    };
    static MenuButton* tile(Main& game, QWidget* parent, const QRectF& rect, const Look& look,
                            std::function<void()> tapped);
    static void highlight(MenuButton* tile, bool chosen);
    // "Acquis", "%d XP" for an XP reward, else "Acheter · %d".
    static QString price_line(bool owned, long long xp_required, long long price);
    // The swatch's garment for a category: "jersey", "pants" or empty (a chip).
    static QString garment(const std::string& category);
};

} // namespace velkora
