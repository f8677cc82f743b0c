#pragma once
// Everything the program installs on its main object before start: the home page, the match
// screen, the match modals, the career screens, the shop and their test modes.
namespace velkora {

class Main;

class ScreenInstall {
public:
    static void install(Main& game);
};

} // namespace velkora
