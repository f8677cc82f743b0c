#pragma once
// An offscreen view: a scene rendered into a texture (for previews drawn inside other views or
// read back as an image). Use with a current context of the shared group.
#include <memory>

#include <QImage>
#include <QSize>

#include "platform/render/renderer.h"
#include "platform/render/texture.h"

class QOpenGLFramebufferObject;

namespace velkora::render {

class OffscreenTarget {
public:
    explicit OffscreenTarget(QSize pixels);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    QSize size() const { return size_; }
    void resize(QSize pixels);
    // Renders into the target; restores the framebuffer that was bound before.
    void render(Node& root, const Camera& camera, const Environment& env);
    // The colour target as a texture usable by materials of any view of the share group.
    std::shared_ptr<Texture> texture();
    QImage to_image() const;
    const RenderStats& stats() const { return renderer_.stats(); }

private:
    QSize size_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    Renderer renderer_;
    std::shared_ptr<Texture> texture_;
};

} // namespace velkora::render
