#pragma once
// One page of a PDF file as an opaque image.
#include <QImage>
#include <QString>

namespace velkora {

// Number of pages, or -1 when the file cannot be read as a PDF.
int pdf_page_count(const QString& path);

// Page `page` (from 0) rendered with its longer side `longest_side` pixels, flattened onto white
// (Qt renders pages transparent). A null image when the file or the page cannot be read.
QImage render_pdf_page(const QString& path, int page, int longest_side);

} // namespace velkora
