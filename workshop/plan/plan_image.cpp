/*
 * Resamples and rotates 8-bit RGB rasters for plan reading. Both functions leave the source
 * untouched and return a new image, reaching pixels through the unchecked `at`, so their index
 * arithmetic is what keeps every access in bounds.
 */
#include "workshop/plan/plan_image.h"

#include <algorithm>
#include <cmath>

namespace velkora {

RgbImage resize_bilinear(const RgbImage& src, int w, int h) {
    if (src.empty() || w <= 0 || h <= 0) return {};
    RgbImage out(w, h);
    const double sx = static_cast<double>(src.width) / w, sy = static_cast<double>(src.height) / h;
    // Column positions and weights are the same for every row, so they are worked out once here.
    std::vector<int> x0(w), x1(w);
    std::vector<double> fx(w);
    for (int x = 0; x < w; ++x) {
        // Widening 2 pixels to 4 gives sx = 0.5: column 1 samples 0.25, while columns 0 and 3
        // would land at -0.25 and 1.25 and are clamped to 0 and 1.
        const double p = std::clamp((x + 0.5) * sx - 0.5, 0.0, src.width - 1.0);
        x0[x] = static_cast<int>(p);
        x1[x] = std::min(x0[x] + 1, src.width - 1);
        fx[x] = p - x0[x];
    }
    for (int y = 0; y < h; ++y) {
        const double p = std::clamp((y + 0.5) * sy - 0.5, 0.0, src.height - 1.0);
        const int y0 = static_cast<int>(p), y1 = std::min(y0 + 1, src.height - 1);
        const double fy = p - y0;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *a = src.at(x0[x], y0), *b = src.at(x1[x], y0), *c = src.at(x0[x], y1),
                               *d = src.at(x1[x], y1);
            std::uint8_t* o = out.at(x, y);
            for (int k = 0; k < 3; ++k) {
                const double top = a[k] + (b[k] - a[k]) * fx[x];
                const double bottom = c[k] + (d[k] - c[k]) * fx[x];
                o[k] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(top + (bottom - top) * fy), 0L, 255L));
            }
        }
    }
    return out;
}

RgbImage turn_clockwise(const RgbImage& src) {
    RgbImage out(src.height, src.width);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const std::uint8_t* s = src.at(x, y);
            // The top row becomes the rightmost column, hence the swapped dimensions of `out`.
            std::uint8_t* d = out.at(src.height - 1 - y, x);
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    return out;
}

} // namespace velkora
