#pragma once
// Plan sources from files: images (PNG, JPEG, WebP) and PDF pages, as RGB buffers.
#include <QImage>
#include <QString>

#include "workshop/plan/plan_image.h"

namespace velkora {

RgbImage from_qimage(const QImage& image);
QImage to_qimage(const RgbImage& image);

// The image or PDF page (from 0) at `path`, its longer side brought down to `longest_side` pixels
// (a PDF page is rendered at that size). An empty image when it cannot be read.
RgbImage load_plan_source(const QString& path, int page = 0, int longest_side = 1800);

} // namespace velkora
