#pragma once
// The resolution of the match's 3D view (lower on Windows, lower still in safe-graphics mode,
// never past the renderbuffer limits on any platform) and the Windows diagnostic markers.
#include <QSizeF>
#include <string>
#include <vector>

namespace velkora {

class ArenaView;

class WindowsRender {
public:
    static constexpr double MAX_EDGE = 2048;
    static constexpr double MAX_PIXELS = 1800000;
    static constexpr double SAFE_PIXELS = 900000;

    // True on Windows when "--safe-graphics" is one of the program's own arguments.
    static bool safe_mode();
    static bool safe_mode(const std::vector<std::string>& args, bool windows);
    // The render factor for a logical view size.
    static double scale_for(const QSizeF& logical, bool windows = true, bool safe = false);
    // Renders `view` at the factor for its logical size and returns it; software OpenGL keeps 1.
    static double configure(ArenaView* view, const QSizeF& logical);
    static void marker(const std::string& stage, const std::string& detail = "");
    static bool on_windows();
};

} // namespace velkora
