#pragma once
// A full-window layer over the pages and the modal that stops every pointer event under it. Its
// content goes into `frame()`, which follows the logical 450 x 900 frame.
#include <QColor>
#include <QPointer>
#include <QString>

#include "shell/kit_panel.h"

namespace velkora {

class Main;

class OverlayLayer : public KitPanel {
    Q_OBJECT
public:
    // Adds the layer at `index` in `group` of the main object's canvas, painted with `shade`.
    static OverlayLayer* add(Main& game, int index, const QString& group, const QColor& shade);
    QWidget* frame() const { return frame_; }
    // Frees the layer at the end of the frame (nothing when it is already going).
    void close();

protected:
    bool event(QEvent* e) override;

private:
    explicit OverlayLayer(Main& game);
    Main& game_;
    QWidget* frame_ = nullptr;
    bool closing_ = false;
};

} // namespace velkora
