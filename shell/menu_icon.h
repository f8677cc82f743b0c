#pragma once
// A small vector icon drawn in code on a 40 x 40 grid scaled by min(width, height) / 40, in one
// ink: "settings", "quit", "team", "friends", "kit", "shop", "cup", "play", "terrain", "coin".
// Any other kind draws nothing. The icon ignores the pointer.
#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace velkora {

class MenuIcon : public QWidget {
    Q_OBJECT
public:
    static const QColor DEFAULT_INK; // fff4d1

    explicit MenuIcon(QWidget* parent = nullptr, const QString& kind = QStringLiteral("team"),
                      const QColor& ink = DEFAULT_INK);

    QString kind() const { return kind_; }
    void set_kind(const QString& kind);
    QColor ink() const { return ink_; }
    void set_ink(const QColor& ink);

    // Draws `kind` in `ink` on the grid scaled by `scale`, with the origin at the painter's.
    static void draw(QPainter& p, const QString& kind, const QColor& ink, double scale);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString kind_;
    QColor ink_;
};

} // namespace velkora
