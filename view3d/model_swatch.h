#pragma once
// The small picture of a gear model: a mask, loader or marker drawn from a few lines and polygons
// in a box of about 36 × 34 pixels. It takes no input.
#include <string>

#include <QWidget>

class QPainter;

namespace velkora {

class ModelSwatch : public QWidget {
public:
    explicit ModelSwatch(QWidget* parent = nullptr);

    std::string category = "mask_model"; // a MODELS category
    std::string variant;                 // a model id; an unknown one draws as its category's first
    double scale = 1.0;                  // drawing scale over the control's own pixels

    // Draws the picture at scale 1 in the painter's current frame, antialiased.
    static void draw(QPainter& painter, const std::string& category, const std::string& variant);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velkora
