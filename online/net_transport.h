#pragma once
// A match transport: reliable UDP (ENet) or WebSocket, on the coach's side (one peer, the
// room) or on the room's side (one peer per connected client). Everything runs on the
// game's one thread; packets and state changes are gathered in `poll` (ENet) or by Qt's
// event loop (WebSocket) and read back here.
#include <functional>
#include <string>
#include <string_view>

namespace velkora {

struct NetPacket {
    int sender = 0;
    std::string data;
};

class NetTransport {
public:
    // The destination of a coach's messages: the room.
    static constexpr int ROOM = 0;

    virtual ~NetTransport() = default;

    virtual const char* kind() const = 0; // "enet" or "websocket"
    virtual bool reliable_only() const = 0;

    // Delivers what arrived and state changes.
    virtual void poll() = 0;
    // Pushes out what send queued.
    virtual void flush() {}

    // The destination exists, and is open for sending.
    virtual bool has_peer(int target) const = 0;
    virtual bool can_send(int target) const = 0;
    // reliable: channel 0, reliable and ordered; else channel 1, unreliable but ordered.
    virtual bool send(int target, std::string_view packet, bool reliable) = 0;
    // The next received packet, oldest first.
    virtual bool receive(NetPacket& out) = 0;
    virtual void close() = 0;

    // Coach's side: the link to the room is up, or has gone (or never came up).
    virtual bool is_connected() const { return false; }
    virtual bool is_disconnected() const { return false; }

    // Room's side.
    virtual void disconnect_peer(int /*peer*/) {}
    std::function<void(int)> on_peer_connected;
    std::function<void(int)> on_peer_disconnected;
};

} // namespace velkora
