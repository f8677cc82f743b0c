#pragma once
// The input blocker of a live-ops transaction: an exclusive layer at level 120 that the back key
// leaves in place, a shade, the turning SyncBadge and "Synchronisation des cadeaux…".
#include <QPointer>

namespace velkora {

class Main;
class OverlayLayer;

class LiveopsBlocker {
public:
    static constexpr int LAYER = 120;
    // Raises the blocker (once) or removes it.
    static void set(Main& game, bool on);
    static OverlayLayer* current(Main& game);
};

} // namespace velkora
