#pragma once
// A plain home page shown until the real home screen lands: the club, the selected field and
// the match settings, with "JOUER" and "QUITTER".
class QWidget;

namespace velkora {

class Main;

class HomeStandIn {
public:
    static QWidget* build(Main& game, QWidget* scene_ui);
};

} // namespace velkora
