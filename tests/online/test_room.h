#pragma once
// A small in-process room on 127.0.0.1 for connection tests: a server transport, the room's
// piece limits, and a Network object used only to frame and send.
#include <memory>
#include <string>
#include <vector>

#include "online/network.h"
#include "online/piece_assembler.h"

namespace velkora::test {

struct RoomMessage {
    int sender = 0;
    json message;
};

class TestRoom {
public:
    enum class Kind { Enet, WebSocket };

    explicit TestRoom(Kind kind);
    ~TestRoom();

    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    // The coach's join address for this room.
    std::string address() const;

    // Serves the transport and collects complete messages.
    void poll(double elapsed);
    void send(const json& message, bool reliable, int target);
    void kill(int peer);

    std::vector<int> peers;
    std::vector<int> left;
    std::vector<RoomMessage> received;
    // Messages of a type received so far.
    std::vector<json> of_type(const std::string& type) const;

private:
    Kind kind_;
    int port_ = 0;
    Network framer_;
    PieceAssembler assembler_;
};

// Pumps Qt's event loop and the room, then ticks the coach, until `done` or `max_ticks`.
template <typename Done>
bool pump(Network& coach, TestRoom& room, Done done, int max_ticks = 400, double dt = 0.01);

// Qt events for a moment.
void process_events(int ms = 2);

} // namespace velkora::test

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace velkora::test {

template <typename Done> bool pump(Network& coach, TestRoom& room, Done done, int max_ticks, double dt) {
    for (int i = 0; i < max_ticks; ++i) {
        process_events(2);
        room.poll(coach.elapsed);
        coach.tick(dt);
        if (done()) return true;
    }
    return false;
}

} // namespace velkora::test
