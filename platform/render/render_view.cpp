/*
 * Sets up the default GL format and runs the frame loop of a widget that draws one scene. paintGL
 * calls on_frame, renders the scene either straight into the widget's framebuffer or into a scaled
 * one that is then blitted, and asks for the next frame in continuous mode. configure_application
 * comes before the application object, and drop_multisampling_on_software_renderer after it but
 * before views are created, since both work through the default surface format.
 */
#include "platform/render/render_view.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <cmath>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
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

// Uses a throwaway context on an offscreen surface, so no widget has to exist yet. A failing step
// returns an empty string, which software_renderer then treats as not software.
QString gl_renderer_name() {
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    // The string belongs to the context, so it is copied before the context goes away.
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString text = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return text;
}

bool software_renderer(const QString& name) {
    const QString n = name.toLower();
    return n.contains(QLatin1String("llvmpipe")) || n.contains(QLatin1String("softpipe")) ||
           n.contains(QLatin1String("swiftshader")) || n.contains(QLatin1String("software rasterizer"));
}

bool drop_multisampling_on_software_renderer() {
    if (!software_renderer(gl_renderer_name())) return false;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
    return true;
}

RenderView::RenderView(QWidget* parent) : QOpenGLWidget(parent) {}

// The framebuffer and the renderer free GL objects as they are destroyed, which needs this
// widget's context current.
RenderView::~RenderView() {
    makeCurrent();
    scaled_.reset();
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

void RenderView::set_render_scale(double scale) {
    // Written as !(scale >= 0) so that NaN is rejected along with negative values.
    if (!(scale >= 0) || scale == render_scale_) return;
    render_scale_ = scale;
    update();
}

double RenderView::render_scale() const {
    // A scaled picture is blitted into the widget's buffer, which a multisampled one refuses.
    if (render_scale_ > 0 && format().samples() <= 0) return render_scale_;
    return devicePixelRatioF();
}

void RenderView::paintGL() {
    // restart returns whole milliseconds since the previous frame, so 16 becomes 0.016 seconds.
    const double dt = clock_.isValid() ? double(clock_.restart()) / 1000.0 : 0.0;
    if (on_frame) on_frame(dt);
    // Started after on_frame, so last_frame_ms leaves the callback's time out.
    QElapsedTimer t;
    t.start();
    if (camera_) {
        const qreal dpr = devicePixelRatioF();
        const QSize target(int(width() * dpr), int(height() * dpr));
        const double k = render_scale();
        // An 800 unit wide view at scale 0.75 renders 600 pixels across. The lower bound of 1
        // keeps a collapsed widget from asking for an empty framebuffer.
        const QSize pixels(std::max(1, int(std::lround(width() * k))),
                           std::max(1, int(std::lround(height() * k))));
        if (pixels == target) {
            scaled_.reset();
            renderer_->render(root_, *camera_, env_, pixels, defaultFramebufferObject());
        } else {
            // The buffer is kept between frames and rebuilt only when the pixel size changes.
            if (!scaled_ || scaled_->size() != pixels)
                scaled_ = std::make_unique<QOpenGLFramebufferObject>(pixels, QOpenGLFramebufferObject::Depth);
            renderer_->render(root_, *camera_, env_, pixels, scaled_->handle());
            auto* f = context()->extraFunctions();
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_->handle());
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
            // Stretches the picture over the widget's buffer; linear filtering smooths the change
            // of size.
            f->glBlitFramebuffer(0, 0, pixels.width(), pixels.height(), 0, 0, target.width(), target.height(),
                                 GL_COLOR_BUFFER_BIT, GL_LINEAR);
            f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        }
        stats_ = renderer_->stats();
    }
    last_frame_ms_ = double(t.nsecsElapsed()) / 1e6;
    // update only schedules a repaint, so this does not recurse.
    if (continuous_) update();
}

} // namespace velkora::render
