/*
 * Counts and renders the pages of a PDF through QPdfDocument, loading the file afresh on each call
 * so that no document is shared between calls.
 */
#include "platform/pdf/pdf_page.h"

#include <QPainter>
#include <QPdfDocument>
#include <cmath>

namespace velkora {

int pdf_page_count(const QString& path) {
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) return -1;
    return doc.pageCount();
}

QImage render_pdf_page(const QString& path, int page, int longest_side) {
    if (longest_side <= 0 || longest_side > 20000) return {};
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None) return {};
    if (page < 0 || page >= doc.pageCount()) return {};
    const QSizeF points = doc.pagePointSize(page);
    const double longer = std::max(points.width(), points.height());
    if (!(longer > 0)) return {};
    // One factor scales both sides and keeps the proportions: a page of 595 x 842 points with
    // longest_side 1800 gives k = 2.138 and an image of 1272 x 1800. The lower bound of 1 keeps a
    // very narrow page from rounding to an empty size.
    const double k = longest_side / longer;
    const QSize size(std::max(1, int(std::lround(points.width() * k))),
                     std::max(1, int(std::lround(points.height() * k))));
    const QImage rendered = doc.render(page, size);
    if (rendered.isNull()) return {};
    QImage flat(rendered.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return flat;
}

} // namespace velkora
