#pragma once
// Wires the screens of the online services into the main object: the welcome overlay, the daily
// screen and its openers, the reward popups and the live-ops blocker, and their test modes.
namespace velkora {

class Main;

class OnlineServicesUi {
public:
    static void install(Main& game);
};

} // namespace velkora
