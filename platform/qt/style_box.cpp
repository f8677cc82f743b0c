/*
 * Paints a style box back to front: shadow, border ring, then fill. The rectangle comes in pixels,
 * while the box's own lengths are logical and get multiplied by the factor here.
 */
#include "platform/qt/style_box.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velkora {

void StyleBox::paint(QPainter& p, const QRectF& rect, double f) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // Half of each side caps the radius: a 100 × 20 rectangle with radius 12 at factor 2 gets 10,
    // not 24.
    const double r = std::min({radius * f, rect.width() / 2, rect.height() / 2});
    if (shadow.alpha() > 0 && shadow_size > 0) {
        const double s = shadow_size * f;
        QRectF sr = rect.adjusted(-s, -s, s, s).translated(shadow_offset * f);
        QPainterPath sp;
        sp.addRoundedRect(sr, r + s, r + s);
        p.fillPath(sp, shadow);
    }
    const bool has_border = border.alpha() > 0 && (border_width.left() > 0 || border_width.top() > 0 ||
                                                   border_width.right() > 0 || border_width.bottom() > 0);
    QPainterPath outer;
    outer.addRoundedRect(rect, r, r);
    QPainterPath inner = outer;
    if (has_border) {
        const QRectF in = rect.adjusted(border_width.left() * f, border_width.top() * f,
                                        -border_width.right() * f, -border_width.bottom() * f);
        inner = QPainterPath();
        if (in.width() > 0 && in.height() > 0) {
            const double ir = std::max(0.0, r - std::max(border_width.left(), border_width.top()) * f);
            inner.addRoundedRect(in, ir, ir);
        }
        // Only the ring is painted, so a translucent border does not mix with the fill. Borders
        // that use up the rectangle leave the inner path empty, and the fill is skipped.
        p.fillPath(outer.subtracted(inner), border);
    }
    if (fill.alpha() > 0 && !inner.isEmpty()) p.fillPath(inner, fill);
    p.restore();
}

} // namespace velkora
