#pragma once
// Registers the club's screens as the main object's openers, with their test modes.
namespace velkora {

class Main;

class ClubExtras {
public:
    static void install(Main& game);
};

} // namespace velkora
