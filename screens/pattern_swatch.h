#pragma once
// A small picture of a colour or of a patterned jersey or pair of trousers: a rounded colour chip
// without garment, else the garment's silhouette in the tint with the pattern's marks cut to it.
#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace velkora {

class PatternSwatch : public QWidget {
    Q_OBJECT
public:
    static const QColor MARK;        // e2edf4
    static const QColor OUTLINE;     // 52728b
    static const QColor CHIP_BORDER; // e5eff3

    explicit PatternSwatch(QWidget* parent = nullptr);

    QColor tint = Qt::white;
    QString pattern = QStringLiteral("plain");
    QString garment; // "jersey", "pants", or empty for a colour chip

    void set(const QColor& tint, const QString& pattern, const QString& garment);
    // Draws within `rect` (any painter: widgets, list cards, pictures).
    static void paint(QPainter& p, const QRectF& rect, const QColor& tint, const QString& pattern,
                      const QString& garment);

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace velkora
