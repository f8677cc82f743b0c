/*
 * A precise timer calls tick(), which measures the time since the previous tick and emits it,
 * while fps() averages over all ticks so far.
 */
#include "platform/qt/frame_driver.h"

namespace velkora {

FrameDriver::FrameDriver(QObject* parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {
    steady_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameDriver::tick);
}

void FrameDriver::start(int interval_ms) {
    timer_.start(interval_ms);
}
void FrameDriver::stop() {
    timer_.stop();
}

double FrameDriver::now() const {
    return clock_ ? clock_() : static_cast<double>(steady_.nsecsElapsed()) / 1e9;
}

void FrameDriver::tick() {
    const double t = now();
    // A negative last_ means that no frame has run yet.
    const double dt = last_ < 0 ? 0.0 : t - last_;
    if (first_ < 0) first_ = t;
    last_ = t;
    ++frames_;
    emit frame(dt);
}

double FrameDriver::fps() const {
    const double span = last_ - first_;
    if (frames_ < 2 || span <= 0) return 0.0;
    // N frames enclose N - 1 intervals: 61 frames over one second give 60.
    return static_cast<double>(frames_ - 1) / span;
}

} // namespace velkora
