#include "platform/render/offscreen_target.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

namespace velkora::render {

OffscreenTarget::OffscreenTarget(QSize pixels) {
    resize(pixels);
}

OffscreenTarget::~OffscreenTarget() = default;

void OffscreenTarget::resize(QSize pixels) {
    size_ = pixels.expandedTo(QSize(1, 1));
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(size_, format);
    texture_.reset();
}

void OffscreenTarget::render(Node& root, const Camera& camera, const Environment& env) {
    GLint previous = 0;
    auto* f = QOpenGLContext::currentContext()->functions();
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLint viewport[4];
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    renderer_.render(root, camera, env, size_, fbo_->handle());
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    f->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

std::shared_ptr<Texture> OffscreenTarget::texture() {
    if (!texture_) texture_ = Texture::wrap(fbo_->texture(), size_.width(), size_.height());
    return texture_;
}

QImage OffscreenTarget::to_image() const {
    return fbo_->toImage();
}

} // namespace velkora::render
