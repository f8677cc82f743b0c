/*
 * Stores logical values as dynamic properties on the widgets themselves and turns them into
 * pixels. The setters write a property and then call apply(), or apply_tree() when descendants are
 * affected too. The pixel factor is worked out afresh each time by walking up the parents to the
 * Canvas, so nothing is cached, and a widget moved to another parent needs a new apply_tree() to
 * match its new factor.
 */
#include "platform/qt/logical.h"

#include <QFont>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "platform/qt/canvas.h"

namespace velkora {

namespace {
constexpr const char* RECT = "vk_rect";
constexpr const char* FONT = "vk_font";
constexpr const char* STYLE = "vk_style";
constexpr const char* SCALE = "vk_scale";

int px(double v) {
    return static_cast<int>(std::lround(v));
}
} // namespace

void Logical::place(QWidget* w, const QRectF& rect) {
    if (!w) return;
    w->setProperty(RECT, rect);
    apply(w);
}

void Logical::resize(QWidget* w, const QSizeF& size) {
    // For a widget that was never placed, rect() derives the logical rectangle from its present
    // pixels, and place() then stores it. A null widget passes through both without effect.
    QRectF r = rect(w);
    r.setSize(size);
    place(w, r);
}

void Logical::move(QWidget* w, const QPointF& pos) {
    QRectF r = rect(w);
    r.moveTopLeft(pos);
    place(w, r);
}

bool Logical::has_rect(const QWidget* w) {
    return w && w->property(RECT).isValid();
}

QRectF Logical::rect(const QWidget* w) {
    if (!w) return {};
    const QVariant v = w->property(RECT);
    if (v.isValid()) return v.toRectF();
    const double f = factor_of(w);
    const QRect g = w->geometry();
    // With a factor of 2, a widget 90 pixels wide reads as 45 logical units.
    return QRectF(g.x() / f, g.y() / f, g.width() / f, g.height() / f);
}

void Logical::set_font_size(QWidget* w, double size) {
    if (!w) return;
    w->setProperty(FONT, size);
    apply(w);
}

double Logical::font_size(const QWidget* w) {
    const QVariant v = w ? w->property(FONT) : QVariant();
    return v.isValid() ? v.toDouble() : 0.0;
}

void Logical::set_style(QWidget* w, const QString& sheet_template) {
    if (!w) return;
    w->setProperty(STYLE, sheet_template);
    apply(w);
}

QString Logical::style_template(const QWidget* w) {
    const QVariant v = w ? w->property(STYLE) : QVariant();
    return v.isValid() ? v.toString() : QString();
}

void Logical::set_scale(QWidget* w, double scale) {
    if (!w) return;
    w->setProperty(SCALE, scale);
    // The scale enters the factor of every descendant, so the whole subtree is laid out again, not
    // just this widget.
    apply_tree(w);
}

double Logical::own_scale(const QWidget* w) {
    const QVariant v = w ? w->property(SCALE) : QVariant();
    return v.isValid() ? v.toDouble() : 1.0;
}

double Logical::factor_inside(const QWidget* w) {
    double f = 1.0;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        // The nearest canvas ends the walk with its own scale: a panel scaled by 0.5 in a canvas
        // at scale 2 gives 1. With no canvas above, the result is the product of the widgets' own
        // scales.
        if (const auto* c = qobject_cast<const Canvas*>(p)) return f * c->scale();
        f *= own_scale(p);
    }
    return f;
}

double Logical::factor_of(const QWidget* w) {
    if (!w) return 1.0;
    // The widget's own scale is included: 0.5 inside a parent with factor 2 gives 1.
    return (w->parentWidget() ? factor_inside(w->parentWidget()) : 1.0) * own_scale(w);
}

QString Logical::expand(const QString& sheet_template, double factor) {
    // Matches braces around a plain number alone, so the braces of ordinary style rules are copied
    // unchanged.
    static const QRegularExpression mark(QStringLiteral("\\{(-?[0-9]+(?:\\.[0-9]+)?)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = mark.globalMatch(sheet_template);
    while (it.hasNext()) {
        const auto m = it.next();
        out += sheet_template.mid(last, m.capturedStart() - last);
        const double v = m.captured(1).toDouble();
        int n = px(v * factor);
        // A thin positive length stays visible: "{1}px" at factor 0.3 rounds to 0 and is written
        // as "1px". Zero and negative numbers keep their rounded value.
        if (v > 0 && n == 0) n = 1;
        out += QString::number(n);
        last = m.capturedEnd();
    }
    out += sheet_template.mid(last);
    return out;
}

void Logical::apply(QWidget* w) {
    if (!w) return;
    const double parent_f = w->parentWidget() ? factor_inside(w->parentWidget()) : 1.0;
    const double f = parent_f * own_scale(w);
    const QVariant r = w->property(RECT);
    if (r.isValid()) {
        const QRectF lr = r.toRectF();
        // Position in the parent's units, size in the widget's own (scaled) units.
        const int x = px(lr.x() * parent_f), y = px(lr.y() * parent_f);
        // With parent factor 2 and own scale 0.5, a rectangle at x = 10 and 100 wide lands at x =
        // 20 and is 100 pixels wide: the panel shrinks but its corner stays in place.
        w->setGeometry(x, y, std::max(0, px(lr.width() * f)), std::max(0, px(lr.height() * f)));
    }
    const QVariant fs = w->property(FONT);
    if (fs.isValid()) {
        QFont font = w->font();
        // Qt rejects a pixel size of 0 or less, hence the minimum of 1.
        font.setPixelSize(std::max(1, px(fs.toDouble() * f)));
        w->setFont(font);
    }
    const QVariant st = w->property(STYLE);
    if (st.isValid()) {
        const QString sheet = expand(st.toString(), f);
        // Setting a style sheet makes Qt restyle the widget and its children even when the text is
        // the same, so an unchanged sheet is skipped.
        if (w->styleSheet() != sheet) w->setStyleSheet(sheet);
    }
}

void Logical::apply_tree(QWidget* w) {
    if (!w) return;
    // A widget without stored values is left as it is, but its children are still visited because
    // they may have some.
    apply(w);
    const auto children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : children)
        apply_tree(c);
}

} // namespace velkora
