#pragma once
// An offscreen view: a scene rendered into a texture (for previews drawn inside other views or
// read back as an image). Use with a current context of the shared group. With samples, the scene
// is drawn multisampled and resolved into the texture after each render.
#include <memory>

#include <QImage>
#include <QSize>

#include "platform/render/renderer.h"
#include "platform/render/texture.h"

class QOpenGLFramebufferObject;

namespace velkora::render {

class OffscreenTarget {
public:
    explicit OffscreenTarget(QSize pixels, int samples = 0);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    QSize size() const { return size_; }
    // Samples in use: 0, or the asked count when the context grants exactly that or fewer.
    int samples() const { return samples_; }
    void resize(QSize pixels);
    // Renders into the target; restores the framebuffer that was bound before.
    void render(Node& root, const Camera& camera, const Environment& env);
    // The colour target as a texture usable by materials of any view of the share group.
    std::shared_ptr<Texture> texture();
    // The resolved colour framebuffer's GL name (a source for blits).
    unsigned framebuffer() const;
    QImage to_image() const;
    const RenderStats& stats() const { return renderer_.stats(); }
    Renderer& renderer() { return renderer_; }
    // The samples the current context can give a framebuffer: min(asked, GL_MAX_SAMPLES), 0
    // without multisampled framebuffers.
    static int available_samples(int asked);

private:
    QSize size_;
    int asked_ = 0;
    int samples_ = 0;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;     // resolved colour (the texture)
    std::unique_ptr<QOpenGLFramebufferObject> sampled_; // multisampled draw target, or none
    Renderer renderer_;
    std::shared_ptr<Texture> texture_;
};

} // namespace velkora::render
