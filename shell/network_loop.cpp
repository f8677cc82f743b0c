/*
 * Forwards each frame to Main::update_network, doing nothing once the QPointer has cleared or
 * while no connection exists.
 */
#include "shell/network_loop.h"

#include "shell/main.h"

namespace velkora {

NetworkLoop::NetworkLoop(Main* g) : QObject(g), game(g) {}

void NetworkLoop::frame(double dt) {
    if (game && game->net) game->update_network(dt);
}

} // namespace velkora
