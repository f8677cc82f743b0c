#pragma once
// A season's ranks, round by round: one thin line per rank, the promotion band over ranks 1 and
// 2, the points joined by a gold line, the rank numbers at the left and "R1".."R5" under it.
// Drawn on a 350 x 186 grid scaled to the widget.
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <vector>

class QPainter;

namespace velkora {

class RankChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double WIDTH = 350;
    static constexpr double HEIGHT = 186;
    static const QColor GOLD;

    RankChart(QWidget* parent, std::vector<int> ranks, int total);

    // At most five ranks, each clamped to 1..total; total at least 1.
    std::vector<int> ranks;
    int total = 5;

    // The centre of round i's point at rank r.
    static QPointF point(int i, int rank, int total);
    static void draw(QPainter& p, const std::vector<int>& ranks, int total);
    // The chart alone at its own size.
    QImage render() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace velkora
