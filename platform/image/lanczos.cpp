/*
 * Resizes an image in two one-dimensional passes, which needs far fewer multiplications than a
 * square kernel. `taps` works out which source pixels feed each output column, then each output
 * row, and with what weights. The horizontal pass writes float rows of the new width into `mid`;
 * the vertical pass blends those rows into the final bytes. Colour stays premultiplied by alpha
 * throughout, so transparent pixels do not bleed their colour into the edges.
 */
#include "platform/image/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velkora {

namespace {

// sinc(x) times sinc(x / LOBES), merged into one fraction. At zero that would be 0/0, so its limit
// of 1 is returned. Other whole numbers give practically 0, so resizing to the same size leaves
// pixels as they were.
double kernel(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= Lanczos::LOBES) return 0.0;
    const double px = std::numbers::pi * x;
    return Lanczos::LOBES * std::sin(px) * std::sin(px / Lanczos::LOBES) / (px * px);
}

// The source taps of each output position along one axis.
struct Taps {
    std::vector<int> first;     // first source index per output
    std::vector<int> count;     // taps per output
    std::vector<float> weights; // `width` weights per output, normalised
    int width = 0;
};

Taps taps(int in, int out) {
    const double scale = static_cast<double>(in) / out;
    const double stretch = std::max(1.0, scale);
    const double support = Lanczos::LOBES * stretch;
    Taps t;
    // Room for the widest window: halving gives a scale of 2, a support of 6 and a width of 13,
    // while at most 12 taps lie strictly inside the support.
    t.width = static_cast<int>(std::ceil(support)) * 2 + 1;
    t.first.resize(out);
    t.count.resize(out);
    t.weights.assign(static_cast<std::size_t>(out) * t.width, 0.0f);
    for (int i = 0; i < out; ++i) {
        // Maps pixel centres rather than edges: going from 8 pixels to 4, output 0 lands at 0.5,
        // midway between source pixels 0 and 1.
        const double centre = (i + 0.5) * scale - 0.5;
        // Keeps only positions strictly inside the support, as the kernel is zero at its ends. In
        // the same example the window runs from -5 to 6 and is cut to 0 to 6.
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
        const int hi = std::min(in - 1, static_cast<int>(std::ceil(centre + support)) - 1);
        double sum = 0;
        std::vector<double> w;
        // The max yields at least one tap even if the window is empty, so w[0] exists below.
        for (int j = lo; j <= std::max(lo, hi); ++j) {
            const double v = kernel((j - centre) / stretch);
            w.push_back(v);
            sum += v;
        }
        if (std::abs(sum) < 1e-12) { // cannot happen with a support of at least 3 taps; be safe
            w.assign(w.size(), 0.0);
            w[0] = 1.0;
            sum = 1.0;
        }
        const int n = std::min(static_cast<int>(w.size()), t.width);
        t.first[i] = std::clamp(lo, 0, in - 1);
        t.count[i] = n;
        for (int k = 0; k < n; ++k)
            t.weights[static_cast<std::size_t>(i) * t.width + k] = static_cast<float>(w[k] / sum);
    }
    return t;
}

} // namespace

QImage Lanczos::resize(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0) return {};
    // Must be read from the original image, because the converted one has an alpha channel in
    // every case.
    const bool opaque = !image.hasAlphaChannel();
    const QImage in = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = in.width(), sh = in.height();
    const Taps across = taps(sw, width);
    const Taps down = taps(sh, height);

    // Horizontal pass: sh rows of `width` pixels, four float channels each (B, G, R, A).
    std::vector<float> mid(static_cast<std::size_t>(sh) * width * 4);
    for (int y = 0; y < sh; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        float* row = mid.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float* w = across.weights.data() + static_cast<std::size_t>(x) * across.width;
            // Indexing stays inside the line, since `taps` keeps first + count within the source
            // width.
            const QRgb* src = line + across.first[x];
            float b = 0, g = 0, r = 0, a = 0;
            for (int k = 0; k < across.count[x]; ++k) {
                const QRgb p = src[k];
                // Negative weights can push a sum below 0 or above 255; it stays unclamped here so
                // that the vertical pass works on exact values.
                b += w[k] * qBlue(p);
                g += w[k] * qGreen(p);
                r += w[k] * qRed(p);
                a += w[k] * qAlpha(p);
            }
            row[x * 4 + 0] = b;
            row[x * 4 + 1] = g;
            row[x * 4 + 2] = r;
            row[x * 4 + 3] = a;
        }
    }

    // Vertical pass, clamped into bytes; premultiplied colour never exceeds its alpha.
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> acc(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        // Adds up whole rows rather than walking down each column, so `mid` is read in memory
        // order.
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = down.weights.data() + static_cast<std::size_t>(y) * down.width;
        for (int k = 0; k < down.count[y]; ++k) {
            const float* row = mid.data() + static_cast<std::size_t>(down.first[y] + k) * width * 4;
            const float wk = w[k];
            for (int i = 0; i < width * 4; ++i)
                acc[i] += wk * row[i];
        }
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Rounds before clamping: -3.2 becomes 0 and 259.6 becomes 255.
            auto byte = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
            // Fixed at 255 for opaque input, otherwise a rounding error in the alpha sum could
            // also lower the colours through the min below.
            const int a = opaque ? 255 : byte(acc[x * 4 + 3]);
            // Overshoot can differ per channel: with an alpha of 100, a red of 104 is cut to 100
            // to remain valid premultiplied colour.
            const int r = std::min(a, byte(acc[x * 4 + 2]));
            const int g = std::min(a, byte(acc[x * 4 + 1]));
            const int b = std::min(a, byte(acc[x * 4 + 0]));
            line[x] = qRgba(r, g, b, a);
        }
    }
    return opaque ? out.convertToFormat(QImage::Format_RGB32) : out;
}

} // namespace velkora
