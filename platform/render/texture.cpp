/*
 * Holds an image in memory until the first bind uploads it to OpenGL, then drops the pixels and
 * keeps only the GL name and size. A zero `name_` means not yet uploaded, and `owned_` decides
 * whether the destructor gives the name up for deletion.
 */
#include "platform/render/texture.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include "platform/render/mesh.h"

namespace velkora::render {

// `image_` is declared first and so initialised first, which lets the size be read from the
// converted image. The size is stored separately because the image is emptied after upload.
Texture::Texture(QImage image, bool mipmaps, bool repeat)
    : image_(std::move(image).convertToFormat(QImage::Format_RGBA8888)), mipmaps_(mipmaps), repeat_(repeat),
      width_(image_.width()), height_(image_.height()) {}

Texture::~Texture() {
    if (name_ && owned_) defer_gl_delete_texture(name_);
}

// The one-pixel image only satisfies the constructor. `gl_name` must be non-zero, or `bind` would
// treat the texture as not yet uploaded.
std::shared_ptr<Texture> Texture::wrap(unsigned gl_name, int width, int height) {
    auto t = std::make_shared<Texture>(QImage(1, 1, QImage::Format_RGBA8888), false);
    t->name_ = gl_name;
    t->owned_ = false;
    t->image_ = QImage();
    t->width_ = width;
    t->height_ = height;
    return t;
}

void Texture::bind() {
    auto* f = QOpenGLContext::currentContext()->extraFunctions();
    if (!name_) {
        f->glGenTextures(1, &name_);
        f->glBindTexture(GL_TEXTURE_2D, name_);
        // RGBA8888 rows are a multiple of four bytes, so this matches the image and overrides any
        // alignment set earlier.
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        image_.constBits());
        const GLint wrap = repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (mipmaps_) {
            f->glGenerateMipmap(GL_TEXTURE_2D);
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            // OpenGL's default minifying filter expects mipmaps; without this line a texture
            // lacking them would be incomplete.
            f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        // The pixels stay on the GPU only.
        image_ = QImage();
        return;
    }
    f->glBindTexture(GL_TEXTURE_2D, name_);
}

} // namespace velkora::render
