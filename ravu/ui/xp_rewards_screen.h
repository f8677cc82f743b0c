#pragma once
// "TES RÉCOMPENSES XP": the cosmetics that XP unlocks, each opening the shop on its item.
#include <QString>

namespace velkora {

class Main;

class XpRewardsScreen {
public:
    static void show(Main& game);
    // The status line of a card: owned, or the XP it needs.
    static QString status(bool owned, long long xp_required);
};

} // namespace velkora
