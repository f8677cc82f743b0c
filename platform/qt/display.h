#pragma once
// Facts about the display the program runs on.
namespace velkora {

class Display {
public:
    // True without a real display (Qt's "offscreen" or "minimal" platforms): nothing is drawn.
    static bool headless();
};

} // namespace velkora
