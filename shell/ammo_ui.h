#pragma once
// The counted-paint switch of the match set-up screens: "GESTION DES BILLES", on when the next
// matches use counted paint; toggling it saves the preferences at once.
#include <QRectF>

class QCheckBox;
class QWidget;

namespace velkora {

class Main;

class AmmoUi {
public:
    static QCheckBox* option(Main& game, QWidget* parent, const QRectF& rect);
};

} // namespace velkora
