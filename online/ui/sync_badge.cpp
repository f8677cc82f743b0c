/*
 * Draws a spinner whose caller drives it: advance() moves the angle and requests a repaint, and
 * paintEvent() draws the ring and arc from it.
 */
#include "online/ui/sync_badge.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "platform/qt/logical.h"

namespace velkora {

SyncBadge::SyncBadge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setObjectName(QStringLiteral("SyncBadge"));
}

void SyncBadge::advance(double dt) {
    // Wrapping at a full turn keeps the angle small however long it spins.
    angle_ = std::fmod(angle_ + SPEED * dt, 2 * std::numbers::pi);
    update();
}

void SyncBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = Logical::factor_inside(this);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = RADIUS * k;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setPen(QPen(QColor(255, 255, 255, 60), 4 * k));
    p.drawEllipse(box);
    QPen arc(QColor(0xff, 0xd0, 0x47), 4 * k);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts in sixteenths of a degree, counter-clockwise.
    const int start = static_cast<int>(-angle_ * 180 / std::numbers::pi * 16);
    // Negative values run clockwise: -3888 sixteenths is an arc of 243 degrees. An angle of pi / 2
    // starts it at -90 degrees.
    p.drawArc(box, start, static_cast<int>(-1.35 * 180 * 16));
}

} // namespace velkora
