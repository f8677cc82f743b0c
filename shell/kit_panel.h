#pragma once
// A kit panel: a plain container that paints its style box in logical units.
#include <QFrame>

#include "platform/qt/style_box.h"

namespace velkora {

class KitPanel : public QFrame {
    Q_OBJECT
public:
    explicit KitPanel(QWidget* parent = nullptr);
    void set_box(const StyleBox& box);
    const StyleBox& box() const { return box_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    StyleBox box_;
};

} // namespace velkora
