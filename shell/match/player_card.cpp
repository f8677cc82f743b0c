/*
 * Draws one player's card and turns touch and mouse input on it into selection, a timed reload
 * attempt and drags. Input enters through event(), which filters it and leads touches and the
 * mouse into the same pointer_down, pointer_move and pointer_up steps; these feed the reload hold
 * and the game's card reorderer. frame() has to run regularly, since it alone advances the hold
 * and sends the reload order. Painting looks the player up in the simulation each time. A card
 * without a game takes no input and paints just a portrait from its own record.
 */
#include "shell/match/player_card.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTouchEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "platform/qt/pointer_events.h"
#include "shell/match/ammo_ui.h"
#include "shell/match/card_reorder.h"
#include "shell/input_gate.h"
#include "shell/main.h"
#include "shell/portrait_atlas.h"
#include "view3d/player_marker.h"

namespace velkora {

using json = nlohmann::json;

namespace {

// A small seeded generator (splitmix64): the same seed gives the same draws everywhere.
struct Draws {
    std::uint64_t state;
    explicit Draws(std::uint64_t seed) : state(seed) {}
    // The top 53 bits are scaled by 2^-53, which a double holds exactly, so the result lies in [0,
    // 1): 0 can occur, 1 can't.
    double unit() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
    double uniform(double a, double b) { return a + (b - a) * unit(); }
};

// Read from the steady clock, so a change of the system time can't make the reload pulse jump.
double clock_ms() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QFont sized(const QFont& base, int px) {
    QFont f = base;
    f.setPixelSize(px);
    return f;
}

const QColor PLATE(0x0b, 0x17, 0x1e, 225);
const QColor AMBER(0xff, 0xb0, 0x24);

} // namespace

// A deck card. The activated signal serves the states in which event() hands input to MenuButton;
// during prep and live, pointer_down selects the player on the press itself.
PlayerCard::PlayerCard(Main& game, int slot, QWidget* parent)
    : MenuButton(QString(), parent), game_(&game), slot_(slot) {
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("Card%1").arg(slot));
    setFont(game.font);
    Logical::resize(this, QSizeF(W, H));
    connect(this, &MenuButton::activated, this, [this] {
        if (game_ && slot_ >= 0) game_->select_player(slot_);
    });
    // Losing the window or the application ends a hold.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (reload_hold_ >= 0 && w != window()->windowHandle()) end_hold();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) end_hold();
    });
}

PlayerCard::PlayerCard(const json& stats, QWidget* parent) : MenuButton(QString(), parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    set_stats(stats);
}

PlayerCard::~PlayerCard() = default;

void PlayerCard::set_stats(const json& stats) {
    // Anything but an object becomes an empty object, so drawing gets an object either way. The
    // portrait cache needs no reset here, because draw_portrait compares the image key itself.
    face_ = json{{"stats", stats.is_object() ? stats : json::object()}, {"alive", true}};
    update();
}

const Simulation* PlayerCard::simulation() const {
    return game_ ? game_->engine_sim() : nullptr;
}

const SimPlayer* PlayerCard::player() const {
    // Looked up on each call and not stored, so no pointer is left over when the simulation
    // changes. The result is null for a slot outside the list, and callers must test for it.
    const Simulation* s = simulation();
    if (!s || slot_ < 0 || slot_ >= static_cast<int>(s->players.size())) return nullptr;
    return &s->players[std::size_t(slot_)];
}

void PlayerCard::set_chosen(bool on) {
    if (chosen_ == on) return;
    chosen_ = on;
    update();
}

QSizeF PlayerCard::logical_size() const {
    // Undoes the widget's scale: at a factor of 2, a width of 164 gives 82. A factor of zero can't
    // be divided by, so the nominal size is used.
    const double f = Logical::factor_inside(this);
    return f > 0 ? QSizeF(width() / f, height() / f) : QSizeF(W, H);
}

QString PlayerCard::first_word(const json& stats) {
    if (!stats.is_object() || !stats.contains("nom") || !stats["nom"].is_string()) return {};
    const QString name = QString::fromStdString(stats["nom"].get<std::string>()).trimmed();
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    return space < 0 ? name : name.left(space);
}

// ---- Active reload hold ----

void PlayerCard::begin_hold(int pointer) {
    // The old hold ends even when the checks below refuse a new one, so a card has one hold at
    // most.
    end_hold();
    const Simulation* s = simulation();
    const SimPlayer* p = player();
    if (!s || !p || s->phase != "live" || !p->alive || !p->reloading() || p->reload_attempted) return;
    reload_hold_ = 0;
    // Remembered so that a hold begun in one reload can't send its order into the next; frame()
    // compares the two.
    reload_serial_ = p->reload_serial;
    reload_pointer_ = pointer;
}

void PlayerCard::end_hold() {
    reload_hold_ = -1;
    reload_pointer_ = NO_POINTER;
}

void PlayerCard::frame(double dt) {
    const SimPlayer* p = player();
    const bool reloading = p && p->alive && p->reloading();
    // The flag from the last frame gives one more redraw after the reload ends, which wipes its
    // border and bar off the card.
    if (reloading || reloading_shown_) update();
    reloading_shown_ = reloading;
    if (reload_hold_ < 0) return;
    const Simulation* s = simulation();
    bool stop = !game_ || game_->modal || !s || s->phase != "live" || !reloading ||
                p->reload_serial != reload_serial_;
    // Catches a mouse release that never reached this card. Touches aren't covered by this test
    // and rely on their release or cancel event.
    if (!stop && reload_pointer_ == MOUSE && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) stop = true;
    if (stop) {
        end_hold();
        return;
    }
    if (std::isfinite(dt) && dt > 0) reload_hold_ += dt;
    // The tolerance absorbs rounding, so six frames of 0.02 s count as 0.12 even if their sum
    // lands a hair below. At 60 frames per second, seven frames give 0.117 and the eighth, at
    // 0.133, sends the attempt.
    if (reload_hold_ + 1e-9 < HOLD_S) return;
    const int serial = reload_serial_;
    // Ended before the order goes out, so later frames find no hold and one press sends one order
    // at most.
    end_hold();
    game_->give_order(slot_, "reload_timing", json::array({0.0, 0.0}), serial);
    update();
}

// ---- Input ----

bool PlayerCard::takes_input() const {
    if (!game_ || slot_ < 0 || game_->modal) return false;
    const Simulation* s = simulation();
    return s && (s->phase == "prep" || s->phase == "live");
}

bool PlayerCard::event(QEvent* e) {
    const QEvent::Type t = e->type();
    const bool touch = is_touch_event(t), mouse = is_mouse_event(t);
    if (!touch && !mouse) return MenuButton::event(e);
    if (!game_ || slot_ < 0) {
        e->ignore();
        return false;
    }
    // Blocked input is accepted, not ignored, so it doesn't travel on to the parent widget.
    if (InputGate::blocked(this)) {
        e->accept();
        return true;
    }
    // Outside prep and live (and under a modal) the card is a plain button: a tap selects.
    if (!takes_input()) {
        end_hold();
        return MenuButton::event(e);
    }
    return touch ? touch_event(e) : mouse_event(e);
}

bool PlayerCard::touch_event(QEvent* e) {
    auto* te = static_cast<QTouchEvent*>(e);
    e->accept();
    // The steps below can run code that deletes this card, so the loop tests the guard before it
    // touches a member again.
    QPointer<PlayerCard> self(this);
    if (e->type() == QEvent::TouchCancel) {
        // Touch pointers count from 0 and the mouse is -2, so a cancelled touch leaves a drag or
        // hold by the mouse running.
        if (CardReorder* ro = game_->card_reorder; ro && ro->tracking() && ro->pointer() >= 0) ro->cancel();
        if (reload_pointer_ >= 0) end_hold();
        return true;
    }
    for (const QEventPoint& pt : te->points()) {
        if (!self) return true;
        // Clamped so that a touch id can't be mistaken for NO_POINTER (-1) or MOUSE (-2).
        const int id = std::max(0, pt.id());
        switch (pt.state()) {
        case QEventPoint::Pressed:
            pointer_down(id, pt.globalPosition());
            break;
        case QEventPoint::Updated:
            pointer_move(id, pt.globalPosition());
            break;
        case QEventPoint::Released:
            pointer_up(id, pt.globalPosition(), false);
            break;
        default:
            break;
        }
    }
    return true;
}

bool PlayerCard::mouse_event(QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    // The touch itself is handled; its emulated mouse does nothing.
    if (emulated(me)) {
        e->accept();
        return true;
    }
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseMove) {
        CardReorder* ro = game_->card_reorder;
        const bool ours = (ro && ro->pointer() == MOUSE) || reload_pointer_ == MOUSE;
        if (!ours) return MenuButton::event(e);
        pointer_move(MOUSE, me->globalPosition());
        e->accept();
        return true;
    }
    if (me->button() != Qt::LeftButton) return MenuButton::event(e);
    e->accept();
    if (t == QEvent::MouseButtonPress)
        pointer_down(MOUSE, me->globalPosition());
    else if (t == QEvent::MouseButtonRelease)
        pointer_up(MOUSE, me->globalPosition(), false);
    return true;
}

void PlayerCard::pointer_down(int pointer, const QPointF& global) {
    QPointer<CardReorder> ro = game_->card_reorder.data();
    if (ro && ro->tracking() && ro->pointer() != pointer) return;
    // select_player runs code outside this class, so the guards for the card and the reorderer are
    // both taken before it and tested after it. One press then starts the hold and the drag
    // together, and later movement decides between them.
    QPointer<PlayerCard> self(this);
    game_->select_player(slot_);
    if (!self) return;
    begin_hold(pointer);
    if (ro) ro->press(slot_, pointer, global);
}

void PlayerCard::pointer_move(int pointer, const QPointF& global) {
    CardReorder* ro = game_->card_reorder;
    if (ro && ro->tracking() && ro->pointer() != pointer) return;
    // Leaving the card ends just the hold; a drag by the same pointer goes on through the
    // reorderer below.
    if (reload_pointer_ == pointer && !rect().contains(mapFromGlobal(global).toPoint())) end_hold();
    if (ro && ro->pointer() == pointer) ro->move(pointer, global);
}

void PlayerCard::pointer_up(int pointer, const QPointF& global, bool cancelled) {
    CardReorder* ro = game_->card_reorder;
    if (ro && ro->tracking() && ro->pointer() != pointer) return;
    if (reload_pointer_ == pointer) end_hold();
    if (ro && ro->pointer() == pointer) ro->release(pointer, global, cancelled);
}

// ---- Drawing ----

void PlayerCard::paintEvent(QPaintEvent* e) {
    const double f = Logical::factor_inside(this);
    const QSizeF sz = logical_size();
    if (!game_ || slot_ < 0) {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.scale(f, f);
        draw_portrait(p, QRectF(QPointF(0, 0), sz), face_["stats"], false);
        return;
    }
    MenuButton::paintEvent(e);
    if (!player()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(f, f);
    draw_card(p, sz.width(), sz.height());
}

void PlayerCard::draw_portrait(QPainter& p, const QRectF& r, const json& stats, bool grey) const {
    if (r.width() <= 0 || r.height() <= 0) return;
    const QImage img = PortraitAtlas::tile(stats);
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return;
    // Converts logical size to device pixels: the painter's horizontal scale times the screen's
    // pixel ratio. A portrait 76 wide at scale 1.5 and ratio 2 is cached 228 pixels wide.
    const double scale_px = std::abs(p.worldTransform().m11()) * devicePixelRatioF();
    const QSize px(std::max(1, qRound(r.width() * scale_px)), std::max(1, qRound(r.height() * scale_px)));
    if (portrait_.isNull() || portrait_.size() != px || portrait_key_ != img.cacheKey() ||
        portrait_grey_ != grey) {
        // Cover the rectangle and crop the middle.
        const double k = std::max(double(px.width()) / img.width(), double(px.height()) / img.height());
        // For a 100 by 100 tile and a 76 by 92 target, k is the larger of 0.76 and 0.92, so the
        // source is 82.6 by 100 and starts 8.7 from the left.
        const double sw = px.width() / k, sh = px.height() / k;
        const QRectF source((img.width() - sw) / 2, (img.height() - sh) / 2, sw, sh);
        QImage out(px, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter q(&out);
        q.setRenderHint(QPainter::SmoothPixmapTransform, true);
        q.drawImage(QRectF(QPointF(0, 0), QSizeF(px)), img, source);
        if (grey) {
            q.setCompositionMode(QPainter::CompositionMode_Multiply);
            q.fillRect(out.rect(), QColor::fromRgbF(0.42f, 0.46f, 0.5f));
            // The multiply fill has coloured the transparent pixels too; this step puts the tile's
            // own alpha back, so they are clear again.
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QRectF(QPointF(0, 0), QSizeF(px)), img, source);
        }
        q.end();
        portrait_ = out;
        portrait_key_ = img.cacheKey();
        portrait_grey_ = grey;
    }
    p.drawImage(r, portrait_);
}

// The caller must have checked that player() isn't null, as it is dereferenced at once. Parts are
// painted back to front, so order matters: on an 82 by 116 card with inset 3 the portrait ends at
// y 95 and the name plate, starting at 92, covers its lower edge.
void PlayerCard::draw_card(QPainter& p, double w, double h) const {
    const SimPlayer& pl = *player();
    const Simulation* s = simulation();
    const double inset = chosen_ ? 6 : 3;
    // Portrait.
    draw_portrait(p, QRectF(inset, inset, w - 2 * inset, h - 21 - inset), pl.stats, !pl.alive);
    // Eliminated.
    if (!pl.alive) paint_splash(p, QRectF(inset + 2, inset + 10, w - 2 * inset - 4, h - 36 - inset), slot_);
    // Power badge.
    const bool power = pl.stats.is_object() && pl.stats.contains("special") &&
                       pl.stats["special"].is_object() && !pl.stats["special"].empty();
    if (pl.alive && power) {
        // A power that is spent but still running keeps the gold letter; it turns grey once
        // power_active is empty. The slot test guards the index into powers_used.
        const bool used = s && slot_ < 5 && s->powers_used[std::size_t(slot_)] && pl.power_active.empty();
        const QPointF c(w - inset - 10, inset + 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x1c, 0x24, 235));
        p.drawEllipse(c, 8, 8);
        p.setPen(used ? QColor(0x8a, 0x96, 0x9c) : Main::GOLD);
        p.setFont(sized(game_->bold, 12));
        p.drawText(QRectF(c.x() - 8, c.y() - 8, 16, 16), Qt::AlignCenter, QStringLiteral("S"));
    }
    // Pressure.
    if (pl.alive && pl.suppressed > 0) {
        const QRectF bar(inset + 2, h - 28, w - 2 * inset - 4, 3);
        p.fillRect(bar, QColor(0x10, 0x1c, 0x24, 200));
        const double k = std::clamp(pl.pressure, 0.0, 1.0);
        p.fillRect(QRectF(bar.x(), bar.y(), bar.width() * k, bar.height()), QColor(0xff, 0x85, 0x0d));
    }
    // Name plate and slot mark.
    const QRectF plate(inset, h - inset - 21, w - 2 * inset, 21);
    p.setPen(Qt::NoPen);
    p.setBrush(PLATE);
    p.drawRoundedRect(plate, 5, 5);
    PlayerMarker::draw(p, QPointF(inset + 9, inset + 9), slot_, 6);
    const QFont name_font = sized(game_->bold, 12);
    p.setFont(name_font);
    p.setPen(pl.alive ? Main::TEXT : Main::CORAL);
    const QString name = name_text();
    const QFontMetricsF fm(name_font);
    p.drawText(plate, Qt::AlignCenter, fm.elidedText(name, Qt::ElideRight, plate.width() - 6));
    // Counted paint, then the reload feedback over it.
    AmmoUi::card(*this, p);
    draw_reload(p, pl, w, h);
}

QString PlayerCard::name_text() const {
    const SimPlayer* pl = player();
    if (!pl) return {};
    return pl->alive ? first_word(pl->stats) : QStringLiteral("OUT");
}

void PlayerCard::draw_reload(QPainter& p, const SimPlayer& pl, double w, double h) const {
    if (!pl.alive || !pl.reloading()) return;
    // reload is the time left: 0.5 of 2.0 gives 0.75, and the bottom bar is then 54 of 72 wide.
    // The floor of 0.01 prevents a division by zero.
    const double progress = std::clamp(1.0 - pl.reload / std::max(0.01, pl.reload_total), 0.0, 1.0);
    const bool open = Simulation::reload_window(pl);
    // One cycle takes about 393 ms (2 pi / 0.016), and the pulse moves between 0.42 and 0.98, so
    // the border never vanishes.
    const double wave = std::sin(0.016 * clock_ms());
    const double pulse = 0.7 + 0.28 * wave;
    QColor tint;
    // Tested first, so a late result sets the border colour even while the window is open; the
    // wash and the label depend on the window alone.
    if (pl.reload_result == "late") {
        tint = QColor(0xff, 0x55, 0x22);
        tint.setAlphaF(float(pulse));
    } else if (open) {
        tint = AMBER;
        tint.setAlphaF(float(pulse));
    } else {
        tint = QColor(0xa8, 0xf0, 0xb8);
        tint.setAlphaF(0.16f);
    }
    if (open) {
        QColor wash = AMBER;
        wash.setAlphaF(float(0.12 + 0.28 * (0.5 + 0.5 * wave)));
        p.fillRect(QRectF(0, 0, w, h), wash);
        const QRectF plate(4, h - 47, w - 8, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(PLATE);
        p.drawRoundedRect(plate, 4, 4);
        QFont label = sized(game_->bold, 12);
        label.setWeight(QFont::DemiBold);
        const QFontMetricsF fm(label);
        // Narrowed when the word would touch the plate's ends.
        const double room = plate.width() - 8, wide = fm.horizontalAdvance(QStringLiteral("RECHARGE"));
        // With 66 of room and a word 80 wide, the stretch becomes 82 percent; 60 is the floor.
        if (wide > room) label.setStretch(std::max(60, int(100 * room / wide)));
        p.setFont(label);
        p.setPen(AMBER);
        p.drawText(plate, Qt::AlignCenter, QStringLiteral("RECHARGE"));
    }
    QPen pen(tint, open ? 6 : 3);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 7, 7);
    p.fillRect(QRectF(5, h - 5, (w - 10) * progress, 3), open ? AMBER : QColor(0xa8, 0xf0, 0xb8));
}

void PlayerCard::paint_splash(QPainter& p, const QRectF& area, int slot) {
    if (area.width() <= 0 || area.height() <= 0) return;
    // The seed depends on the slot alone (slot 2 gives 7482), so the splash keeps its shape across
    // repaints. The order and number of draws below are part of that shape: one more draw early on
    // would change all that follow.
    Draws rng(static_cast<std::uint64_t>(7300 + 91 * std::max(0, slot)));
    const QPointF c(area.x() + 0.56 * area.width(), area.y() + 0.55 * area.height());
    const double r = 0.24 * std::min(area.width(), area.height());
    const QColor paint(0xff, 0xd4, 0x26);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Blob, every sixth point thrown out further.
    QPolygonF blob;
    for (int i = 0; i < 48; ++i) {
        const double a = 2 * M_PI * i / 48.0;
        double d = r * rng.uniform(0.72, 1.15);
        if (i % 6 == 0) d *= 1.7;
        blob << QPointF(c.x() + d * std::cos(a), c.y() + d * std::sin(a));
    }
    QColor fill = paint;
    fill.setAlphaF(0.87f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(blob, Qt::WindingFill);
    // Droplets inside the area.
    const QRectF inner = area.adjusted(3, 3, -3, -3);
    for (int i = 0; i < 18; ++i) {
        const double a = rng.uniform(0, 2 * M_PI);
        const double d = r * rng.uniform(1.25, 2.0);
        const double rad = rng.uniform(0.65, 2.2);
        const QPointF at(c.x() + d * std::cos(a), c.y() + d * std::sin(a));
        // The centre lies at least 3 inside the area and the radius stays within 2.2, so the whole
        // droplet fits. A rejected one has already used its draws, which leaves the later ones
        // unchanged.
        if (inner.contains(at)) p.drawEllipse(at, rad, rad);
    }
    // Drips running down, stopping above the bottom.
    for (int i = 0; i < 3; ++i) {
        const double dx = rng.uniform(-0.65, 0.65) * r;
        const double length = r * rng.uniform(0.8, 1.6);
        const QPointF from(c.x() + dx, c.y() + 0.3 * r);
        const double end = std::min(from.y() + length, area.bottom() - 4);
        if (end <= from.y()) continue;
        QPen drip(fill, 2.2);
        drip.setCapStyle(Qt::RoundCap);
        p.setPen(drip);
        p.drawLine(from, QPointF(from.x(), end));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(from.x(), end), 1.7, 1.7);
    }
    // Highlight.
    QPolygonF arc;
    const QPointF hc(c.x() - 0.2 * r, c.y() - 0.22 * r);
    for (int i = 0; i <= 16; ++i) {
        // Angles are in radians and y points down, so 3.5 to 5.2 runs from the left over the top.
        const double a = 3.5 + (5.2 - 3.5) * i / 16.0;
        arc << QPointF(hc.x() + 0.48 * r * std::cos(a), hc.y() + 0.48 * r * std::sin(a));
    }
    QPen shine(QColor(255, 250, 215, 170), 1.6);
    shine.setCapStyle(Qt::RoundCap);
    p.setPen(shine);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(arc);
    p.restore();
}

} // namespace velkora
