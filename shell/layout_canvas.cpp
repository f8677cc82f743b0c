/*
 * Draws the field and its obstacles in logical units and turns mouse input into picks, placements
 * and drags. Painting scales the painter by the logical factor, while the mouse handlers divide by
 * it and then convert to metres with field(). A press with the "select" tool sets the selection
 * and may start a drag; with another tool it only emits placed(). Moves during a drag write into
 * the list in use, and changed() follows once, from end_drag(), on release or loss of focus.
 */
#include "shell/layout_canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "engine/layout_shapes.h"
#include "engine/layout_store.h"
#include "platform/qt/logical.h"

namespace velkora {

namespace {
QColor hex(const char* rgba) {
    const QString s = QString::fromLatin1(rgba);
    QColor c(QStringLiteral("#") + s.left(6));
    // Eight digits carry the alpha last: "ffffff16" is white with alpha 0x16, or 22 of 255. Six
    // digits stay opaque.
    if (s.size() == 8) c.setAlpha(s.mid(6, 2).toInt(nullptr, 16));
    return c;
}

double number(const nlohmann::json& m, const char* key, double fallback) {
    if (!m.is_object()) return fallback;
    const auto it = m.find(key);
    if (it == m.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    // NaN and infinities also take the fallback, so they never reach the painter's transform.
    return std::isfinite(v) ? v : fallback;
}

bool in_field(const QPointF& p) {
    // The far edges are excluded, and the parked ghost at (-1, -1) fails this test.
    return p.x() >= 0 && p.x() < field::WIDTH && p.y() >= 0 && p.y() < field::LENGTH;
}

enum class Look { Plain, Selected, Ghost };

// One obstacle in its local frame: footprint, blue band, outline.
void draw_obstacle(QPainter& p, const nlohmann::json& m, double s, const QPointF& origin, Look look) {
    const auto it = m.find("type");
    const std::string type = it != m.end() && it->is_string() ? it->get<std::string>() : "";
    const double w = number(m, "w", 1.0), d = number(m, "d", 1.0);
    QPainterPath path;
    const auto poly = LayoutShapes::polygon(m);
    // Leaving before save() keeps the painter's save and restore calls paired.
    if (poly.empty()) return;
    path.moveTo(poly[0].x, poly[0].y);
    for (std::size_t i = 1; i < poly.size(); ++i)
        path.lineTo(poly[i].x, poly[i].y);
    path.closeSubpath();
    p.save();
    // Moving to the obstacle's centre first makes the rotation turn it in place.
    p.translate(origin.x() + number(m, "x", 0.0) * s, origin.y() + number(m, "y", 0.0) * s);
    p.rotate(number(m, "angle", 0.0));
    // From here on lengths are metres, pen widths included: an edge of 0.06 at scale 10 is 0.6
    // units wide.
    p.scale(s, s);
    p.fillPath(path, look == Look::Ghost ? hex("56e5c788") : hex("e74d59"));
    if (type != "dorito" && type != "snake") {
        QPen band(hex("57a9e8"));
        // The band takes 40% of the depth up to 0.5 m: a depth of 1 gives 0.4, a depth of 2 gives
        // 0.5 instead of 0.8.
        band.setWidthF(std::min(0.4 * d, 0.5));
        band.setCapStyle(Qt::FlatCap);
        p.setPen(band);
        p.drawLine(QPointF(-0.32 * w, -0.27 * d), QPointF(0.32 * w, -0.27 * d));
    }
    QPen edge(look == Look::Ghost ? hex("56e5c7") : (look == Look::Selected ? hex("ffe7a0") : hex("092e39")));
    edge.setWidthF(look == Look::Selected ? 0.12 : 0.06);
    edge.setJoinStyle(Qt::MiterJoin);
    if (look == Look::Ghost) edge.setWidthF(0.06);
    p.setPen(edge);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}
} // namespace

LayoutCanvas::LayoutCanvas(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves would arrive only while a button is held and the ghost could not
    // follow the pointer.
    setMouseTracking(true);
    set_editable(true);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) focus_lost();
    });
}

LayoutCanvas::~LayoutCanvas() = default;

LayoutCanvas* LayoutCanvas::miniature(QWidget* parent, const nlohmann::json& list) {
    auto* c = new LayoutCanvas(parent);
    c->set_editable(false);
    c->thumbnail = true;
    c->show_modules(list);
    return c;
}

void LayoutCanvas::show_modules(const nlohmann::json& list) {
    own_ = list.is_array() ? list : nlohmann::json::array();
    // Clearing the pointer is what makes obstacles() fall back to the copy.
    modules = nullptr;
    update();
}

const nlohmann::json& LayoutCanvas::obstacles() const {
    return modules && modules->is_array() ? *modules : own_;
}

void LayoutCanvas::set_editable(bool on) {
    editable = on;
    setProperty("touch_scroll_passthrough", on);
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    // Switching off drops a drag without emitting changed().
    if (!on) {
        dragging = false;
        ghost = QPointF(-1, -1);
    }
}

QSizeF LayoutCanvas::logical_size() const {
    // A stored logical rectangle wins; otherwise pixels are divided by the factor, so 900 pixels
    // at factor 2 count as 450.
    if (Logical::has_rect(this)) return Logical::rect(this).size();
    const double f = Logical::factor_inside(this);
    return QSizeF(width() / f, height() / f);
}

double LayoutCanvas::scale() const {
    const QSizeF size = logical_size();
    // These margins cover both sides together. A 450 x 900 canvas gets min(398 / 36, 846 / 45),
    // about 11.06 units per metre, so its width decides.
    const double across = thumbnail ? 10 : 52, along = thumbnail ? 10 : 54;
    return std::max(0.0, std::min((size.width() - across) / field::WIDTH, (size.height() - along) / field::LENGTH));
}

QRectF LayoutCanvas::field_rect() const {
    const QSizeF size = logical_size();
    const double s = scale();
    const QSizeF f(field::WIDTH * s, field::LENGTH * s);
    // The spare space is split evenly. A 183 x 180 miniature has a field of 136 x 170, placed at
    // (23.5, 5).
    return QRectF(QPointF((size.width() - f.width()) / 2, (size.height() - f.height()) / 2), f);
}

QPointF LayoutCanvas::screen(const QPointF& p) const {
    return field_rect().topLeft() + p * scale();
}

QPointF LayoutCanvas::field(const QPointF& q) const {
    const double s = scale();
    // A canvas too small for its margins has scale 0; the point returned then lies outside the
    // field, so presses are ignored.
    return s > 0 ? (q - field_rect().topLeft()) / s : QPointF(-1, -1);
}

QPointF LayoutCanvas::logical(const QPointF& pixels) const {
    return pixels / Logical::factor_inside(this);
}

void LayoutCanvas::draw(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF f = field_rect();
    const double s = scale();
    if (s <= 0) return;
    p.fillRect(f, hex("214f42"));
    // Every other one of fifteen 3 m stripes is lightened, starting and ending with a light one.
    for (int band = 0; band < 15; band += 2)
        p.fillRect(QRectF(f.left(), f.top() + band * f.height() / 15, f.width(), f.height() / 15), hex("285a48"));
    // The image is stretched over the turf but stays under the grid and the obstacles.
    if (!background.isNull() && background_alpha > 0) {
        p.save();
        p.setOpacity(background_alpha);
        p.drawImage(f, background);
        p.restore();
    }
    QPen grid(hex("ffffff16"));
    grid.setWidthF(1.0);
    p.setPen(grid);
    // 24 steps of 1.5 m span the 36 m width, and 30 span the 45 m length.
    for (int i = 0; i <= 24; ++i)
        p.drawLine(QPointF(f.left() + i * 1.5 * s, f.top()), QPointF(f.left() + i * 1.5 * s, f.bottom()));
    for (int i = 0; i <= 30; ++i)
        p.drawLine(QPointF(f.left(), f.top() + i * 1.5 * s), QPointF(f.right(), f.top() + i * 1.5 * s));
    QPen outline(hex("cfdec6"));
    outline.setWidthF(2.0);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(f);
    QPen centre(hex("d4dcc6"));
    centre.setWidthF(1.0);
    p.setPen(centre);
    p.drawLine(QPointF(f.left(), f.top() + 22.5 * s), QPointF(f.right(), f.top() + 22.5 * s));

    const nlohmann::json& list = obstacles();
    // Entries that are not objects are skipped but keep their index, so `selected` still matches
    // the list.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].is_object())
            draw_obstacle(p, list[i], s, f.topLeft(), static_cast<int>(i) == selected ? Look::Selected : Look::Plain);
    if (editable && tool != "select" && in_field(ghost))
        draw_obstacle(p, LayoutShapes::obstacle(tool, {ghost.x(), ghost.y()}), s, f.topLeft(), Look::Ghost);

    if (thumbnail) return;
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(hex("cbdcd6"));
    const QString top = QStringLiteral("DORITOS ←  ADVERSAIRE  → SNAKE");
    QFontMetricsF m(font);
    // drawText() takes the left end of the baseline, hence the shift by half the text's width.
    p.drawText(QPointF(f.center().x() - m.horizontalAdvance(top) / 2, f.top() - 10), top);
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(hex("56e5c7"));
    const QString bottom = QStringLiteral("TON DÉPART");
    QFontMetricsF mb(font);
    p.drawText(QPointF(f.center().x() - mb.horizontalAdvance(bottom) / 2, f.bottom() + 23), bottom);
}

void LayoutCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double k = Logical::factor_inside(this);
    p.scale(k, k);
    draw(p);
}

void LayoutCanvas::mousePressEvent(QMouseEvent* e) {
    if (!editable || e->button() != Qt::LeftButton) return;
    const QPointF at = field(logical(e->position()));
    // A press outside the field leaves the selection as it was.
    if (!in_field(at)) return;
    if (tool != "select") {
        emit placed(at);
        return;
    }
    nlohmann::json& list = modules && modules->is_array() ? *modules : own_;
    selected = -1;
    // Later obstacles are drawn over earlier ones, so searching from the end finds the topmost.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (LayoutShapes::inside({at.x(), at.y()}, list[i], 0.12)) {
            selected = i;
            break;
        }
    }
    emit picked(selected);
    // The receiver may have replaced the list or the selection.
    nlohmann::json& now = modules && modules->is_array() ? *modules : own_;
    // The index is checked again against the list as it stands after the signal. A base can be
    // selected but never dragged.
    if (selected >= 0 && selected < static_cast<int>(now.size()) && !LayoutStore::is_base(now[selected])) {
        dragging = true;
        // Copied before the first move, so it holds the positions from before the drag.
        snapshot = now;
        const nlohmann::json& m = now[selected];
        // Keeps the grabbed point under the pointer. An obstacle at (10, 20) pressed at (10.3,
        // 19.8) gives (-0.3, 0.2), so moving to (12, 25) aims its centre at (11.7, 25.2).
        drag_offset = QPointF(number(m, "x", 0.0), number(m, "y", 0.0)) - at;
    }
    update();
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (!editable || e->button() != Qt::LeftButton) return;
    // A press and release without any movement still emits changed() if a drag had started.
    if (dragging) end_drag();
    update();
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (!editable) return;
    ghost = field(logical(e->position()));
    nlohmann::json& list = modules && modules->is_array() ? *modules : own_;
    if (dragging && selected >= 0 && selected < static_cast<int>(list.size())) {
        nlohmann::json& m = list[selected];
        const QPointF target = ghost + drag_offset;
        // Bounding comes after snapping, so the field's limits have the last word.
        const Vec2 centre = LayoutShapes::bounded(LayoutShapes::snap({target.x(), target.y()}), m);
        m["x"] = centre.x;
        m["y"] = centre.y;
    }
    update();
}

void LayoutCanvas::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    ghost = QPointF(-1, -1);
    update();
}

bool LayoutCanvas::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::FocusOut) focus_lost();
    return QWidget::event(e);
}

void LayoutCanvas::focus_lost() {
    // One switch of window can report the loss more than once; only the first call finds a drag to
    // end.
    if (!dragging) return;
    end_drag();
    update();
}

void LayoutCanvas::end_drag() {
    // Cleared before the signal, so a receiver that makes the canvas lose focus does not cause a
    // second changed().
    dragging = false;
    emit changed();
}

} // namespace velkora
