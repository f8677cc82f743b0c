#pragma once
// The "taps=" test mode: presses buttons by caption as real input, one after the other, then
// captures. Steps are separated by "|": "CAPTION" waits for the button and presses it;
// "AGAIN*CAPTION" presses AGAIN every 2 s until CAPTION shows, then CAPTION; "~S" lets S seconds
// of frames run; "?PHASE" waits until the match shows PHASE; "@FILE" saves a picture of the
// window and prints the phase and the score (own side first) it shows.
#include <string>
#include <vector>

namespace velkora {

class Main;

class TapScript {
public:
    static constexpr double STEP_LIMIT_S = 40.0;
    static void install(Main& game);
    static std::vector<std::string> steps(const std::string& mode);
    static void run(Main& game);
};

} // namespace velkora
