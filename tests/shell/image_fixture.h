/*
 * Builds test pictures in memory, mostly as encoded bytes that can go to a decoder directly or to
 * disk through write_file. Ordinary pictures start as a QImage from solid or noise and pass
 * through encoded; the special PNG and the EXIF block are put together byte by byte, because an
 * image writer would not produce a header that disagrees with its data. near then compares decoded
 * pixels loosely enough for lossy formats. The functions share no state, and noise is seeded, so a
 * test gets the same picture on each run.
 */
#pragma once
// Pictures made by the tests: encoded files, PNG headers that declare any size, JPEGs with an
// EXIF orientation, and files in a folder.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace velkora::test {

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the format's own default in place.
    if (quality >= 0) writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline QImage solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Independent random channels in blocks of `block` pixels, around mid-grey by ±`amplitude`.
inline QImage noise(int side, int amplitude, int block = 1, quint32 seed = 7) {
    QRandomGenerator g(seed);
    QImage image(side, side, QImage::Format_RGB32);
    // bounded() excludes its limit, so the offset runs from -amplitude to +amplitude: 100 gives 28
    // to 228. The clamp matters from 128 up, where the sum can leave 0 to 255.
    auto channel = [&] { return std::clamp(128 + g.bounded(2 * amplitude + 1) - amplitude, 0, 255); };
    for (int y = 0; y < side; y += block)
        for (int x = 0; x < side; x += block) {
            const QRgb v = qRgb(channel(), channel(), channel());
            // Blocks at the right and bottom edges are cut when `side` is not a multiple of
            // `block`.
            for (int yy = y; yy < std::min(side, y + block); ++yy)
                for (int xx = x; xx < std::min(side, x + block); ++xx)
                    image.setPixel(xx, yy, v);
        }
    return image;
}

// The CRC-32 that PNG requires, worked out bit by bit; a decoder may reject a chunk whose sum is
// wrong.
inline std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= static_cast<unsigned char>(ch);
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG stores its numbers: 258 is written as 0, 0, 1, 2.
inline void put32(QByteArray& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.append(static_cast<char>((v >> s) & 0xFF));
}

// A PNG of a few bytes whose header declares width × height (its data holds one empty row).
inline QByteArray png_claiming(std::uint32_t width, std::uint32_t height) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&](const char* type, const QByteArray& data) {
        // The length counts the data alone, while the checksum covers the type and the data.
        put32(out, static_cast<std::uint32_t>(data.size()));
        QByteArray body(type, 4);
        body += data;
        out += body;
        put32(out, crc32(body));
    };
    QByteArray ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    // The explicit length keeps the zero bytes, which would otherwise end the string.
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", ihdr);
    chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    chunk("IEND", QByteArray());
    return out;
}

// `jpeg` with an EXIF block giving its orientation (1 to 8) right after the start marker.
inline QByteArray with_orientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\x00\x00"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    // The orientation is a big-endian 16-bit value at bytes 28 and 29, so 1 to 8 fits in the
    // second. Any change to the block's layout moves this index.
    exif[29] = static_cast<char>(orientation);
    // The first two bytes are the JPEG start marker, which has to stay in front.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// Replaces an existing file. The stream closes on return, so the caller can read the path at once.
inline std::filesystem::path write_file(const std::filesystem::path& path, const QByteArray& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    return path;
}

inline QImage from_base64(const std::string& text) {
    return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(text)));
}

// Alpha is ignored. With the default tolerance an expected 128 accepts 104 to 152.
inline bool near(QRgb pixel, QColor expected, int tolerance = 24) {
    const QColor c(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

} // namespace velkora::test
