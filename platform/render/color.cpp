/*
 * Turns hexadecimal colour texts into float components and decodes sRGB values into linear light;
 * a text it cannot read becomes opaque white, so callers get no error.
 */
#include "platform/render/color.h"

#include <cmath>

namespace velkora::render {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

QVector4D parse_color(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return {1, 1, 1, 1};
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int hi = hex_digit(text[2 * i]);
        const int lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return {1, 1, 1, 1};
        // Two digits make one byte: "80" is 8 × 16 + 0 = 128, stored as about 0.502.
        parts[i] = float(hi * 16 + lo) / 255.0f;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

bool color_has_alpha(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    return text.size() == 8;
}

float srgb_to_linear(float c) {
    // Near black the sRGB curve is a straight line; above it, 0.5 decodes to about 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

QVector3D srgb_to_linear(const QVector3D& c) {
    return {srgb_to_linear(c.x()), srgb_to_linear(c.y()), srgb_to_linear(c.z())};
}

} // namespace velkora::render
