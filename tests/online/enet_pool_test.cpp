// ENet's memory comes from reused blocks: a room streaming pieces to a coach over a real loopback
// link all but stops reaching the system allocator once warmed up, and every piece still arrives
// whole.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "online/enet_client.h"
#include "online/enet_pool.h"
#include "online/enet_server.h"

using namespace velkora;

namespace {

struct Link {
    EnetServer room;
    EnetClient coach;
    int id = -1;
    std::size_t received = 0, intact = 0;

    bool open() {
        room.on_peer_connected = [this](int peer) { id = peer; };
        if (!room.listen("127.0.0.1", 0, 2) || !coach.open("127.0.0.1", room.port())) return false;
        for (int i = 0; i < 2000 && (id < 0 || !coach.is_connected()); ++i)
            turn();
        return id >= 0 && coach.is_connected();
    }
    void turn() {
        room.poll();
        room.flush();
        coach.poll();
        NetPacket p;
        while (coach.receive(p)) {
            ++received;
            if (p.data.size() > 2 && p.data.find_first_not_of(p.data[0], 1) == std::string::npos) ++intact;
        }
        coach.flush();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // One frame: pieces of 900 bytes, one in four reliable, then a turn of both sides.
    void frame(int n, std::string& piece) {
        for (int i = 0; i < 12; ++i) {
            piece.assign(900, static_cast<char>('a' + (n + i) % 26));
            ASSERT_TRUE(room.send(id, piece, i % 4 == 0));
        }
        turn();
    }
};

} // namespace

// The sanitizer build hands every block back to the system (see enet_pool.cpp).
#if !defined(__SANITIZE_ADDRESS__)
TEST(EnetPool, StreamingAllocatesNothingOnceWarm) {
    Link link;
    ASSERT_TRUE(link.open());
    std::string piece;
    for (int n = 0; n < 200; ++n)
        link.frame(n, piece);
    const std::size_t before = EnetPool::system_allocations();
    EXPECT_GT(before, 0u); // ENet's memory comes through the pool
    const std::size_t arrived = link.received;
    for (int n = 0; n < 200; ++n)
        link.frame(n, piece);
    for (int i = 0; i < 20; ++i)
        link.turn();
    // A few more blocks when more happen to be in flight at once on a loaded machine; without
    // reuse it is about six per piece.
    EXPECT_LE(EnetPool::system_allocations() - before, 32u);
    EXPECT_GT(link.received - arrived, 1000u);
    EXPECT_EQ(link.intact, link.received);
}
#endif
