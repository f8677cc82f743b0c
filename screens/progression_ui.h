#pragma once
// The career's entry point for the home screen and the shell: the league screen.
namespace velkora {

class Main;

class ProgressionUi {
public:
    static void show(Main& game);
};

} // namespace velkora
