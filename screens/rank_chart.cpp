/*
 * Paints a rank curve by mapping round and rank to fixed grid coordinates through one function, so
 * rank lines, labels and points agree. The constructor brings its input into range, and both the
 * paint event and the image rendering hand those values to the same static routine. That routine
 * works in unscaled grid units, so the paint event scales its painter first.
 */
#include "screens/rank_chart.h"

#include <QPainter>
#include <algorithm>

namespace velkora {

const QColor RankChart::GOLD(0xf3, 0xc6, 0x4f);

namespace {
const QColor INK(0x21, 0x33, 0x3b);
const QColor RULE(0xb1, 0xcb, 0xd8);
const QColor BAND(0xd8, 0xf0, 0xe4);
} // namespace

RankChart::RankChart(QWidget* parent, std::vector<int> r, int t) : QWidget(parent), total(std::max(1, t)) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Extra rounds are cut from the end; with total 5, a rank of 0 then becomes 1 and a 9 becomes
    // 5.
    if (r.size() > 5) r.resize(5);
    for (int& v : r)
        v = std::clamp(v, 1, total);
    ranks = std::move(r);
}

// With five places the step is 30, so rank 3 at index 2 lands at (178, 90). A total of 1 divides
// by 1 instead of zero.
QPointF RankChart::point(int i, int rank, int total) {
    return QPointF(42 + 68 * i, 30 + (rank - 1) * 120.0 / std::max(1, total - 1));
}

void RankChart::draw(QPainter& p, const std::vector<int>& ranks, int total) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double step = 120.0 / std::max(1, total - 1);
    // The places that go up.
    p.setPen(Qt::NoPen);
    p.setBrush(BAND);
    // Reaches 11 units above rank 1 and 11 below rank 2: with total 5, from 19 to 71.
    p.drawRoundedRect(QRectF(35, 19, 286, step + 22), 8, 8);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    for (int r = 1; r <= total; ++r) {
        const double y = point(0, r, total).y();
        p.setPen(QPen(RULE, 1));
        p.drawLine(QPointF(35, y), QPointF(321, y));
        p.setPen(INK);
        p.drawText(QRectF(0, y - 9, 28, 18), Qt::AlignRight | Qt::AlignVCenter, QString::number(r));
    }
    for (int i = 0; i < 5; ++i) {
        const double x = point(i, 1, total).x();
        p.setPen(INK);
        p.drawText(QRectF(x - 20, 157, 40, 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("R%1").arg(i + 1));
    }
    const int n = std::min<int>(5, static_cast<int>(ranks.size()));
    QPen line(GOLD.darker(110), 4);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    for (int i = 1; i < n; ++i)
        p.drawLine(point(i - 1, ranks[i - 1], total), point(i, ranks[i], total));
    for (int i = 0; i < n; ++i) {
        p.setPen(QPen(QColor(0xff, 0xfb, 0xe8), 3));
        p.setBrush(GOLD);
        p.drawEllipse(point(i, ranks[i], total), 7, 7);
    }
    p.restore();
}

QImage RankChart::render() const {
    QImage image(static_cast<int>(WIDTH), static_cast<int>(HEIGHT), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p, ranks, total);
    return image;
}

void RankChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.scale(width() / WIDTH, height() / HEIGHT);
    draw(p, ranks, total);
}

} // namespace velkora
