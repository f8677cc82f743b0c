#pragma once
// The 2D layer over the match field: plans, seats, order markers, reload and pressure marks, balls,
// elimination splashes and the click echo, and the taps and holds that become commands and orders.
#include <QPointF>
#include <QWidget>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

class Arena;
class Main;
class Simulation;

class FieldOverlay : public QWidget {
public:
    static constexpr double HIT_FEEDBACK_SECONDS = 0.42;
    static constexpr double MOVE_MARKER_RADIUS = 16;
    static constexpr double FIRE_MARKER_RADIUS = 22;

    FieldOverlay(Main& game, Arena& arena, QWidget* parent);

    QPointF project(double x, double y, double h = 0.08) const;
    void player_impact(const nlohmann::json& pos);
    void cancel_pending_tap();
    void cancel_live_pointer() { live_touch_ = -1; }
    void cancel_drag() { live_touch_ = -1; }
    bool gesture_held() const { return live_touch_ != -1; }
    // The obstacle under an overlay point (not a start base), or −1.
    int visible_obstacle(const QPointF& at) const;
    bool assign_visible_plan(const QPointF& at, int slot);
    void press_field(const QPointF& at, Qt::MouseButton button);
    void frame(double dt);
    int splash_count() const { return static_cast<int>(hits_.size()); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    struct Hit {
        double x, h, y, life;
    };
    Simulation* sim() const;
    bool modal_open() const;
    void pointer_down(int touch, const QPointF& at, Qt::MouseButton button);
    void pointer_move(int touch, const QPointF& at);
    void pointer_up(int touch);
    void send_live(const QPointF& at);

    Main& game_;
    Arena& arena_;
    std::vector<Hit> hits_;
    int live_touch_ = -1;
    QPointF live_at_, live_last_aim_;
    int live_player_ = 0;
    std::string live_mode_;
    bool live_canceled_ = false;
    double live_last_aim_ms_ = 0;
    double clock_ms_ = 0;
    bool dispatching_ = false;
};

} // namespace velkora
