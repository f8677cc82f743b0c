#pragma once
// The identity of the five squad slots (slot = player id mod 5): a colour and a glyph, drawn on
// any 2D canvas (cards, field overlay).
#include <array>
#include <string>

#include <QPointF>

class QPainter;

namespace velkora {

class PlayerMarker {
public:
    static const std::array<std::string, 5> COLORS;
    static constexpr const char* BACKING = "102936";
    static constexpr const char* SELECTION = "ff850d";

    // Any whole number, taken modulo 5 into 0..4 (negative numbers too).
    static int slot_of(int slot) { return ((slot % 5) + 5) % 5; }
    // Draws the slot's glyph of radius r (pixels) on its backing disc.
    static void draw(QPainter& painter, const QPointF& centre, int slot, double r);
};

} // namespace velkora
