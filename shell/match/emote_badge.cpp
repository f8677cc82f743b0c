/*
 * Paints a round face whose right eye and mouth depend on a short code. The code is only stored
 * and compared at paint time, so changing it needs nothing more than a repaint, and an
 * unrecognised code gets two round eyes and a smile.
 */
#include "shell/match/emote_badge.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "platform/qt/logical.h"

namespace velkora {

EmoteBadge::EmoteBadge(const QString& code, QWidget* parent) : QWidget(parent), code_(code) {
    setObjectName(QStringLiteral("EmoteBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    Logical::resize(this, QSizeF(SIZE, SIZE));
}

void EmoteBadge::set_code(const QString& code) {
    code_ = code;
    update();
}

void EmoteBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double f = Logical::factor_inside(this);
    // After this scaling, coordinates are logical pixels in the 34 by 34 square, with the face
    // centred on 17, 17.
    p.scale(f, f);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xcf, 0x72));
    p.drawEllipse(QPointF(17, 17), 14, 14);

    const QColor ink(0x19, 0x36, 0x4a);
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 13), 2, 2);
    QPen line(ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    if (code_ == QLatin1String("wink")) {
        p.setPen(line);
        p.drawLine(QPointF(20, 13), QPointF(25, 13));
    } else {
        // The pen is still off here, so this eye is a filled dot like the left one.
        p.drawEllipse(QPointF(23, 13), 2, 2);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(line);
    if (code_ == QLatin1String("challenge")) {
        p.drawLine(QPointF(10, 22), QPointF(25, 22));
        // The straight mouth replaces the smile, so the arc below must not be reached.
        return;
    }
    // The smile: 15 points on the arc of radius 8 around the centre.
    constexpr double from = 0.15, to = std::numbers::pi - 0.15;
    QPainterPath smile;
    for (int i = 0; i < 15; ++i) {
        // The y axis points down, so positive sines lie below the centre and the arc curves as a
        // smile: i = 7 gives a quarter turn and the lowest point, 17, 25.
        const double a = from + (to - from) * i / 14.0;
        const QPointF pt(17 + 8 * std::cos(a), 17 + 8 * std::sin(a));
        if (i == 0)
            smile.moveTo(pt);
        else
            smile.lineTo(pt);
    }
    p.drawPath(smile);
}

} // namespace velkora
