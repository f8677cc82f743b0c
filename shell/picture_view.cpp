/*
 * Holds an image, opacity, corner radius and fallback painter; each setter stores its value and
 * schedules a repaint, and paintEvent combines them all.
 */
#include "shell/picture_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/qt/logical.h"

namespace velkora {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void PictureView::set_image(const QImage& image) {
    image_ = image;
    update();
}

void PictureView::set_alpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    update();
}

void PictureView::set_radius(double r) {
    radius_ = r;
    update();
}

void PictureView::set_fallback(Painter fallback) {
    fallback_ = std::move(fallback);
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF r(rect());
    if (radius_ > 0) {
        QPainterPath clip;
        // The radius is stored in logical units and converted at each paint, so corners keep their
        // proportion when the scale changes.
        const double k = radius_ * Logical::factor_inside(this);
        clip.addRoundedRect(r, k, k);
        p.setClipPath(clip);
    }
    p.setOpacity(alpha_);
    if (image_.isNull()) {
        // The fallback paints under the clip and opacity set above.
        if (fallback_) fallback_(p, r);
        return;
    }
    // Cover: scale to the larger ratio, then crop around the centre.
    const double k = std::max(r.width() / image_.width(), r.height() / image_.height());
    // A 200 x 100 image in a 100 x 100 widget gives k = max(0.5, 1) = 1, so a 100 x 100 source is
    // cut starting at x = 50.
    const QSizeF shown(r.width() / k, r.height() / k);
    const QRectF source((image_.width() - shown.width()) / 2, (image_.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    p.drawImage(r, image_, source);
}

} // namespace velkora
