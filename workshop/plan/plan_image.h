#pragma once
// A plain RGB raster (8 bits per channel, no alpha) and the few operations plan reading needs.
#include <cstdint>
#include <vector>

namespace velkora {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data; // row-major, 3 bytes per pixel

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), data(static_cast<std::size_t>(w) * h * 3, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    const std::uint8_t* at(int x, int y) const {
        return &data[(static_cast<std::size_t>(y) * width + x) * 3];
    }
    std::uint8_t* at(int x, int y) { return &data[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Channels as reals from 0 to 1.
struct Rgb {
    double r, g, b;
};
inline Rgb rgb_at(const RgbImage& img, int x, int y) {
    const std::uint8_t* p = img.at(x, y);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

// Colour classes shared by detection and the fingerprint.
inline bool plan_red(const Rgb& c) {
    return c.r > 0.23 && c.r > 1.5 * c.g && c.r > 1.2 * c.b;
}
inline bool plan_blue(const Rgb& c) {
    return c.b > 0.23 && c.b > 1.4 * c.g && c.b > 1.15 * c.r;
}

// Bilinear resampling by pixel centres (no averaging when shrinking).
RgbImage resize_bilinear(const RgbImage& src, int w, int h);
// A quarter turn clockwise.
RgbImage turn_clockwise(const RgbImage& src);

// Rounding of halves away from zero.
inline long round_half_away(double v) {
    return v < 0 ? -static_cast<long>(-v + 0.5) : static_cast<long>(v + 0.5);
}

} // namespace velkora
