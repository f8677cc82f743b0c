#pragma once
// A vertical colour gradient filling its rectangle (with rounded corners when asked); it ignores
// the pointer.
#include <QGradientStops>
#include <QWidget>

namespace velkora {

class GradientBackdrop : public QWidget {
    Q_OBJECT
public:
    GradientBackdrop(QWidget* parent, const QGradientStops& stops, double logical_radius = 0);
    const QGradientStops& stops() const { return stops_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QGradientStops stops_;
    double radius_;
};

} // namespace velkora
