/*
 * Decides by the name of Qt's platform plugin; an empty name counts as headless.
 */
#include "platform/qt/display.h"

#include <QGuiApplication>

namespace velkora {

bool Display::headless() {
    const QString name = QGuiApplication::platformName();
    return name.isEmpty() || name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

} // namespace velkora
