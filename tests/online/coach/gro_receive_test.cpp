// The test coach's receive: runs of datagrams that a room sent in one segmentation send reach ENet as
// the same datagrams, in the same order, as a receive of each one would give.
#if defined(VELKORA_COACH_GRO)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "gro_receive.h"
#include "online/enet_send.h"
#include "online/enet_server.h"
#include "enet_stream.h"

using namespace velkora;
using namespace velkora::coach;

namespace {

struct Socket {
    int fd = -1;
    std::uint16_t port = 0;
    Socket() { fd = loopback::bound_udp(port, SOCK_NONBLOCK); }
    ~Socket() {
        if (fd >= 0) enet_socket_destroy(fd);
    }
};

// Sends `sizes` from `out` to `port` as a room's flush does: runs of one size in one message.
void send_batch(const Socket& out, std::uint16_t port, const std::vector<std::size_t>& sizes, std::size_t from) {
    EnetSendBatch batch;
    batch.begin(out.fd);
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const std::string bytes = loopback::stream_piece(from + k, sizes[k]);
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
            expected.push_back(loopback::stream_piece(k, c.sizes[k]));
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
    EXPECT_EQ(receive_all(in, 600), (std::vector<std::string>{"!", "!", loopback::stream_piece(2, 300)}));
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
    loopback::EnetStream s;
    ASSERT_TRUE(s.connect());
    const GroCounters before = gro_counters();
    EXPECT_TRUE(s.stream_frames());
    EXPECT_GE(gro_counters().runs - before.runs, 30u);
}

#endif
