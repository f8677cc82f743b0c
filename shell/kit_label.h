#pragma once
// The kit's label: a QLabel that remembers its ink and may draw its text with an outline (the
// menu palette outlines large labels on coloured buttons).
#include <QColor>
#include <QLabel>

namespace velkora {

class KitLabel : public QLabel {
    Q_OBJECT
public:
    // The ink of a label inside a disabled control (the kit buttons' disabled font colour).
    static inline const QColor DISABLED_INK{0x51, 0x6b, 0x79};

    explicit KitLabel(const QString& text, QWidget* parent = nullptr);

    void set_ink(const QColor& ink);
    QColor ink() const { return ink_; }
    // An outline of `width` logical pixels around the glyphs; width 0 removes it.
    void set_outline(const QColor& colour, double width);
    QColor outline_colour() const { return outline_; }
    double outline_width() const { return outline_width_; }

    // Sets the font colour of any label (a KitLabel keeps it as its ink).
    static void set_label_ink(QLabel* label, const QColor& ink);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor ink_{0x21, 0x33, 0x3b};
    QColor outline_ = Qt::transparent;
    double outline_width_ = 0;
};

} // namespace velkora
