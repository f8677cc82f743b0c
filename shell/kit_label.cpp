/*
 * Paints a label through QLabel, or as a glyph path with a stroke around it once an outline is
 * set. The ink lives in two places: the style sheet serves the plain painting and ink_ fills the
 * path. Colour changes must go through set_label_ink, which keeps the two in step.
 */
#include "shell/kit_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "platform/qt/logical.h"
#include "shell/kit_palette.h"

namespace velkora {

KitLabel::KitLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void KitLabel::set_label_ink(QLabel* label, const QColor& ink) {
    if (!label) return;
    if (auto* k = qobject_cast<KitLabel*>(label)) k->ink_ = ink;
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; } QLabel:disabled { color: %2; }")
            .arg(KitPalette::css(ink), KitPalette::css(DISABLED_INK)));
    label->update();
}

void KitLabel::set_ink(const QColor& ink) {
    set_label_ink(this, ink);
}

void KitLabel::set_outline(const QColor& colour, double width) {
    outline_ = colour;
    outline_width_ = width;
    update();
}

void KitLabel::paintEvent(QPaintEvent* e) {
    // Inside a disabled control the text takes the muted ink of its style sheet, without outline.
    if (outline_width_ <= 0 || outline_.alpha() == 0 || text().isEmpty() || !isEnabled()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFont f = font();
    const QFontMetricsF fm(f);
    const QStringList lines = text().split(QLatin1Char('\n'));
    const QRectF area = contentsRect();
    const double line_h = fm.lineSpacing();
    const double total = line_h * lines.size();
    double y = area.top();
    const Qt::Alignment a = alignment();
    // With an area 100 high and two lines of 20, centring starts the text 30 below the top.
    if (a & Qt::AlignVCenter) y = area.top() + (area.height() - total) / 2;
    if (a & Qt::AlignBottom) y = area.bottom() - total;
    QPainterPath path;
    for (const QString& line : lines) {
        const double w = fm.horizontalAdvance(line);
        double x = area.left();
        if (a & Qt::AlignHCenter) x = area.left() + (area.width() - w) / 2;
        if (a & Qt::AlignRight) x = area.right() - w;
        // addText expects the baseline, hence the ascent added to the line's top.
        path.addText(QPointF(x, y + fm.ascent()), f, line);
        y += line_h;
    }
    p.setClipRect(rect());
    QPen pen(outline_);
    // The stroke is centred on the glyph's edge and the fill then covers its inner half, so the
    // pen is twice as wide: an outline of 3 needs a pen of 6. Filling first would thin the
    // letters.
    pen.setWidthF(2 * outline_width_ * Logical::factor_inside(this));
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(path, pen);
    p.fillPath(path, ink_);
}

} // namespace velkora
