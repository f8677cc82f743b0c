#pragma once
// The spinner of the live-ops blocker: a ring of radius 18 with an arc of 1.35 pi turning at
// 5 radians a second, drawn about the centre of its rectangle.
#include <QWidget>

namespace velkora {

class SyncBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double RADIUS = 18;
    static constexpr double SPEED = 5; // radians a second
    explicit SyncBadge(QWidget* parent = nullptr);
    void advance(double dt);
    double angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double angle_ = 0;
};

} // namespace velkora
