#pragma once
// Logical geometry of widgets: positions, sizes, font sizes and style sheets are given in the
// 450 x 900 logical frame, remembered on the widget and turned into pixels by the canvas scale.
#include <QRectF>
#include <QString>

class QWidget;

namespace velkora {

class Logical {
public:
    // Places `w` in its parent at `rect` (logical units of the parent) and applies it now.
    static void place(QWidget* w, const QRectF& rect);
    static void resize(QWidget* w, const QSizeF& size);
    static void move(QWidget* w, const QPointF& pos);
    static bool has_rect(const QWidget* w);
    static QRectF rect(const QWidget* w);

    // Logical pixel size of the widget's font (its family and weight are kept).
    static void set_font_size(QWidget* w, double size);
    static double font_size(const QWidget* w); // 0 when none was given

    // A style sheet whose "{N}" marks are logical lengths, written as N x scale pixels.
    static void set_style(QWidget* w, const QString& sheet_template);
    static QString style_template(const QWidget* w);

    // Extra scale of a widget and its subtree (a panel shown smaller), 1 by default.
    static void set_scale(QWidget* w, double scale);
    static double own_scale(const QWidget* w);

    // Pixels per logical unit inside `w` (its children are laid out with this factor).
    static double factor_inside(const QWidget* w);
    // Pixels per logical unit of `w`'s own geometry (its parent's inside factor).
    static double factor_of(const QWidget* w);

    // Re-applies the remembered values of `w` and of every descendant.
    static void apply_tree(QWidget* w);
    static void apply(QWidget* w);

    // "{12}px" with factor 2 gives "24px"; a non-zero length never drops to 0 px.
    static QString expand(const QString& sheet_template, double factor);
};

} // namespace velkora
