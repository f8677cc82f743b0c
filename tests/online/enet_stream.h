#pragma once
// A room's ENet host streaming frames of several pieces to one coach over loopback, turning as the
// room does (what was queued goes at the flush), for the tests of how datagrams are sent and received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "online/enet_client.h"
#include "online/enet_server.h"

namespace velkora::loopback {

// A UDP socket on a free loopback port (`flags` go with its type, e.g. SOCK_NONBLOCK).
inline int bound_udp(std::uint16_t& port, int flags = 0) {
    const int fd = socket(AF_INET, SOCK_DGRAM | flags, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

// A piece of its own: its number in the first byte, `size` bytes in all.
inline std::string stream_piece(std::size_t k, std::size_t size) {
    std::string s(size, static_cast<char>('a' + k % 26));
    s[0] = static_cast<char>(k & 0xFF);
    return s;
}

struct EnetStream {
    EnetServer room;
    EnetClient coach;
    int id = -1;
    std::vector<std::string> got; // what the coach received, in order

    void turn() {
        room.flush();
        room.poll();
        coach.poll();
        NetPacket p;
        while (coach.receive(p))
            got.push_back(p.data);
        coach.flush();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }

    // Listens, connects the coach; false when it does not connect.
    bool connect() {
        room.on_peer_connected = [this](int peer) { id = peer; };
        if (!room.listen("127.0.0.1", 0, 2) || !coach.open("127.0.0.1", room.port())) return false;
        for (int i = 0; i < 2000 && (id < 0 || !coach.is_connected()); ++i)
            turn();
        return coach.is_connected();
    }

    // 30 frames of five pieces, the last shorter, every third frame reliable; then turns until
    // they are in. Returns whether every piece arrived, each channel's in its order.
    bool stream_frames() {
        std::vector<std::string> sent[2];
        std::size_t count = 0;
        for (int frame = 0; frame < 30; ++frame) {
            const bool reliable = frame % 3 == 0;
            for (int i = 0; i < 5; ++i, ++count) {
                sent[reliable].push_back(stream_piece(count, i < 4 ? 910 : 200 + frame));
                if (!room.send(id, sent[reliable].back(), reliable)) return false;
            }
            turn();
        }
        for (int i = 0; i < 50 && got.size() < count; ++i)
            turn();
        // A piece's frame is its number over five.
        std::vector<std::string> by_channel[2];
        for (const std::string& g : got)
            by_channel[(static_cast<unsigned char>(g[0]) / 5) % 3 == 0].push_back(g);
        return by_channel[0] == sent[0] && by_channel[1] == sent[1];
    }
};

} // namespace velkora::loopback
