#include "platform/render/render_view.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace velkora::render {

void configure_application(int samples) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
#if defined(Q_OS_ANDROID)
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(3, 0);
#else
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
#endif
    format.setDepthBufferSize(24);
    format.setSamples(samples);
    QSurfaceFormat::setDefaultFormat(format);
}

RenderView::RenderView(QWidget* parent) : QOpenGLWidget(parent) {}

RenderView::~RenderView() {
    makeCurrent();
    renderer_.reset();
    doneCurrent();
}

void RenderView::set_continuous(bool on) {
    continuous_ = on;
    if (on) update();
}

void RenderView::initializeGL() {
    renderer_ = std::make_unique<Renderer>();
    renderer_->initialize();
    clock_.start();
}

void RenderView::paintGL() {
    const double dt = clock_.isValid() ? double(clock_.restart()) / 1000.0 : 0.0;
    if (on_frame) on_frame(dt);
    QElapsedTimer t;
    t.start();
    if (camera_) {
        const qreal dpr = devicePixelRatioF();
        const QSize pixels(int(width() * dpr), int(height() * dpr));
        renderer_->render(root_, *camera_, env_, pixels, defaultFramebufferObject());
        stats_ = renderer_->stats();
    }
    last_frame_ms_ = double(t.nsecsElapsed()) / 1e6;
    if (continuous_) update();
}

} // namespace velkora::render
