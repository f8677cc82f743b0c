#pragma once
// The game's two system fonts: a regular face ("Segoe UI", then "Arial") and a bold face
// ("Bahnschrift", then "Arial", weight 700), each falling back to what the system has.
#include <QFont>
#include <QStringList>

namespace velkora {

class Fonts {
public:
    static QStringList regular_families();
    static QStringList bold_families();
    static QFont regular(double pixel_size = 20);
    static QFont bold(double pixel_size = 20);
};

} // namespace velkora
