#pragma once
// The flat top view of a field layout: turf bands, 1.5 m grid, every obstacle by its footprint,
// the selection outlined and the ghost of the obstacle about to be placed. Editable, a press
// picks the topmost obstacle or places one and a drag moves it by centimetres inside the
// field; read-only and as a thumbnail it draws the library's miniatures. Positions are in the
// widget's logical units (the 450 x 900 frame).
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <string>

#include <nlohmann/json.hpp>

namespace velkora {

class LayoutCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LayoutCanvas(QWidget* parent = nullptr);
    ~LayoutCanvas() override;

    // The obstacle list drawn: the caller's own list, so a drag changes the caller's obstacles.
    // Null draws the canvas's own copy (see show_modules).
    nlohmann::json* modules = nullptr;
    int selected = -1;
    std::string tool = "select";
    bool editable = true;
    bool thumbnail = false;
    bool dragging = false;
    QPointF drag_offset;
    nlohmann::json snapshot = nlohmann::json::array();
    QImage background;
    double background_alpha = 0.45;
    QPointF ghost{-1, -1};

    // A read-only miniature: not editable, thumbnail margins, its own copy of the obstacles.
    static LayoutCanvas* miniature(QWidget* parent, const nlohmann::json& modules);
    // Draws a copy of `list` instead of a caller's list.
    void show_modules(const nlohmann::json& list);
    const nlohmann::json& obstacles() const;
    // Marks the canvas editable or not (and whether a touch scroller leaves its touches to it).
    void set_editable(bool on);

    // The canvas size in logical units.
    QSizeF logical_size() const;
    QRectF field_rect() const;
    double scale() const;
    QPointF screen(const QPointF& field_point) const;
    QPointF field(const QPointF& canvas_point) const;

    // Draws the whole canvas with a painter scaled to logical units.
    void draw(QPainter& p) const;

    // The application or the window lost the focus: a drag under way ends.
    void focus_lost();

signals:
    void changed();
    void picked(int index);
    void placed(QPointF pos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    QPointF logical(const QPointF& pixels) const;
    void end_drag();

    nlohmann::json own_ = nlohmann::json::array();
};

} // namespace velkora
