#pragma once
// A picture that covers its rectangle, scaled and centre-cropped, with rounded corners and an
// opacity. It ignores the pointer. Without an image it paints `fallback` (when set).
#include <QImage>
#include <QWidget>
#include <functional>

namespace velkora {

class PictureView : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;

    explicit PictureView(QWidget* parent = nullptr);

    void set_image(const QImage& image);
    const QImage& image() const { return image_; }
    // True when the picture shows an imported image (not the fallback drawing).
    bool imported() const { return !image_.isNull(); }
    void set_alpha(double alpha);
    double alpha() const { return alpha_; }
    void set_radius(double logical_radius);
    void set_fallback(Painter fallback);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage image_;
    double alpha_ = 1.0;
    double radius_ = 0;
    Painter fallback_;
};

} // namespace velkora
