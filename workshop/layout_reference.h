#pragma once
// The framing view: the imported image fitted and centred, where the user taps the field's four
// corners in order (own start doritos side, own start snake side, opposing start snake side,
// opposing start doritos side). Each tap is kept in source-image pixels; the fourth reports
// `calibrated`.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <vector>

namespace velkora {

class LayoutReference : public QWidget {
    Q_OBJECT
public:
    LayoutReference(const QImage& source, QWidget* parent = nullptr);

    QImage source;
    std::vector<QPointF> corners; // source pixels, tap order, at most four

    // The shown image's rectangle inside a view of `view` logical units.
    QRectF image_rect(const QSizeF& view) const;
    QSizeF logical_size() const;
    // A tap at `at` (logical units of the view); true when it added a corner.
    bool tap(const QPointF& at);
    void clear();
    void draw(QPainter& p) const;

signals:
    void calibrated(const std::vector<QPointF>& corners);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

} // namespace velkora
