#pragma once
// A drawn cup with two handles, a foot and a five-pointed star, in the metal of a rank: 1 gold,
// 2 silver, 3 and above bronze. The drawing fills a 120 x 120 grid scaled to the widget.
#include <QColor>
#include <QWidget>

class QPainter;

namespace velkora {

class Cup : public QWidget {
    Q_OBJECT
public:
    static constexpr double SIZE = 120;

    explicit Cup(QWidget* parent = nullptr, int rank = 1);

    int rank() const { return rank_; }
    void set_rank(int rank);
    static QColor metal(int rank);
    // Draws the cup on the grid scaled by `scale`, with the origin at the painter's.
    static void draw(QPainter& p, int rank, double scale);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int rank_;
};

} // namespace velkora
