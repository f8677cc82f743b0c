/*
 * Turns left clicks into corner points on a scaled picture and paints them back over it. Input and
 * painting both work in logical units: the platform factor is divided out of the mouse position
 * and multiplied into the painter, and both then use the same fitted rectangle. That rectangle is
 * recomputed on each use, so stored corners stay on the same picture details when the widget is
 * resized.
 */
#include "workshop/layout_reference.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/logical.h"

namespace velkora {

LayoutReference::LayoutReference(const QImage& image, QWidget* parent) : QWidget(parent), source(image) {
    setObjectName(QStringLiteral("LayoutReference"));
}

QSizeF LayoutReference::logical_size() const {
    if (Logical::has_rect(this)) return Logical::rect(this).size();
    const double f = Logical::factor_inside(this);
    return QSizeF(width() / f, height() / f);
}

QRectF LayoutReference::image_rect(const QSizeF& view) const {
    if (source.isNull()) return {};
    // The smaller ratio keeps the whole picture visible: a 1000 by 500 image in a 400 by 400 view
    // gives k = 0.4 and is shown as 400 by 200 from (0, 100).
    const double k = std::min(view.width() / source.width(), view.height() / source.height());
    const QSizeF shown(source.width() * k, source.height() * k);
    return QRectF(QPointF((view.width() - shown.width()) / 2, (view.height() - shown.height()) / 2), shown);
}

bool LayoutReference::tap(const QPointF& at) {
    const QRectF r = image_rect(logical_size());
    // After the fourth corner, further taps are refused until clear(), so `calibrated` fires once
    // per set of corners.
    if (corners.size() >= 4 || r.isEmpty() || !r.contains(at)) return false;
    const QPointF rel = at - r.topLeft();
    corners.emplace_back(rel.x() / r.width() * source.width(), rel.y() / r.height() * source.height());
    update();
    if (corners.size() == 4) emit calibrated(corners);
    return true;
}

void LayoutReference::clear() {
    corners.clear();
    update();
}

void LayoutReference::draw(QPainter& p) const {
    const QRectF r = image_rect(logical_size());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!r.isEmpty()) p.drawImage(r, source);
    std::vector<QPointF> shown;
    // Inverse of the conversion in tap(): a corner at x = 250 in a 1000 pixel wide image lands a
    // quarter of the way across the rectangle.
    for (const QPointF& c : corners)
        shown.emplace_back(r.x() + c.x() / source.width() * r.width(),
                           r.y() + c.y() / source.height() * r.height());
    if (shown.size() > 1) {
        p.setPen(QPen(QColor(0xff, 0xf0, 0xa8), 2));
        p.drawPolyline(shown.data(), int(shown.size())); // open: the last corner is not joined to the first
    }
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x06, 0x1f, 0x2c));
        p.drawEllipse(shown[i], 12, 12);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xff, 0xe4, 0xa1), 2));
        p.drawEllipse(shown[i], 13, 13);
        p.setPen(Qt::white);
        p.drawText(QRectF(shown[i].x() - 12, shown[i].y() - 12, 24, 24), Qt::AlignCenter,
                   QString::number(i + 1));
    }
}

void LayoutReference::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double k = Logical::factor_inside(this);
    p.scale(k, k);
    draw(p);
}

void LayoutReference::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    tap(e->position() / Logical::factor_inside(this));
}

} // namespace velkora
