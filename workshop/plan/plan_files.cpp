/*
 * Converts between Qt images and the RGB buffers used for plan work, and loads a plan from a PDF
 * page or an image file, shrinking large images.
 */
#include "workshop/plan/plan_files.h"

#include <cmath>

#include "platform/pdf/pdf_page.h"

namespace velkora {

RgbImage from_qimage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage out(rgb.width(), rgb.height());
    // Copies row by row because QImage pads its scan lines to four bytes, so one block copy would
    // shear the picture.
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), std::size_t(rgb.width()) * 3, out.at(0, y));
    return out;
}

QImage to_qimage(const RgbImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB888);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.at(0, y), std::size_t(image.width) * 3, out.scanLine(y));
    return out;
}

RgbImage load_plan_source(const QString& path, int page, int longest_side) {
    if (path.endsWith(".pdf", Qt::CaseInsensitive))
        return from_qimage(render_pdf_page(path, page, longest_side));
    RgbImage img = from_qimage(QImage(path));
    const int longer = std::max(img.width, img.height);
    if (longer > longest_side) {
        // Sources are shrunk but not enlarged: 3600 x 1200 with a limit of 1800 becomes 1800 x
        // 600.
        const double k = double(longest_side) / longer;
        img = resize_bilinear(img, std::max(1, int(std::lround(img.width * k))),
                              std::max(1, int(std::lround(img.height * k))));
    }
    return img;
}

} // namespace velkora
