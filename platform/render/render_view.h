#pragma once
// A QOpenGLWidget that draws one scene (a root node, a camera, an environment) every frame.
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QString>

#include "platform/render/renderer.h"

class QOpenGLFramebufferObject;

namespace velkora::render {

// To call before the QApplication exists: shared GL contexts (so the process-wide mesh,
// texture and shader caches serve every view) and the GL 3.3 core / GLES 3.0 default format.
void configure_application(int samples = 0);
// To call once the QApplication exists: without a graphics card (a software rasterizer such as
// llvmpipe) views draw without multisampling, which would halve their frame rate. True when the
// renderer is a software one.
bool drop_multisampling_on_software_renderer();
// The GL renderer's name as a fresh context reports it; empty without OpenGL.
QString gl_renderer_name();
// True for the name of a software rasterizer.
bool software_renderer(const QString& name);

class RenderView : public QOpenGLWidget {
public:
    explicit RenderView(QWidget* parent = nullptr);
    ~RenderView() override;

    Node& root() { return root_; }
    Camera*& camera() { return camera_; }
    Environment& environment() { return env_; }
    Renderer* renderer() { return renderer_.get(); }
    const RenderStats& stats() const { return stats_; }
    // Redraws continuously (every display refresh) when on.
    void set_continuous(bool on);
    // Called before each frame with the frame time in seconds (capped by the caller's wish).
    std::function<void(double)> on_frame;
    // The view renders at this many pixels per widget unit and is shown at its widget size; 0
    // (the default) renders at the device pixel ratio. A multisampled view keeps that ratio.
    void set_render_scale(double scale);
    // The factor in use: the set one, or the device pixel ratio.
    double render_scale() const;
    // Milliseconds the last paintGL took on the CPU side (GL calls queued, not finished).
    double last_frame_ms() const { return last_frame_ms_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    Node root_;
    Camera* camera_ = nullptr;
    Environment env_;
    std::unique_ptr<Renderer> renderer_;
    RenderStats stats_;
    bool continuous_ = false;
    QElapsedTimer clock_;
    double last_frame_ms_ = 0;
    double render_scale_ = 0;
    std::unique_ptr<QOpenGLFramebufferObject> scaled_;
};

} // namespace velkora::render
