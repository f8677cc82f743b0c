// The test coach's receive: runs of datagrams that a room sent in one segmentation send reach ENet as
// the same datagrams, in the same order, as a receive of each one would give.
#if defined(VELKORA_COACH_GRO)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "gro_receive.h"
#include "online/enet_client.h"
#include "online/enet_send.h"
#include "online/enet_server.h"

using namespace velkora;
using namespace velkora::coach;

namespace {

struct Socket {
    int fd = -1;
    std::uint16_t port = 0;
    Socket() {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~Socket() {
        if (fd >= 0) enet_socket_destroy(fd);
    }
};

std::string body(std::size_t k, std::size_t size) {
    std::string s(size, static_cast<char>('a' + k % 26));
    s[0] = static_cast<char>(k & 0xFF);
    return s;
}

// Sends `sizes` from `out` to `port` as a room's flush does: runs of one size in one message.
void send_batch(const Socket& out, std::uint16_t port, const std::vector<std::size_t>& sizes, std::size_t from) {
    EnetSendBatch batch;
    batch.begin(out.fd);
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::string bytes = body(from + k, sizes[k]);
        ENetBuffer part{const_cast<char*>(bytes.data()), bytes.size()};
        ENetAddress address{htonl(INADDR_LOOPBACK), port};
        enet_socket_send(out.fd, &address, &part, 1);
    }
    batch.end();
}

// What ENet would read from `in`, one datagram a call, until nothing waits; a failed call is "!".
std::vector<std::string> receive_all(const Socket& in, std::size_t room = 4096) {
    std::vector<std::string> got;
    std::vector<char> buffer(room);
    for (;;) {
        ENetBuffer part{buffer.data(), buffer.size()};
        ENetAddress from{};
        const int n = enet_socket_receive(in.fd, &from, &part, 1);
        if (n == 0) break;
        if (n < 0) {
            got.emplace_back("!");
            continue;
        }
        EXPECT_EQ(from.host, htonl(INADDR_LOOPBACK));
        got.emplace_back(buffer.data(), static_cast<std::size_t>(n));
    }
    return got;
}

} // namespace

TEST(CoachReceive, CutsRunsBackIntoTheirDatagrams) {
    const struct {
        const char* name;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"a frame's pieces, the last shorter", {920, 920, 920, 920, 310}},
        {"runs of two sizes", {500, 500, 900, 900, 900}},
        {"a single datagram", {40}},
        {"a run of equal datagrams", std::vector<std::size_t>(20, 600)},
    };
    for (const auto& c : cases) {
        Socket out, in;
        // The first call asks for whole runs; what came before is read as it is.
        EXPECT_TRUE(receive_all(in).empty()) << c.name;
        const GroCounters before = gro_counters();
        send_batch(out, in.port, c.sizes, 0);
        std::vector<std::string> expected;
        for (std::size_t k = 0; k < c.sizes.size(); ++k)
            expected.push_back(body(k, c.sizes[k]));
        EXPECT_EQ(receive_all(in), expected) << c.name;
        const GroCounters after = gro_counters();
        EXPECT_EQ(after.datagrams - before.datagrams, c.sizes.size()) << c.name;
        // Loopback keeps a run whole up to the coach's socket.
        if (c.sizes.size() > 1) {
            EXPECT_GT(after.runs, before.runs) << c.name;
        }
    }
}

// A datagram larger than ENet's buffer fails as a cut datagram would, and the rest still arrive.
TEST(CoachReceive, ADatagramTooLargeForTheBufferFailsAlone) {
    Socket out, in;
    receive_all(in);
    send_batch(out, in.port, {900, 900, 300}, 0);
    EXPECT_EQ(receive_all(in, 600), (std::vector<std::string>{"!", "!", body(2, 300)}));
}

// A closed socket's number that comes back for a new socket gets nothing of the old one's run.
TEST(CoachReceive, AClosedSocketsRunIsDropped) {
    Socket out;
    auto first = std::make_unique<Socket>();
    receive_all(*first);
    send_batch(out, first->port, {700, 700, 700}, 0);
    std::vector<char> buffer(4096);
    ENetBuffer part{buffer.data(), buffer.size()};
    ASSERT_EQ(enet_socket_receive(first->fd, nullptr, &part, 1), 700);
    const int fd = first->fd;
    first.reset();
    Socket second;
    ASSERT_EQ(second.fd, fd);
    EXPECT_TRUE(receive_all(second).empty());
}

// A room's host streaming frames of several pieces to a coach: every piece arrives whole and in
// the order of its channel, and runs reach the coach whole.
TEST(CoachReceive, RoomFramesReachTheCoachWhole) {
    EnetServer room;
    EnetClient coach;
    int id = -1;
    room.on_peer_connected = [&](int peer) { id = peer; };
    ASSERT_TRUE(room.listen("127.0.0.1", 0, 2));
    ASSERT_TRUE(coach.open("127.0.0.1", room.port()));
    std::vector<std::string> got;
    auto turn = [&] {
        room.flush();
        room.poll();
        coach.poll();
        NetPacket p;
        while (coach.receive(p))
            got.push_back(p.data);
        coach.flush();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    };
    for (int i = 0; i < 2000 && (id < 0 || !coach.is_connected()); ++i)
        turn();
    ASSERT_TRUE(coach.is_connected());
    const GroCounters before = gro_counters();
    std::vector<std::string> sent[2];
    std::size_t count = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const bool reliable = frame % 3 == 0;
        for (int i = 0; i < 5; ++i, ++count) {
            sent[reliable].push_back(body(count, i < 4 ? 910 : 200 + frame));
            ASSERT_TRUE(room.send(id, sent[reliable].back(), reliable));
        }
        turn();
    }
    for (int i = 0; i < 50 && got.size() < count; ++i)
        turn();
    std::vector<std::string> by_channel[2];
    for (const std::string& g : got)
        by_channel[(static_cast<unsigned char>(g[0]) / 5) % 3 == 0].push_back(g);
    EXPECT_EQ(by_channel[0], sent[0]);
    EXPECT_EQ(by_channel[1], sent[1]);
    EXPECT_GE(gro_counters().runs - before.runs, 30u);
}

#endif
