#pragma once
// The pale paint splashes behind the home page: two large discs and eight stars in white at
// alpha 0.12, drawn over a 450 x 900 logical control that ignores the pointer.
#include <QWidget>

namespace velkora {

class PaintBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit PaintBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace velkora
