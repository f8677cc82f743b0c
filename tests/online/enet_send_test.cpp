// A batch of ENet's datagrams reaches its receivers exactly as sent one by one: the same datagrams,
// in the same order, to the same addresses, whatever the runs of sizes it was cut into. The
// batches exist on desktop Linux only (see online/CMakeLists.txt).
#if defined(__linux__) && !defined(__ANDROID__)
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

#include "online/enet_client.h"
#include "online/enet_send.h"
#include "online/enet_server.h"
#include "enet_stream.h"

using namespace velkora;

namespace {

struct Socket {
    int fd = -1;
    std::uint16_t port = 0;
    Socket() {
        fd = loopback::bound_udp(port);
        int big = 1 << 22;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    }
    ~Socket() { close(fd); }
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        char buf[65536];
        for (ssize_t n; (n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) >= 0;)
            out.emplace_back(buf, static_cast<std::size_t>(n));
        return out;
    }
};

// Datagram k of a case: its size, its receiver (0 or 1) and bytes of its own.
struct Sent {
    std::size_t size;
    int to;
};

std::string body(std::size_t k, std::size_t size) {
    std::string s(size, static_cast<char>('a' + k % 26));
    s[0] = static_cast<char>(k & 0xFF);
    s[size - 1] = static_cast<char>(k >> 8);
    return s;
}

} // namespace

TEST(EnetSend, BatchDeliversTheSameDatagramsInOrder) {
    // ENet takes its peers in turn, one datagram each.
    std::vector<Sent> pieces_two_peers;
    for (int i = 0; i < 5; ++i)
        for (int to = 0; to < 2; ++to)
            pieces_two_peers.push_back({i < 4 ? 920u : 310u, to});
    std::vector<Sent> many_equal(70, Sent{600, 0});
    std::vector<Sent> overflowing(45, Sent{1000, 1});
    const struct {
        const char* name;
        std::vector<Sent> sent;
        std::uint64_t runs, calls; // 0: not checked
    } cases[] = {
        {"a frame's pieces to each of two peers", pieces_two_peers, 2, 1},
        {"a larger one starts a new run", {{500, 0}, {500, 0}, {900, 0}}, 2, 1},
        {"a shorter one ends its run", {{920, 0}, {300, 0}, {920, 0}, {920, 0}}, 2, 1},
        {"a receiver's runs across the other's", {{900, 0}, {900, 1}, {900, 0}, {400, 1}, {950, 0}}, 3, 1},
        {"a single datagram", {{40, 1}}, 1, 1},
        {"more datagrams than the batch keeps", many_equal, 2, 2},
        {"more bytes than the batch keeps", overflowing, 0, 0},
    };
    for (const auto& c : cases) {
        Socket out, a, b;
        const Socket* to[] = {&a, &b};
        EnetSendBatch batch;
        batch.begin(out.fd);
        for (std::size_t k = 0; k < c.sent.size(); ++k) {
            const std::string bytes = body(k, c.sent[k].size);
            // ENet hands a datagram over in parts.
            ENetBuffer parts[2] = {{const_cast<char*>(bytes.data()), 7},
                                   {const_cast<char*>(bytes.data()) + 7, bytes.size() - 7}};
            ENetAddress address{htonl(INADDR_LOOPBACK), to[c.sent[k].to]->port};
            ASSERT_EQ(enet_socket_send(out.fd, &address, parts, 2), static_cast<int>(bytes.size())) << c.name;
        }
        batch.end();
        std::vector<std::string> expected[2];
        for (std::size_t k = 0; k < c.sent.size(); ++k)
            expected[c.sent[k].to].push_back(body(k, c.sent[k].size));
        EXPECT_EQ(a.received(), expected[0]) << c.name;
        EXPECT_EQ(b.received(), expected[1]) << c.name;
        EXPECT_EQ(batch.datagrams, c.sent.size()) << c.name;
        EXPECT_TRUE(batch.segmenting) << c.name;
        if (c.runs) {
            EXPECT_EQ(batch.runs, c.runs) << c.name;
            EXPECT_EQ(batch.calls, c.calls) << c.name;
        }
    }
}

// Outside a batch, and on another socket than the batch's, a datagram goes at once.
TEST(EnetSend, SendsAtOnceOutsideItsBatch) {
    Socket out, other, a;
    const std::string bytes = body(3, 200);
    ENetBuffer part{const_cast<char*>(bytes.data()), bytes.size()};
    ENetAddress address{htonl(INADDR_LOOPBACK), a.port};
    EXPECT_EQ(enet_socket_send(out.fd, &address, &part, 1), 200);
    EnetSendBatch batch;
    batch.begin(other.fd);
    EXPECT_EQ(enet_socket_send(out.fd, &address, &part, 1), 200);
    EXPECT_EQ(a.received(), (std::vector<std::string>{bytes, bytes}));
    batch.end();
    EXPECT_EQ(batch.calls, 0u);
}

// A room's host streaming frames of several pieces to a coach: every piece arrives whole and in
// the order of its channel, in fewer messages than datagrams.
TEST(EnetSend, RoomFlushesReachTheCoachWhole) {
    loopback::EnetStream s;
    ASSERT_TRUE(s.connect());
    const std::uint64_t runs = s.room.sent().runs, datagrams = s.room.sent().datagrams;
    EXPECT_TRUE(s.stream_frames());
    // ENet puts the short last piece beside the one before: four datagrams a frame, of which the
    // three of one size go in one message.
    EXPECT_GE(s.room.sent().datagrams - datagrams, 30u * 4);
    EXPECT_LE(s.room.sent().runs - runs, 30u * 2 + 5);
}

#endif
