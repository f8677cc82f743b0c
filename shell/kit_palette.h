#pragma once
// The kit's colour constants and its light look for menus.
#include <QColor>
#include <QString>

namespace velkora {

class KitPalette {
public:
    static const QColor BG;
    static const QColor PANEL;
    static const QColor TEXT;
    static const QColor MUTED;
    static const QColor TEAL;
    static const QColor GOLD;
    static const QColor CORAL;

    // 0.2126 r + 0.7152 g + 0.0722 b over components 0..1.
    static double luminance(const QColor& c);
    // Fill of a style box; `light` is the light look (no match, or a modal open).
    static QColor menu_surface(const QColor& c, bool light);
    // Font colour of a label.
    static QColor menu_ink(const QColor& c, bool light, bool strong = false);
    // Border colour of a style box.
    static QColor menu_border(const QColor& border, bool light);
    // Each channel c + (1 - c) x amount.
    static QColor lightened(const QColor& c, double amount);
    // Each channel x (1 - amount).
    static QColor darkened(const QColor& c, double amount);
    // "RRGGBB" or "RRGGBBAA" (the last pair the opacity).
    static QColor from_hex(const QString& hex);
    // A style-sheet colour: "rgba(r, g, b, a)".
    static QString css(const QColor& c);
};

} // namespace velkora
