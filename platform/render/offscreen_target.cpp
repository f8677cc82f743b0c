/*
 * Draws a scene into a framebuffer object whose colour texture other views can use. With samples,
 * drawing goes to a multisampled buffer first and is then blitted into the plain one, which
 * texture, framebuffer and to_image read.
 */
#include "platform/render/offscreen_target.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <algorithm>

namespace velkora::render {

// Creates the framebuffers straight away through resize, so a GL context must already be current.
OffscreenTarget::OffscreenTarget(QSize pixels, int samples) : asked_(std::max(0, samples)) {
    resize(pixels);
}

OffscreenTarget::~OffscreenTarget() = default;

int OffscreenTarget::available_samples(int asked) {
    if (asked <= 0) return 0;
    QOpenGLContext* c = QOpenGLContext::currentContext();
    if (!c || !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) return 0;
    GLint most = 0;
    c->functions()->glGetIntegerv(GL_MAX_SAMPLES, &most);
    // A limit below 2 counts as no multisampling. Asking for 8 with a limit of 4 gives 4.
    return most >= 2 ? std::min(asked, int(most)) : 0;
}

void OffscreenTarget::resize(QSize pixels) {
    // A framebuffer needs at least one pixel each way, so 0 x 50 becomes 1 x 50.
    size_ = pixels.expandedTo(QSize(1, 1));
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    samples_ = available_samples(asked_);
    sampled_.reset();
    if (samples_ > 0) {
        QOpenGLFramebufferObjectFormat multi = format;
        multi.setSamples(samples_);
        sampled_ = std::make_unique<QOpenGLFramebufferObject>(size_, multi);
        // A driver that rounds the count up (software GL gives four for two) would cost more than
        // the view asked for: such a target draws without samples.
        if (!sampled_->isValid() || sampled_->format().samples() > asked_) {
            sampled_.reset();
            samples_ = 0;
        } else {
            samples_ = std::max(1, sampled_->format().samples());
        }
    }
    // With a multisampled target the depth test happens there, so the resolved buffer carries
    // colour only.
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(size_,
                                                      sampled_ ? QOpenGLFramebufferObjectFormat() : format);
    // The cached wrapper names the texture of the framebuffer just replaced. Callers have to ask
    // texture() again after a resize.
    texture_.reset();
}

void OffscreenTarget::render(Node& root, const Camera& camera, const Environment& env) {
    GLint previous = 0;
    auto* f = QOpenGLContext::currentContext()->functions();
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLint viewport[4];
    f->glGetIntegerv(GL_VIEWPORT, viewport);
    renderer_.render(root, camera, env, size_, sampled_ ? sampled_->handle() : fbo_->handle());
    if (sampled_) QOpenGLFramebufferObject::blitFramebuffer(fbo_.get(), sampled_.get(), GL_COLOR_BUFFER_BIT);
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    f->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

std::shared_ptr<Texture> OffscreenTarget::texture() {
    if (!texture_) texture_ = Texture::wrap(fbo_->texture(), size_.width(), size_.height());
    return texture_;
}

unsigned OffscreenTarget::framebuffer() const {
    return fbo_->handle();
}

QImage OffscreenTarget::to_image() const {
    return fbo_->toImage();
}

} // namespace velkora::render
