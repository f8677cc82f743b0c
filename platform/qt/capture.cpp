/*
 * Grabs a widget into an image and writes images as PNG, reporting failures as errno values.
 */
#include "platform/qt/capture.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QWidget>
#include <cerrno>
#include <cstdio>

namespace velkora {

QImage Capture::grab(QWidget* window) {
    if (!window) return {};
    return window->grab().toImage();
}

int Capture::save_png(const QImage& image, const QString& path) {
    if (image.isNull()) return EINVAL;
    if (path.isEmpty()) return ENOENT;
    const QFileInfo info(path);
    // Checked before writing so that a missing folder gives ENOENT; the writer would report it as
    // a device error, which becomes EACCES below.
    if (!info.absoluteDir().exists()) return ENOENT;
    QImageWriter writer(path, "png");
    if (writer.write(image)) return 0;
    switch (writer.error()) {
    case QImageWriter::DeviceError:
        return EACCES;
    case QImageWriter::UnsupportedFormatError:
        return ENOSYS;
    default:
        return EIO;
    }
}

} // namespace velkora
