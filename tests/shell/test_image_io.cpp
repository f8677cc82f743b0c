// The bounded reader and the Lanczos resize.
#include <QBuffer>
#include <cmath>

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "platform/image/image_io.h"
#include "platform/image/lanczos.h"

namespace velkora::test {
namespace {

// Takes the array by value because QBuffer works on a non-const array that must outlive it; here
// both live until the read returns. An empty format leaves the choice of decoder to the reader,
// within limits.formats.
QImage read_bytes(QByteArray bytes, const ImageIo::Limits& limits, const QByteArray& format = {}) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ImageIo::read(&buffer, limits, format);
}

// Builds a small allowance so that a case can sit exactly on a bound. BMP is left out of the
// formats on purpose, as one case relies on its refusal.
ImageIo::Limits limits(int side, long long pixels, int mb = 16) {
    ImageIo::Limits l;
    l.max_side = side;
    l.max_pixels = pixels;
    l.allocation_mb = mb;
    l.formats = {"png", "jpeg", "webp"};
    return l;
}

// Each refused size breaks one bound at a time where it can: 301 x 10 is just 3010 pixels, so the
// side limit alone rejects it, while 300 x 200 has legal sides but 60000 pixels against 59999. The
// first case, 300 x 300 = 90000, sits on both bounds and must pass, so the limits are inclusive.
TEST(ImageRead, HeaderSizeAndFormatAreCheckedBeforeDecoding) {
    const struct {
        const char* name;
        QByteArray bytes;
        long long pixels;
        bool read;
    } cases[] = {
        {"300 x 300 PNG", encoded(solid(300, 300, Qt::red), "png"), 90000, true},
        {"301 wide", encoded(solid(301, 10, Qt::red), "png"), 90000, false},
        {"301 high", encoded(solid(10, 301, Qt::red), "png"), 90000, false},
        {"over the pixel count", encoded(solid(300, 200, Qt::red), "png"), 59999, false},
        {"JPEG", encoded(solid(120, 80, Qt::blue), "jpeg"), 90000, true},
        {"WebP", encoded(solid(64, 64, Qt::green), "webp"), 90000, true},
        {"BMP is not accepted", encoded(solid(20, 20, Qt::red), "bmp"), 90000, false},
        {"60000 x 60000 header", png_claiming(60000, 60000), 90000, false},
        {"text", QByteArray("not a picture at all"), 90000, false},
        {"empty", QByteArray(), 90000, false},
    };
    // A refusal shows as a null image, so the expected flag is compared with "not null"; the side
    // limit is 300 throughout and the pixel limit comes from the case.
    for (const auto& c : cases)
        EXPECT_EQ(!read_bytes(c.bytes, limits(300, c.pixels)).isNull(), c.read) << c.name;
    // A forced format reads nothing else.
    EXPECT_TRUE(read_bytes(encoded(solid(8, 8, Qt::red), "png"), limits(256, 65536), "jpeg").isNull());
}

TEST(ImageRead, SquareIsCentredUprightAndOnWhite) {
    // 400 x 200: blue bars outside the centred square, left half of it red, right half green.
    QImage wide(400, 200, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    {
        // The inner scope ends the painter before the image is encoded, so that its drawing is
        // finished and the image is no longer being painted on.
        QPainter p(&wide);
        p.fillRect(100, 0, 100, 200, Qt::red);
        p.fillRect(200, 0, 100, 200, Qt::green);
    }
    auto square = [](QByteArray bytes) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // These limits are generous enough for the 4000 x 3000 picture below (12 million pixels of
        // 48 million); 768 is the side the reader aims for, not a size it enlarges to.
        return ImageIo::read_square(&buffer, limits(12000, 48000000, 192), 768);
    };
    const QImage png = square(encoded(wide, "png"));
    // The shorter side, 200, sets the square, and it is not scaled up to 768. The crop starts at
    // source x = (400 - 200) / 2 = 100, so pixel 5 comes from x = 105 (red) and 194 from x = 294
    // (green); an off-centre crop would let blue in.
    ASSERT_EQ(png.size(), QSize(200, 200));
    EXPECT_TRUE(near(png.pixel(5, 100), Qt::red));
    EXPECT_TRUE(near(png.pixel(194, 100), Qt::green));
    // EXIF orientation 6 turns the stored picture a quarter clockwise: its left is the top.
    const QImage turned = square(with_orientation(encoded(wide, "jpeg", 95), 6));
    // Upright, the picture is 200 x 400 and the crop takes rows 100 to 299. Row 10 of the result
    // is row 110, in the red half that was on the left. Colours are compared with near() since
    // JPEG is lossy.
    ASSERT_EQ(turned.size(), QSize(200, 200));
    EXPECT_TRUE(near(turned.pixel(100, 10), Qt::red)) << QColor(turned.pixel(100, 10)).name().toStdString();
    EXPECT_TRUE(near(turned.pixel(100, 190), Qt::green));
    // Transparency lands on white.
    QImage clear(50, 50, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QImage white = square(encoded(clear, "png"));
    ASSERT_FALSE(white.isNull());
    EXPECT_FALSE(white.hasAlphaChannel());
    EXPECT_EQ(white.pixel(25, 25), qRgb(255, 255, 255));
    // A large JPEG is decoded at a reduced size that keeps at least 768 pixels.
    const QImage big = square(encoded(solid(4000, 3000, Qt::red), "jpeg"));
    EXPECT_EQ(big.width(), big.height());
    // Half size gives a short side of 1500, inside the range; a quarter would give 750, which is
    // too small. The full 3000 would exceed 1536 and show that no reduction took place.
    EXPECT_GE(big.width(), 768);
    EXPECT_LE(big.width(), 1536);
}

TEST(LanczosResize, ConstantImagesStayExact) {
    // From 300 x 200 these sizes shrink both axes, shrink one while enlarging the other, and
    // enlarge both.
    for (const QSize to : {QSize(192, 192), QSize(7, 300), QSize(640, 480)}) {
        // The three channels differ, so swapped channels would show too. An exact match requires
        // the filter weights to add up to one at each sampled pixel, borders included.
        const QImage out = Lanczos::resize(solid(300, 200, QColor(37, 201, 90)), to.width(), to.height());
        ASSERT_EQ(out.size(), to);
        for (int y = 0; y < out.height(); y += 3)
            for (int x = 0; x < out.width(); x += 3)
                ASSERT_EQ(out.pixel(x, y), qRgb(37, 201, 90)) << x << "," << y;
    }
}

TEST(LanczosResize, OnePixelCheckerboardShrinksToGrey) {
    QImage board(3072, 3072, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y) {
        // Writing whole QRgb values through scanLine() relies on the 32-bit pixels of
        // Format_RGB32.
        auto* line = reinterpret_cast<QRgb*>(board.scanLine(y));
        for (int x = 0; x < board.width(); ++x)
            line[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    const QImage out = Lanczos::resize(board, 192, 192);
    int worst = 0;
    // Each output pixel covers 16 x 16 source pixels, half of them white, so the mean is 127.5. A
    // resizer that merely picked source pixels would return 0 or 255 and miss by over 120.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x)
            worst = std::max(worst, std::abs(qGray(out.pixel(x, y)) - 128));
    EXPECT_LE(worst, 6);
}

TEST(LanczosResize, HardEdgesNeverWrap) {
    // Black left half, white right half; shrunk and enlarged. A wrapped overshoot would turn
    // white into near-black (or the reverse), and a wrapped border would pull the far side in.
    QImage edge(301, 40, QImage::Format_RGB32);
    edge.fill(Qt::black);
    // The temporary painter is destroyed at the end of the statement, so the edge is complete
    // before the resize reads it.
    QPainter(&edge).fillRect(150, 0, 151, 40, Qt::white);
    for (const int width : {19, 96, 1200}) {
        const QImage out = Lanczos::resize(edge, width, 40);
        for (int x = 0; x < width; ++x) {
            const int v = qGray(out.pixel(x, 20));
            // Leaves a band around the edge unchecked, where the filter blends both sides. For
            // width 96 the dark check covers x < 48 - 9 - 3 = 36 and the bright one x > 48 + 9 + 3
            // = 60.
            if (x < width / 2 - width / 10 - 3) {
                EXPECT_LE(v, 40) << width << " at " << x;
            }
            if (x > width / 2 + width / 10 + 3) {
                EXPECT_GE(v, 215) << width << " at " << x;
            }
        }
        // The outermost pixels must be exact: ringing is clamped to 0 and 255, and the filter must
        // not read past the border into the opposite side.
        EXPECT_EQ(qGray(out.pixel(0, 20)), 0) << width;
        EXPECT_EQ(qGray(out.pixel(width - 1, 20)), 255) << width;
    }
    // Transparent input keeps its colour within its alpha.
    QImage half(100, 10, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    QPainter(&half).fillRect(50, 0, 50, 10, Qt::red);
    const QImage shrunk = Lanczos::resize(half, 33, 10).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 33; ++x) {
        const QRgb p = shrunk.pixel(x, 5);
        // In premultiplied form a channel cannot exceed its alpha; a red above it would mean that
        // overshoot at the transparent edge was not bounded by the alpha.
        EXPECT_LE(qRed(p), qAlpha(p));
    }
}

} // namespace
} // namespace velkora::test
