#pragma once
// Pictures from outside (files, texts from the preferences or the cloud): the size declared in
// the header is checked before anything is decoded, and decoding runs under an allocation limit,
// so a few bytes cannot make the decoder allocate a huge picture. Also the JPEG encoder.
//
// Image reads run on the game thread: the decoder's allocation limit is process-wide in Qt and is
// narrowed only for the duration of one read.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

class QIODevice;

namespace velkora {

class ImageIo {
public:
    struct Limits {
        int max_side = 0;          // each side of the header at most this many pixels
        long long max_pixels = 0;  // width × height at most this
        int allocation_mb = 0;     // the decoder's allocation limit while reading
        QList<QByteArray> formats; // accepted formats ("png", "jpeg", "webp"), found from the content
    };

    // The picture, or a null image when the format is not accepted, the header's size is unknown
    // or above the limits, or the data does not decode. `format` forces one format ("png",
    // "jpeg") instead of the content's.
    static QImage read(QIODevice* device, const Limits& limits, const QByteArray& format = {});

    // A photo: the centred square whose side is the smaller dimension, upright (EXIF orientation
    // applied), transparency flattened onto white. A JPEG is decoded straight at a reduced size
    // (1/2, 1/4 or 1/8) whose side stays at least `min_side`.
    static QImage read_square(QIODevice* device, const Limits& limits, int min_side);

    // `image` over an opaque background.
    static QImage flatten(const QImage& image, const QColor& background = Qt::white);
    // JPEG bytes at a quality of 0 to 100; empty on failure.
    static QByteArray jpeg(const QImage& image, int quality);
};

} // namespace velkora
