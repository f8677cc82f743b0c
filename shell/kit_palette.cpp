/*
 * Turns the kit's dark-look colours into their light-look counterparts, and holds the colour
 * arithmetic and text conversions around them. Each mapping returns its input unchanged when the
 * light look is off. Otherwise exact kit colours are matched first and the rest are sorted by
 * brightness, so changing a constant also changes which rule it meets.
 */
#include "shell/kit_palette.h"

#include <algorithm>

namespace velkora {

const QColor KitPalette::BG = QColor(0x1c, 0x15, 0x31);
const QColor KitPalette::PANEL = QColor(0x30, 0x23, 0x48);
const QColor KitPalette::TEXT = QColor(0xf5, 0xf7, 0xfb);
const QColor KitPalette::MUTED = QColor(0xae, 0xbf, 0xd3);
const QColor KitPalette::TEAL = QColor(0x63, 0xf3, 0xb2);
const QColor KitPalette::GOLD = QColor(0xff, 0xcf, 0x77);
const QColor KitPalette::CORAL = QColor(0xfc, 0x78, 0x69);

namespace {
// Compares the 8-bit channels, so a colour built from fractions still matches its constant.
bool same(const QColor& a, const QColor& b) {
    return a.rgba() == b.rgba();
}
} // namespace

double KitPalette::luminance(const QColor& c) {
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

QColor KitPalette::menu_surface(const QColor& c, bool light) {
    if (!light || c.alphaF() < 0.1) return c;
    if (same(c, BG)) return QColor(0xd3, 0xea, 0xf3);
    const double top = std::max({c.redF(), c.greenF(), c.blueF()});
    // PANEL peaks at 0.28 and is not greenish, so it becomes the bluer pale tone. Fills with a
    // channel at 0.68 or above count as light already and stay.
    if (top < 0.68)
        return c.greenF() > 1.18 * c.blueF() ? QColor(0xd1, 0xe8, 0xed) : QColor(0xc6, 0xe3, 0xef);
    return c;
}

QColor KitPalette::menu_ink(const QColor& c, bool light, bool strong) {
    if (!light) return c;
    if (same(c, GOLD)) return QColor(0x9a, 0x62, 0x0c);
    if (same(c, TEAL)) return QColor(0x21, 0x76, 0x9e);
    // CORAL has a luminance of about 0.58, so it turns grey unless `strong` asks for the dark ink.
    return (strong || luminance(c) > 0.68) ? QColor(0x21, 0x33, 0x3b) : QColor(0x4e, 0x62, 0x6b);
}

QColor KitPalette::menu_border(const QColor& border, bool light) {
    if (light && border.alphaF() > 0.1 && luminance(border) < 0.3) return QColor(0xb1, 0xcb, 0xd8);
    return border;
}

QColor KitPalette::lightened(const QColor& c, double amount) {
    // A channel of 0.5 with amount 0.2 gives 0.6; the opacity is kept.
    return QColor::fromRgbF(c.redF() + (1 - c.redF()) * amount, c.greenF() + (1 - c.greenF()) * amount,
                            c.blueF() + (1 - c.blueF()) * amount, c.alphaF());
}

QColor KitPalette::darkened(const QColor& c, double amount) {
    const double k = 1.0 - amount;
    return QColor::fromRgbF(c.redF() * k, c.greenF() * k, c.blueF() * k, c.alphaF());
}

QColor KitPalette::from_hex(const QString& hex) {
    QString h = hex.startsWith('#') ? hex.mid(1) : hex;
    bool ok = false;
    if (h.size() == 6) {
        const uint v = h.toUInt(&ok, 16);
        if (ok) return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    } else if (h.size() == 8) {
        const uint v = h.toUInt(&ok, 16);
        if (ok) return QColor((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    }
    // Any other length, or digits that are not hexadecimal, ends up transparent.
    return QColor(Qt::transparent);
}

QString KitPalette::css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace velkora
