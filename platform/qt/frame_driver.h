#pragma once
// Drives the program's frames: a timer at the display rate measures the time since the last
// frame with a monotonic clock and hands it to every listener. Tests give a fake clock and call
// `tick` themselves.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace velkora {

class FrameDriver : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<double()>; // monotonic seconds

    explicit FrameDriver(QObject* parent = nullptr, Clock clock = {});

    void start(int interval_ms = 16);
    void stop();
    bool running() const { return timer_.isActive(); }

    // One frame: dt = clock now - clock at the previous frame (0 for the first).
    void tick();
    long frames() const { return frames_; }
    double now() const;
    // Frames per second over the frames run so far.
    double fps() const;

signals:
    void frame(double dt);

private:
    Clock clock_;
    QElapsedTimer steady_;
    QTimer timer_;
    double last_ = -1.0;
    double first_ = -1.0;
    long frames_ = 0;
};

} // namespace velkora
