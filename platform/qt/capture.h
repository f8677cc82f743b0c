#pragma once
// Screenshots of a window as PNG files.
#include <QImage>
#include <QString>

class QWidget;

namespace velkora {

class Capture {
public:
    // The window's picture as it is drawn now (child widgets, 3D views included).
    static QImage grab(QWidget* window);
    // 0 when the PNG was written; otherwise a non-zero error number (errno when known).
    static int save_png(const QImage& image, const QString& path);
};

} // namespace velkora
