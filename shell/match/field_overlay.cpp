/*
 * Takes mouse and touch input over the 3D field, turns it into game clicks, and paints the
 * tactical marks on top. A press goes through pointer_down, which acts at once in preparation and
 * opens a held gesture in live play; press_field then decides what was hit. The per-frame step
 * ends gestures that no longer apply, repeats the aim of a held fire gesture and ages the
 * splashes. Picking and painting both go through StageProjection, so a mark appears where a press
 * would find it. One gesture is held at a time, and a live_touch_ of -1 means none.
 */
#include "shell/match/field_overlay.h"

#include <QApplication>
#include <QWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

#include "engine/geometry.h"
#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/main.h"
#include "view3d/arena.h"
#include "view3d/player_marker.h"
#include "view3d/stage_projection.h"

namespace velkora {

using json = nlohmann::json;

namespace {
const QColor GOLD_INK(0xff, 0xc9, 0x4a);
const QColor TEAL_INK(0x3c, 0xe0, 0xd0);
const QColor DARK(0x10, 0x1c, 0x24);

QColor slot_color(int slot) {
    // The clamp gives an out-of-range slot the first or last colour instead of reading past the
    // table.
    return QColor(QString::fromStdString("#" + PlayerMarker::COLORS[std::clamp(slot, 0, 4)]));
}

// The ring is built from wide to narrow strokes, so the order matters: the 3 pixel ink over the 5
// pixel dark line leaves a 1 pixel dark rim on each side, readable on light and dark ground.
void order_marker(QPainter& p, QPointF c, bool fire) {
    const double r = fire ? FieldOverlay::FIRE_MARKER_RADIUS : FieldOverlay::MOVE_MARKER_RADIUS;
    QColor ink = fire ? GOLD_INK : TEAL_INK;
    p.setPen(Qt::NoPen);
    QColor f = ink;
    f.setAlphaF(0.07);
    p.setBrush(f);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    QColor halo = ink;
    halo.setAlphaF(0.15);
    p.setPen(QPen(halo, 8));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(DARK, 5));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(ink, 3));
    p.drawEllipse(c, r, r);
    if (fire) {
        // Each tick is 10 long and centred on the ring, reaching 5 inside and 5 outside it.
        p.drawLine(QPointF(c.x() - r - 5, c.y()), QPointF(c.x() - r + 5, c.y()));
        p.drawLine(QPointF(c.x() + r - 5, c.y()), QPointF(c.x() + r + 5, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r - 5), QPointF(c.x(), c.y() - r + 5));
        p.drawLine(QPointF(c.x(), c.y() + r - 5), QPointF(c.x(), c.y() + r + 5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, 2, 2);
    } else {
        p.drawPolyline(QPolygonF({c + QPointF(-7, 2), c + QPointF(0, -5), c + QPointF(7, 2)}));
    }
}
} // namespace

FieldOverlay::FieldOverlay(Main& game, Arena& arena, QWidget* parent)
    : QWidget(parent), game_(game), arena_(arena) {
    setObjectName(QStringLiteral("FieldOverlay"));
    // Without this attribute Qt does not deliver touch events to the widget, and the touch cases
    // in event would not run.
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setCursor(Qt::CrossCursor);
    // Losing the window or the application ends a held gesture, as it ends a card's hold.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        // Focus moving to this overlay's own window is no reason to end the gesture.
        if (live_touch_ != -1 && w != window()->windowHandle()) cancel_drag();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState st) {
        if (st != Qt::ApplicationActive) cancel_drag();
    });
}

Simulation* FieldOverlay::sim() const {
    return game_.engine_sim();
}

bool FieldOverlay::modal_open() const {
    return !game_.modal.isNull();
}

QPointF FieldOverlay::project(double x, double y, double h) const {
    // Built anew on each call from the current size, so a resize needs no extra handling. The
    // result is in widget pixels.
    return StageProjection(arena_, QSizeF(width(), height())).project(x, y, h);
}

// Anything but an array of three numbers is dropped silently, which keeps the conversions below
// from throwing.
void FieldOverlay::player_impact(const json& pos) {
    if (!pos.is_array() || pos.size() != 3 || !pos[0].is_number() || !pos[1].is_number() ||
        !pos[2].is_number())
        return;
    // New hits go to the back, so the front one is the oldest; with 8 stored, a ninth pushes it
    // out.
    if (hits_.size() >= 8) hits_.erase(hits_.begin());
    hits_.push_back({pos[0].get<double>(), pos[1].get<double>(), pos[2].get<double>(), HIT_FEEDBACK_SECONDS});
}

void FieldOverlay::cancel_pending_tap() {
    // Calls that arrive while send_live is dispatching are ignored, so a press cannot cancel the
    // gesture it has just begun. Otherwise the gesture is only marked: the touch stays tracked
    // until its release, but sends no further aim.
    if (!dispatching_ && live_touch_ != -1) live_canceled_ = true;
}

// Gives the index of the module the view ray meets first, or -1. Start and base modules are passed
// over, so they neither count as a target nor hide what is behind them.
int FieldOverlay::visible_obstacle(const QPointF& at) const {
    const Simulation* s = sim();
    if (!s) return -1;
    QVector3D a, b;
    StageProjection(arena_, QSizeF(width(), height())).bunker_segment(at, a, b);
    int best = -1;
    // Starts above 1, the far end of the segment, so a hit anywhere along it is accepted; a
    // negative result is a miss.
    double best_t = 2.0;
    for (std::size_t i = 0; i < s->modules.size(); ++i) {
        const Obstacle& m = s->modules[i];
        if (m.type == "start" || m.id.rfind("base-", 0) == 0) continue;
        const double t = Geo::bunker_hit(Vec3{a.x(), a.y(), a.z()}, Vec3{b.x(), b.y(), b.z()}, m);
        if (t >= 0 && t < best_t) {
            best_t = t;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// False means that nothing was done and the caller should treat the press as an ordinary one. On a
// hit the player is selected before the click is sent, and the click carries the obstacle's own
// position, not the touched point.
bool FieldOverlay::assign_visible_plan(const QPointF& at, int slot) {
    Simulation* s = sim();
    if (!s || s->phase != "prep" || game_.prep_edit != "route") return false;
    const int i = visible_obstacle(at);
    if (i < 0) return false;
    game_.select_player(slot);
    const Obstacle& m = s->modules[i];
    game_.field_click(json::array({m.x, m.y}), Qt::LeftButton, -1);
    return true;
}

// The targets are tried in a fixed order and the first match ends the press, so the ground is
// reached only when nothing in front of it was picked.
void FieldOverlay::press_field(const QPointF& at, Qt::MouseButton button) {
    Simulation* s = sim();
    if (!s || modal_open() || (button != Qt::LeftButton && button != Qt::RightButton)) return;
    const StageProjection proj(arena_, QSizeF(width(), height()));
    // At a scale of 1.5 the 21 pixel seat reach becomes 31.5 widget pixels, the unit in which the
    // distances below are measured.
    const double k = Logical::factor_of(this); // pick radii are logical pixels
    // 1. Seats: the nearest within reach (the middle seats stand closer together than the reach).
    if (s->phase == "prep" && game_.prep_edit == "base") {
        const auto seats = s->start_positions(0);
        int best = -1;
        double best_d = 21 * k;
        for (int i = 0; i < 5; ++i) {
            const QPointF q = proj.project(seats[i].x, seats[i].y, 0.1);
            const double d = std::hypot(q.x() - at.x(), q.y() - at.y());
            // The second condition makes the reach inclusive: a seat exactly at the limit is taken
            // if none was found yet. After that only a strictly nearer seat replaces it.
            if (d < best_d || (best < 0 && d <= best_d)) {
                best_d = d;
                best = i;
            }
        }
        if (best >= 0) {
            game_.start_place_click(best);
            return;
        }
    }
    // 2. An opponent near the tap.
    if (s->phase == "live" && button == Qt::LeftButton) {
        int best = -1;
        double best_d = 28 * k;
        for (const SimPlayer& p : s->players) {
            if (p.team != 1 || !p.alive) continue;
            // The pick point sits a little above half the drawn height, with any lift added, so
            // the reach surrounds the body and not the feet.
            const QPointF q = proj.project(p.pos.x, p.pos.y, 0.55 * p.height * Arena::MATCH_SCALE + p.lift);
            const double d = std::hypot(q.x() - at.x(), q.y() - at.y());
            if (d < best_d) {
                best_d = d;
                // The id is used below as an index into players, so the two must agree.
                best = p.id;
            }
        }
        if (best >= 0) {
            const Vec2 pos = s->players[best].pos;
            game_.field_click(json::array({pos.x, pos.y}), button, best);
            return;
        }
    }
    // 3. Obstacles.
    if ((s->phase == "live" && button == Qt::RightButton) ||
        (s->phase == "prep" && game_.prep_edit == "route")) {
        QVector3D a, b;
        proj.bunker_segment(at, a, b);
        int best = -1;
        double best_t = 2.0;
        for (std::size_t i = 0; i < s->modules.size(); ++i) {
            const double t =
                Geo::bunker_hit(Vec3{a.x(), a.y(), a.z()}, Vec3{b.x(), b.y(), b.z()}, s->modules[i]);
            if (t >= 0 && t < best_t) {
                best_t = t;
                best = static_cast<int>(i);
            }
        }
        if (best >= 0) {
            const Obstacle& m = s->modules[best];
            if (!Simulation::low_rail(m)) {
                game_.field_click(json::array({m.x, m.y}), button, -1);
            } else {
                // Along the rail where the ray met it, not at its middle.
                const QVector3D e = a + (b - a) * static_cast<float>(best_t);
                Vec2 uv = m.local({e.x(), e.z()});
                // The coordinate across the rail is zeroed to put the point on its centre line: on
                // a rail 6 wide and 0.4 deep, a hit at local 1.8, 0.2 becomes 1.8, 0.
                if (m.w >= m.d)
                    uv.y = 0;
                else
                    uv.x = 0;
                const Vec2 w = m.world(uv);
                game_.field_click(json::array({w.x, w.y}), button, -1);
            }
            return;
        }
    }
    // 4. Ground.
    const auto g = proj.ground_pick(at);
    if (!g) return;
    // Points outside the 36 by 45 field are ignored, not clamped to its edge; the edges themselves
    // count as inside.
    if (g->x() < 0 || g->x() > 36 || g->y() < 0 || g->y() > 45) return;
    game_.field_click(json::array({g->x(), g->y()}), button, -1);
}

// The flag covers just the dispatch, which is what cancel_pending_tap tests. The position and time
// are recorded afterwards as the reference for the next repeat in frame.
void FieldOverlay::send_live(const QPointF& at) {
    dispatching_ = true;
    press_field(at, live_mode_ == "move" ? Qt::RightButton : Qt::LeftButton);
    dispatching_ = false;
    live_last_aim_ = at;
    live_last_aim_ms_ = clock_ms_;
}

// A press that cannot act still ends a held gesture, so a modal or a phase change does not leave
// one running.
void FieldOverlay::pointer_down(int touch, const QPointF& at, Qt::MouseButton button) {
    Simulation* s = sim();
    if (!s || modal_open() || (s->phase != "prep" && s->phase != "live")) {
        cancel_drag();
        return;
    }
    if (button != Qt::LeftButton) {
        // Another button ends the held gesture and acts once; it is never tracked, so its release
        // has nothing to do.
        cancel_drag();
        press_field(at, button);
        return;
    }
    if (s->phase == "prep") {
        // Preparation presses finish here without opening a gesture, so dragging afterwards has no
        // effect.
        if (!assign_visible_plan(at, game_.selected)) press_field(at, Qt::LeftButton);
        return;
    }
    // A second finger is ignored while the first one holds the gesture.
    if (live_touch_ != -1) return;
    // The player and the mode are fixed for the whole gesture, so a later change of action does
    // not turn an aim into a move. All of it is set before send_live, which reads live_mode_.
    live_touch_ = touch;
    live_at_ = at;
    live_player_ = game_.selected;
    live_mode_ = game_.action;
    live_canceled_ = false;
    send_live(at);
}

void FieldOverlay::pointer_move(int touch, const QPointF& at) {
    if (live_touch_ == -1 || touch != live_touch_) return;
    live_at_ = at;
    // The mark stays once the pointer has left the widget: coming back does not resume the aim,
    // only a new press does.
    if (!rect().contains(at.toPoint())) live_canceled_ = true;
}

// The order went out on the press, so a release just frees the gesture. Other pointers do not
// match and change nothing.
void FieldOverlay::pointer_up(int touch) {
    if (touch == live_touch_) live_touch_ = -1;
}

bool FieldOverlay::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* t = static_cast<QTouchEvent*>(e);
        // Each point is handled by its own state, since one event can carry a finger that goes
        // down and another that moves. Stationary points need no action.
        for (const QEventPoint& pt : t->points()) {
            const int id = pt.id();
            if (pt.state() == QEventPoint::Pressed)
                pointer_down(id, pt.position(), Qt::LeftButton);
            else if (pt.state() == QEventPoint::Updated)
                pointer_move(id, pt.position());
            else if (pt.state() == QEventPoint::Released)
                pointer_up(id);
        }
        // A touch must be accepted at its beginning for Qt to keep sending its updates and its
        // end.
        e->accept();
        return true;
    }
    case QEvent::TouchCancel:
        cancel_drag();
        e->accept();
        return true;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->source() != Qt::MouseEventNotSynthesized) return true; // the touch already acted
        // The mouse uses the id -2, because -1 already means that no gesture is held.
        pointer_down(-2, m->position(), m->button());
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->source() == Qt::MouseEventNotSynthesized) pointer_move(-2, m->position());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Only the left button opens a gesture, so releasing another one must not end it.
        if (m->source() == Qt::MouseEventNotSynthesized && m->button() == Qt::LeftButton) pointer_up(-2);
        return true;
    }
    default:
        return QWidget::event(e);
    }
}

void FieldOverlay::frame(double dt) {
    // This clock adds up frame times, so the repeat interval below is counted in the time given to
    // frame, not in wall time.
    clock_ms_ += dt * 1000.0;
    // Splashes do not age while a modal is open, so they are still there when it closes.
    if (!modal_open()) {
        for (Hit& h : hits_)
            h.life -= dt;
        hits_.erase(std::remove_if(hits_.begin(), hits_.end(), [](const Hit& h) { return h.life <= 0; }),
                    hits_.end());
    }
    Simulation* s = sim();
    if (!s || modal_open() || s->phase != "live") {
        cancel_drag();
    } else if (live_touch_ != -1) {
        const SimPlayer* p =
            game_.selected >= 0 && game_.selected < 5 ? &s->players[game_.selected] : nullptr;
        // A gesture belongs to the player who was selected when it began; selecting another one,
        // or losing that player, ends it.
        if (game_.selected != live_player_ || !p || !p->alive) {
            cancel_drag();
        } else if (!rect().contains(live_at_.toPoint())) {
            live_canceled_ = true;
        } else if (live_mode_ == "fire" && !live_canceled_ &&
                   std::hypot(live_at_.x() - live_last_aim_.x(), live_at_.y() - live_last_aim_.y()) >=
                       6 * Logical::factor_of(this) &&
                   clock_ms_ - live_last_aim_ms_ >= 50) {
            send_live(live_at_);
        }
    }
    update();
}

void FieldOverlay::paintEvent(QPaintEvent*) {
    Simulation* s = sim();
    // The painting below indexes the first five players directly, so a simulation without its full
    // ten is not drawn.
    if (!s || s->players.size() < 10) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in logical pixels: the marks keep their size at every window scale.
    const double k = std::max(1e-6, Logical::factor_of(this));
    p.scale(k, k);
    // The projection gets the logical size, so its points match the scaled painter: 1500 pixels at
    // a scale of 1.5 are projected as 1000. Picking works in widget pixels instead.
    const StageProjection proj(arena_, QSizeF(width() / k, height() / k));
    const bool prep = s->phase == "prep" || s->phase == "countdown";
    // A selection outside 0 to 4 falls back to the nearest valid slot, which keeps the indexing
    // below in range.
    const int sel = std::clamp(game_.selected, 0, 4);
    const SimPlayer& me = s->players[sel];
    const QColor mine = slot_color(sel);
    // 1. The first obstacle of the selected player.
    if (prep && s->plan_set[sel] && sel < static_cast<int>(s->plans.size())) {
        const Vec2 d = s->plans[sel];
        const QPointF a = proj.project(me.pos.x, me.pos.y), b = proj.project(d.x, d.y);
        QColor line = mine;
        line.setAlphaF(0.85);
        QPen pen(line, 1.7);
        // Qt counts dashes in pen widths, so dividing by 1.7 gives dashes of 7 and gaps of 6
        // logical pixels.
        pen.setDashPattern({7 / 1.7, 6 / 1.7});
        p.setPen(pen);
        p.drawLine(a, b);
        QColor cone = mine;
        cone.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(cone);
        // The cone opens from the planned point towards smaller y, 4 field units long and 4 wide
        // at its far end.
        p.drawPolygon(QPolygonF({b, proj.project(d.x - 2, d.y - 4), proj.project(d.x + 2, d.y - 4)}));
        p.setBrush(DARK);
        p.setPen(QPen(mine, 2.5));
        p.drawEllipse(b, 9, 9);
        PlayerMarker::draw(p, b, sel, 5);
    }
    // 2. Start seats.
    if (s->phase == "prep" && game_.prep_edit == "base") {
        const auto seats = s->start_positions(0);
        for (int i = 0; i < 5 && i < static_cast<int>(s->start_order.size()); ++i) {
            const int who = s->start_order[i];
            const QPointF c = proj.project(seats[i].x, seats[i].y, 0.1);
            p.setBrush(DARK);
            // The ring takes the colour of the player in the seat, not of the seat number, and the
            // selected player gets a pale gold one.
            p.setPen(QPen(who == sel ? QColor(0xf5, 0xe2, 0xa0) : slot_color(who), 2.5));
            p.drawEllipse(c, 18, 18);
            PlayerMarker::draw(p, c, who, 8);
        }
    }
    // 3. The selected player's orders.
    if (!prep && me.alive) {
        if (me.fire_order) order_marker(p, proj.project(me.fire_point.x, me.fire_point.y), true);
        if (me.manual_route && !me.path.empty()) order_marker(p, proj.project(me.dest.x, me.dest.y), false);
    }
    // 4. Pre-bunk zone.
    if (prep && s->fire_plans[sel].x >= 0) {
        const QPointF c = proj.project(s->fire_plans[sel].x, s->fire_plans[sel].y);
        QColor g = GOLD_INK;
        g.setAlphaF(0.25);
        p.setBrush(g);
        p.setPen(QPen(GOLD_INK, 2));
        p.drawEllipse(c, 20, 20);
        p.drawLine(c + QPointF(-27, 0), c + QPointF(27, 0));
        p.drawLine(c + QPointF(0, -27), c + QPointF(0, 27));
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(c + QPointF(26, 5), QStringLiteral("Pré-bunk"));
    }
    // 5. Reload arcs and pressure bars.
    if (!(prep && game_.prep_edit == "base")) {
        for (const SimPlayer& q : s->players) {
            if (!q.alive) continue;
            // The anchor is above the head: the scaled standing height plus any lift, and a gap of
            // 0.26.
            const QPointF c = proj.project(q.pos.x, q.pos.y, q.standing * Arena::MATCH_SCALE + q.lift + 0.26);
            if (q.reload > 0 && q.reload_total > 0) {
                // The share already done: with 1 s left of 4, it is 0.75 and the arc spans 270
                // degrees. A total of zero was ruled out above, so the division is defined.
                const double frac = std::clamp(1.0 - q.reload / q.reload_total, 0.0, 1.0);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(GOLD_INK, 2.5));
                // Qt measures arcs in sixteenths of a degree, counter-clockwise from three
                // o'clock, so this one starts at the top and the negative span runs clockwise.
                p.drawArc(QRectF(c.x() - 11, c.y() - 11, 22, 22), 90 * 16,
                          -static_cast<int>(frac * 360 * 16));
            }
            if (q.suppressed > 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xff, 0x85, 0x0d));
                p.drawRect(QRectF(c.x() - 5, c.y() - 15, 10, 3));
            }
        }
    }
    // 6. Balls in flight.
    QColor streak(0xff, 0xf4, 0xa8);
    streak.setAlphaF(0.6);
    p.setPen(QPen(streak, 1.155));
    for (const Ball& b : s->bullets) {
        const QPointF a = proj.project(b.pos.x, b.pos.y, b.h);
        // The tail lies behind the ball, against its direction and at the same height, so the
        // streak points the way it flies.
        const QPointF t = proj.project(b.pos.x - b.dir.x * 0.399, b.pos.y - b.dir.y * 0.399, b.h);
        p.drawLine(a, t);
    }
    // 7. Elimination splashes.
    p.setPen(Qt::NoPen);
    for (const Hit& h : hits_) {
        // Age runs from 0 to 1 over the splash's life. Halfway, the eight dots stand 11 from the
        // centre with a radius of 2.3 and half their opacity.
        const double age = std::clamp(1.0 - h.life / HIT_FEEDBACK_SECONDS, 0.0, 1.0);
        const QPointF c = proj.project(h.x, h.y, h.h);
        QColor warm(0xff, 0xd8, 0x4a);
        warm.setAlphaF(1 - age);
        p.setBrush(warm);
        for (int k = 0; k < 8; ++k) {
            const double ang = 2 * M_PI * k / 8 + 0.2, r = 4 + 14 * age;
            p.drawEllipse(c + QPointF(std::cos(ang) * r, std::sin(ang) * r), 3 * (1 - age) + 0.8,
                          3 * (1 - age) + 0.8);
        }
        warm.setAlphaF(0.65 * (1 - age));
        p.setBrush(warm);
        p.drawEllipse(c, 4 * (1 - age), 4 * (1 - age));
    }
    // 8. Click echo.
    if (game_.click_life > 0 && game_.click_pos.is_array() && game_.click_pos.size() == 2) {
        // The echo widens as it fades: with 0.35 left of 0.7, the opacity is 0.3 and the radius 22
        // + 7 = 29.
        const double al = std::clamp(game_.click_life / 0.7, 0.0, 1.0);
        QColor ink = game_.click_kind == "fire" ? GOLD_INK : TEAL_INK;
        ink.setAlphaF(0.6 * al);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 3));
        const double r = 22 + 14 * (1 - al);
        p.drawEllipse(proj.project(game_.click_pos[0].get<double>(), game_.click_pos[1].get<double>()), r, r);
    }
}

} // namespace velkora
