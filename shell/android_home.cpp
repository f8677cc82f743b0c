/*
 * Asks the Android side for a home screen shortcut and turns its answer into a French status line.
 * The one-argument request() supplies the current bridge and the record file to the longer one,
 * which does the work. Only a "requested" answer is written to the record, and only a first-launch
 * call reads it, so an explicit call can ask again.
 */
#include "shell/android_home.h"

#include <QSettings>
#include <QString>

#include "engine/storage.h"
#include "platform/android/android_bridge.h"

namespace velkora {

namespace {
const char* const ELSEWHERE = "Ajoute le jeu à l’accueil depuis la liste des applications.";
} // namespace

std::filesystem::path AndroidHome::record_path() {
    return Storage::folder() / "home-shortcut.cfg";
}

bool AndroidHome::offered(const std::filesystem::path& record) {
    // No record yet counts as not offered.
    if (!std::filesystem::exists(record)) return false;
    QSettings cfg(QString::fromStdString(record.string()), QSettings::IniFormat);
    return cfg.value(QStringLiteral("home/offered"), false).toBool();
}

std::string AndroidHome::request(bool first_launch) {
    return request(first_launch, AndroidBridge::current(), record_path());
}

std::string AndroidHome::request(bool first_launch, AndroidBridge* bridge,
                                 const std::filesystem::path& record) {
    // 1. Only with the Android runtime bridge.
    if (!bridge) return "";
    // 2.
    if (first_launch && offered(record)) return "";
    // 3.
    if (!bridge->reach(CLASS_NAME)) return ELSEWHERE;
    // 4.
    const std::string answer = bridge->call_with_activity(CLASS_NAME, "request");
    if (answer == "pinned") return "Le raccourci du jeu est déjà sur l’écran d’accueil.";
    if (answer == "requested") {
        QSettings cfg(QString::fromStdString(record.string()), QSettings::IniFormat);
        cfg.setValue(QStringLiteral("home/offered"), true);
        cfg.sync();
        return "Confirme « Ajouter » dans la fenêtre Android pour placer le jeu sur l’accueil.";
    }
    // Any other answer, an empty one included, ends here and leaves the record untouched.
    return ELSEWHERE;
}

} // namespace velkora
