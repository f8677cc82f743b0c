#pragma once
// The touch scroller: the vertical scroll area of every long list. It sees touches before the
// controls inside it (an application event filter), scrolls under the finger, glides on with
// inertia after a drag, and turns short taps into button presses. Positions, distances and
// speeds are in logical units of the 450 x 900 frame.
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QTouchEvent;

namespace velkora {

class FrameDriver;

class TouchScroller : public QWidget {
    Q_OBJECT
public:
    static constexpr double TAP_SLOP = 10.0;
    static constexpr double DIRECT_TAP_MARGIN = 8.0;
    static constexpr double GLIDE_MIN = 8.0;
    static constexpr double SPEED_MAX = 1800.0;
    static constexpr double GLIDE_DECAY = 0.88; // per sixtieth of a second
    static constexpr double WHEEL_STEP = 48.0;

    // `frames` drives the glide and gives the time of touches; `modal` answers the open modal,
    // whose presence stops touches on scrollers that are not inside it.
    TouchScroller(QWidget* parent, FrameDriver* frames, std::function<QWidget*()> modal = {});
    ~TouchScroller() override;

    // The scrolled content; its children are placed in logical units.
    QWidget* content() const { return content_; }
    void set_content_size(const QSizeF& size);
    QSizeF content_size() const { return content_size_; }

    double scroll() const { return scroll_; }
    void set_scroll(double offset); // clamped to 0..max_scroll
    double max_scroll() const;
    double velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    int finger() const { return finger_; }
    double last_touch() const { return last_touch_; }

    // The topmost visible, enabled button of the subtree under a global point, or null.
    static QAbstractButton* hit_button(QWidget* node, const QPointF& global);
    // True when a control under the point takes touches itself (text fields, sliders, spin
    // boxes, scroll bars, or a control marked "touch_scroll_passthrough").
    static bool hit_native_control(QWidget* node, const QPointF& global);

    void cancel_gesture();
    void activate_button(QPointer<QAbstractButton> button);
    // A left mouse press and release at a point of the scroller (logical units).
    void native_tap(const QPointF& point);

signals:
    void scroll_started();
    void scroll_ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void on_frame(double dt);
    double now_ms() const;
    QPointF to_local(const QPointF& global) const;
    QPointF to_global(const QPointF& local) const;
    bool touch_event(QTouchEvent* e);
    void release(const QPointF& global, bool cancelled);
    void place_content();

    QWidget* content_ = nullptr;
    QPointer<FrameDriver> frames_;
    std::function<QWidget*()> modal_;
    QSizeF content_size_{0, 0};
    double scroll_ = 0;
    int finger_ = -1;
    QPointF origin_;
    double start_scroll_ = 0;
    bool dragging_ = false;
    double velocity_ = 0;
    double last_y_ = 0;
    double last_time_ = 0;
    double last_touch_ = -1000;
    QPointer<QAbstractButton> tap_target_;
};

} // namespace velkora
