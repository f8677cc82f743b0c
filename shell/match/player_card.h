#pragma once
// One player drawn as a card. On the match screen's deck (slot 0..4) it shows the portrait and the
// player's state, selects him on touch-down, times an active reload while held and starts a drag
// of the card reorderer. A portrait face (slot -1, no main object) shows only the portrait.
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <nlohmann/json.hpp>

#include "shell/menu_button.h"

class QPainter;

namespace velkora {

class Main;
class Simulation;
struct SimPlayer;

class PlayerCard : public MenuButton {
    Q_OBJECT
public:
    static constexpr double W = 82, H = 116;
    static constexpr double HOLD_S = 0.12; // a reload attempt goes out after this much hold
    static constexpr int NO_POINTER = -1, MOUSE = -2;

    // A deck card for `slot` of the user's side.
    PlayerCard(Main& game, int slot, QWidget* parent);
    // A portrait face of a player record (its stats); it ignores the mouse.
    explicit PlayerCard(const nlohmann::json& stats, QWidget* parent = nullptr);
    ~PlayerCard() override;

    int slot() const { return slot_; }
    Main* game() const { return game_; }
    bool portrait_only() const { return true; }
    // The record shown: the simulation's player of the slot, or the face's record; null when none.
    const SimPlayer* player() const;
    const Simulation* simulation() const;
    bool chosen() const { return chosen_; }
    void set_chosen(bool on);
    void set_stats(const nlohmann::json& stats);

    double reload_hold() const { return reload_hold_; }
    int reload_serial() const { return reload_serial_; }
    int reload_pointer() const { return reload_pointer_; }
    // Starts a hold for an active reload with `pointer` when the player may attempt one now.
    void begin_hold(int pointer);
    void end_hold();
    // Per frame: the hold's clock and its end conditions, and a redraw while the player reloads.
    void frame(double dt);

    // The card's size in logical pixels.
    QSizeF logical_size() const;
    // The first word of the player's name.
    static QString first_word(const nlohmann::json& stats);
    // What the name plate reads: the first name, or "OUT" once the player is eliminated.
    QString name_text() const;
    // The eliminated player's paint splash over `area`, the same for a slot at every call.
    static void paint_splash(QPainter& p, const QRectF& area, int slot);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool takes_input() const;
    void pointer_down(int pointer, const QPointF& global);
    void pointer_move(int pointer, const QPointF& global);
    void pointer_up(int pointer, const QPointF& global, bool cancelled);
    bool touch_event(QEvent* e);
    bool mouse_event(QEvent* e);
    void draw_portrait(QPainter& p, const QRectF& r, const nlohmann::json& stats, bool grey) const;
    void draw_card(QPainter& p, double w, double h) const;
    void draw_reload(QPainter& p, const SimPlayer& pl, double w, double h) const;

    Main* game_ = nullptr;
    int slot_ = -1;
    bool chosen_ = false;
    nlohmann::json face_; // a face's record {stats, alive}
    double reload_hold_ = -1;
    int reload_serial_ = 0;
    int reload_pointer_ = NO_POINTER;
    bool reloading_shown_ = false;
    // The portrait as last drawn: cropped, scaled to the device pixels and tinted.
    mutable QImage portrait_;
    mutable qint64 portrait_key_ = 0;
    mutable bool portrait_grey_ = false;
};

} // namespace velkora
