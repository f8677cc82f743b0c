#pragma once
// The window's one root canvas: a logical frame of 450 x 900 shown at the scale
// s = min(w / 450, h / 900). With the preserved aspect the frame is centred (letterboxed); with
// full bleed it fills the window and grows in the longer direction. Every widget placed through
// `Logical` is re-laid from its logical values on each resize.
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace velkora {

class Canvas : public QWidget {
    Q_OBJECT
public:
    static constexpr double FRAME_W = 450.0;
    static constexpr double FRAME_H = 900.0;

    explicit Canvas(QWidget* parent = nullptr);

    // The logical frame; pages are its children, placed in logical units.
    QWidget* frame() const { return frame_; }
    double scale() const { return scale_; }
    bool full_bleed() const { return full_bleed_; }
    void set_full_bleed(bool on);
    // Logical size of the frame: 450 x 900, or larger in one direction with full bleed.
    QSizeF logical_size() const;

    // Canvas pixels <-> logical frame coordinates.
    QPointF to_logical(const QPointF& canvas_px) const;
    QPointF from_logical(const QPointF& logical) const;

    // A layer over the frame covering the whole canvas; a higher index is drawn above, and on
    // equal indices the later one. `group` names the layer's kind ("exclusive_ui"...).
    void add_layer(QWidget* layer, int index, const QString& group = {});
    // The live layer of `group` on top (highest index, the later one on ties), or null.
    QWidget* top_layer(const QString& group) const;
    std::vector<QWidget*> layers(const QString& group) const;
    static int layer_index(const QWidget* layer);
    // Takes a layer out of its group at once, hides it and frees it at the end of the frame.
    void free_layer(QWidget* layer);

    // Keeps `w` (a child of a layer) at the frame's rectangle, so it can hold logical content.
    void track_frame(QWidget* w);

    void set_backdrop(const QColor& c);
    // Re-applies every logical geometry (also done on each resize).
    void relayout();

    // Number of paint passes so far: "a frame has been drawn" once this grows.
    long frames_drawn() const { return frames_drawn_; }

    // The canvas that holds `w`, or null.
    static Canvas* of(const QWidget* w);

signals:
    void rescaled(double scale);
    void painted();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void childEvent(QChildEvent* e) override;

private:
    struct Layer {
        QPointer<QWidget> widget;
        int index = 0;
        QString group;
        long order = 0;
    };
    void restack();
    void prune();

    QWidget* frame_ = nullptr;
    double scale_ = 1.0;
    bool full_bleed_ = false;
    QColor backdrop_{0x1c, 0x15, 0x31};
    long frames_drawn_ = 0;
    long layer_counter_ = 0;
    std::vector<Layer> layers_;
    std::vector<QPointer<QWidget>> tracked_;
};

} // namespace velkora
