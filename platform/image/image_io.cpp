/*
 * Decodes pictures within the caller's limits, turns photos into opaque squares and encodes JPEG.
 * Both readers take the same path: `admitted` checks the format and declared size, an
 * AllocationLimit covers the decoding, and `within` checks the size that came out. read_square
 * then crops where needed and passes the result to flatten. Failure is a null image or an empty
 * byte array.
 */
#include "platform/image/image_io.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>

namespace velkora {

namespace {

// Sets Qt's limit for one scope and puts the former value back on every way out. It cannot be
// copied, since a second destructor would restore the limit again at another moment.
class AllocationLimit {
public:
    explicit AllocationLimit(int mb) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

// The reader's declared size when the format is accepted and the size within the limits.
bool admitted(QImageReader& reader, const ImageIo::Limits& limits, QSize& size) {
    if (!reader.canRead()) return false;
    const QByteArray format = reader.format().toLower();
    // An empty list accepts whatever format Qt can read.
    if (!limits.formats.isEmpty() && !limits.formats.contains(format)) return false;
    size = reader.size();
    // A format whose size cannot be told before decoding is refused here, as the limits could not
    // be checked.
    if (!size.isValid() || size.isEmpty()) return false;
    if (size.width() > limits.max_side || size.height() > limits.max_side) return false;
    // Widened before multiplying: 50000 × 50000 would overflow an int.
    return static_cast<long long>(size.width()) * size.height() <= limits.max_pixels;
}

bool within(const QImage& image, const ImageIo::Limits& limits) {
    return !image.isNull() && image.width() <= limits.max_side && image.height() <= limits.max_side &&
           static_cast<long long>(image.width()) * image.height() <= limits.max_pixels;
}

} // namespace

QImage ImageIo::read(QIODevice* device, const Limits& limits, const QByteArray& format) {
    if (!device) return {};
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    QSize size;
    if (!admitted(reader, limits, size)) return {};
    QImage image;
    {
        // The inner block ends right after the decoding, which restores the previous limit at
        // once.
        const AllocationLimit guard(limits.allocation_mb);
        image = reader.read();
    }
    // The decoded picture must still fit (a header and its data may disagree).
    return within(image, limits) ? image : QImage();
}

QImage ImageIo::read_square(QIODevice* device, const Limits& limits, int min_side) {
    if (!device) return {};
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QSize size;
    if (!admitted(reader, limits, size)) return {};
    const int side = std::min(size.width(), size.height());
    // For 1000 × 600 the side is 600 and the square starts at x = 200, y = 0.
    const QRect square((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    const bool jpeg = reader.format().toLower() == "jpeg";
    if (jpeg) {
        // The DCT decoder scales by 1/2, 1/4 or 1/8 almost for free.
        int reduced = side;
        // With a side of 3000 and min_side 500, 1500 and 750 pass but 375 is too small, so
        // `reduced` ends at 750. A side under twice min_side stays at full size.
        for (int d = 2; d <= 8 && side / d >= min_side; d *= 2)
            reduced = side / d;
        // The clip is in full-size pixels and comes before the scaling, so the scaled size is that
        // of the square and not of the whole picture.
        reader.setClipRect(square);
        if (reduced != side) reader.setScaledSize(QSize(reduced, reduced));
    }
    QImage image;
    {
        const AllocationLimit guard(limits.allocation_mb);
        image = reader.read();
    }
    if (!within(image, limits)) return {};
    if (!jpeg) {
        // Orientation is applied by the reader; the square of the upright picture is the same one.
        const int s = std::min(image.width(), image.height());
        image = image.copy((image.width() - s) / 2, (image.height() - s) / 2, s, s);
    } else if (image.width() != image.height()) {
        // The clip has already centred the picture, so any surplus is cut from the right or bottom
        // edge only.
        const int s = std::min(image.width(), image.height());
        image = image.copy(0, 0, s, s);
    }
    return flatten(image);
}

QImage ImageIo::flatten(const QImage& image, const QColor& background) {
    if (image.isNull()) return {};
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and the picture is blended with what lies beneath,
    // so the fill must come first.
    out.fill(background);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

QByteArray ImageIo::jpeg(const QImage& image, int quality) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, "jpeg");
    // Qt reads -1 as its default quality; after the clamp it means 0, the lowest.
    writer.setQuality(std::clamp(quality, 0, 100));
    if (!writer.write(image)) return {};
    return bytes;
}

} // namespace velkora
