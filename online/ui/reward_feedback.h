#pragma once
// The reward popups over everything but the loading cover: `earned` (credits, a pulse of the
// amount and seven coins, closing itself after 2.6 s) and `message` (a text and "Compris"). One at
// a time: a new popup frees the one on screen (the main object's `reward_receipt`).
#include <QPointer>
#include <QString>
#include <cstdint>

class QLabel;
class QGraphicsOpacityEffect;

namespace velkora {

class Main;
class OverlayLayer;
class KitPanel;

class RewardFeedback {
public:
    static constexpr int LAYER = 130;
    static constexpr double LIFE_S = 2.6;
    static constexpr double HEIGHT = 300;

    // Null when `added` <= 0.
    static OverlayLayer* earned(Main& game, std::int64_t added, std::int64_t balance);
    static OverlayLayer* message(Main& game, const QString& text);
    // Shows the popup at time `t` and stops its clock there (a test capture).
    static void hold(OverlayLayer* popup, double t);
    // Coin i's place (x from the panel's centre, y from its top) and opacity at time t.
    static void coin(int i, double t, double& dx, double& y, double& opacity);
    // The amount line's scale at time t.
    static double pulse(double t);
};

} // namespace velkora
