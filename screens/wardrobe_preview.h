#pragma once
// The turntable: a container that stretches its 3D view to its own size and turns the figure
// when a finger or the mouse drags across it (a drag across the whole width is one turn).
#include <QWidget>
#include <functional>

namespace velkora {

class WardrobePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double TOUCH_GUARD_MS = 250;

    explicit WardrobePreview(QWidget* parent = nullptr);
    ~WardrobePreview() override;

    // Whether input may be taken now; unset = always.
    std::function<bool()> input_allowed;
    // Monotonic milliseconds; unset = the process clock (tests set their own).
    std::function<double()> clock;

    int finger = -1;
    bool mouse_down = false;
    double previous_x = 0;
    double last_touch = -1000;

    // The view shown stretched over the whole turntable (input goes to the turntable).
    void set_view(QWidget* view);
    QWidget* view() const { return view_; }
    void forget();

signals:
    void turned(double angle);
    void grabbed();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    double now() const;
    bool may_take() const;
    void turn(double x);
    bool touch(QEvent* e);
    QWidget* view_ = nullptr;
};

} // namespace velkora
