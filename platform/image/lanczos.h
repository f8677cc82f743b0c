#pragma once
// Separable Lanczos-3 resizing. When shrinking, the kernel is stretched by the shrink factor so
// every source pixel contributes (no aliasing); weights are normalised per output pixel and
// renormalised at the borders (taps never wrap to the other side); sums are kept in float and
// clamped, so the negative lobes cannot overflow a byte.
#include <QImage>

namespace velkora {

class Lanczos {
public:
    static constexpr double LOBES = 3.0;

    // `image` resized to width × height; null for a null image or an empty size. Opaque images
    // come back as RGB32, others as premultiplied ARGB32.
    static QImage resize(const QImage& image, int width, int height);
};

} // namespace velkora
