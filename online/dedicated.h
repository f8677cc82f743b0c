#pragma once
// The room server's own main loop (`velkora --room=FILE`): Qt Core only, no display, no GL, no
// audio. Reads the room file, serves the room, ticks it until it ends, and gives the exit code.
#include <string>

namespace velkora {

class Dedicated {
public:
    // The main loop wakes this often to tick the room (milliseconds): one turn a frame, so that
    // each wake-up steps, reads and sends once.
    static constexpr int TURN_MS = 50;
    static constexpr double MAX_DT = 0.1;

    // Exit code: 2 (no or bad room file), 3 (the room cannot start), 0 (the room ended).
    static int run(int argc, char** argv, const std::string& room_path);
};

} // namespace velkora
