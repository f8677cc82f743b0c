#pragma once
// The "gear" test mode: every gear model's picture with its id, and five figures wearing a spread of
// models, with close views on the first figure's face and marker gear.
namespace velkora {

class Main;

class GearTestPage {
public:
    // Registers the mode "qa:gear".
    static void install(Main& game);
    static void show(Main& game);
};

} // namespace velkora
