/*
 * Chooses how many pixels the 3D view renders per logical pixel and hands that factor to the view.
 * configure gathers the platform, the command line and the renderer's name, while scale_for and
 * the two-argument safe_mode work from their parameters alone.
 */
#include "shell/windows_render.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/render/render_view.h"
#include "shell/diagnostics.h"
#include "view3d/arena_view.h"

namespace velkora {

bool WindowsRender::on_windows() {
#if defined(_WIN32)
    return true;
#else
    return false;
#endif
}

bool WindowsRender::safe_mode(const std::vector<std::string>& args, bool windows) {
    return windows && std::find(args.begin(), args.end(), "--safe-graphics") != args.end();
}

bool WindowsRender::safe_mode() {
    std::vector<std::string> args;
    // Without an application object there are no arguments to read, and the answer is false.
    if (QCoreApplication::instance()) {
        const QStringList all = QCoreApplication::arguments();
        // Starts at 1 to skip the program's own name.
        for (qsizetype i = 1; i < all.size(); ++i)
            args.push_back(all[i].toStdString());
    }
    return safe_mode(args, on_windows());
}

double WindowsRender::scale_for(const QSizeF& logical, bool windows, bool safe) {
    const double w = std::max(0.0, logical.width()), h = std::max(0.0, logical.height());
    // Safe graphics only exist on Windows; the pixel and edge limits hold everywhere.
    safe = safe && windows;
    // At least 1, so an empty view does not divide by zero.
    const double area = std::max(1.0, w * h);
    const double budget = safe ? SAFE_PIXELS : MAX_PIXELS;
    // The smallest limit wins. For 1000 x 1000, the pixel budget gives sqrt(1.8) = 1.34, below
    // both 2.0 and 2048 / 1000.
    return std::min({safe ? 1.0 : 2.0, std::sqrt(budget / area), MAX_EDGE / std::max({1.0, w, h})});
}

double WindowsRender::configure(ArenaView* view, const QSizeF& logical) {
    // A software rasterizer draws every pixel on the CPU: it stays at the logical size.
    static const bool software = render::software_renderer(render::gl_renderer_name());
    const double factor = software ? 1.0 : scale_for(logical, on_windows(), safe_mode());
    if (view) view->set_render_scale(factor);
    return factor;
}

void WindowsRender::marker(const std::string& stage, const std::string& detail) {
    Diagnostics::marker(stage, detail);
}

} // namespace velkora
