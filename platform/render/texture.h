#pragma once
// A 2D texture from a QImage (straight, not premultiplied alpha), uploaded (with mipmaps) on first use;
// shared by every view.
#include <memory>

#include <QImage>

namespace velkora::render {

class Texture {
public:
    explicit Texture(QImage image, bool mipmaps = true, bool repeat = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const QImage& image() const { return image_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Binds to the active texture unit, uploading first if needed (current context required).
    void bind();
    // An externally owned GL texture (an offscreen view's colour target).
    static std::shared_ptr<Texture> wrap(unsigned gl_name, int width, int height);

private:
    QImage image_;
    bool mipmaps_;
    bool repeat_;
    bool owned_ = true;
    int width_ = 0;
    int height_ = 0;
    unsigned name_ = 0;
};

} // namespace velkora::render
