/*
 * Draws RGB images in memory, so that detector tests need no image files. A sheet fills the whole
 * buffer and shapes go over it in call order, a later one covering an earlier one. They write
 * through put, which drops pixels outside the image, so a shape may run over the edge; reading
 * back with is has no such check and needs a point inside.
 */
#pragma once
// Small drawn fixtures for plan reading: a white sheet and filled shapes in plan colours.
#include <cmath>
#include <cstdint>

#include "workshop/plan/layout_import.h"

namespace velkora::test {

struct Colour {
    std::uint8_t r, g, b;
};
inline constexpr Colour WHITE{255, 255, 255}, RED{217, 26, 31}, BLUE{31, 92, 219}, GREY{158, 158, 158},
    BLACK{13, 13, 13}, GREEN{40, 150, 50};

inline RgbImage sheet(int w = LayoutImport::PLAN_W, int h = LayoutImport::PLAN_H, Colour c = WHITE) {
    RgbImage img(w, h);
    for (int i = 0; i < w * h; ++i)
        img.data[3 * i] = c.r, img.data[3 * i + 1] = c.g, img.data[3 * i + 2] = c.b;
    return img;
}

inline void put(RgbImage& img, int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    std::uint8_t* p = img.at(x, y);
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
}

// Pixels x0..x0+w-1, y0..y0+h-1.
inline void rect(RgbImage& img, int x0, int y0, int w, int h, Colour c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            put(img, x, y, c);
}

// Filled triangle: pixels whose centre lies inside.
inline void triangle(RgbImage& img, PlanPoint a, PlanPoint b, PlanPoint c, Colour colour) {
    auto side = [](PlanPoint p, PlanPoint q, double x, double y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double s1 = side(a, b, px, py), s2 = side(b, c, px, py), s3 = side(c, a, px, py);
            // All three signs must agree, whichever they are, so the corners may come in either
            // turning order. A centre exactly on an edge counts as inside.
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) put(img, x, y, colour);
        }
}

inline void disc(RgbImage& img, double cx, double cy, double r, Colour c) {
    // The casts cut off fractions, so the box is one pixel wider on each side and the distance
    // test decides.
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) put(img, x, y, c);
}

inline bool is(const RgbImage& img, int x, int y, Colour c) {
    const std::uint8_t* p = img.at(x, y);
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

// Plan pixels of a point in metres on the 648 x 810 plan (18 px per metre).
inline int px(double metres) {
    // Rounds to the nearest pixel: 2.5 m is 45, and 0.65 m is 11.7, hence 12.
    return static_cast<int>(std::lround(metres * 18));
}

} // namespace velkora::test
