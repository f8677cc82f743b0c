// Packets far above the packet limit, sent for a while by clients that never say hello: the room
// drops them as they arrive, its resident memory stays within a bound, and the coaches' match
// goes on.
#include <chrono>
#include <fstream>
#include <thread>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/data.h"
#include "online/network.h"
#include "room_process.h"

namespace velkora::test {
namespace {

// Resident memory of a process in kB, from its status file in /proc. It returns -1 when the file
// cannot be opened or holds no VmRSS line, as once the process is gone. stol skips the leading
// blanks and stops at the unit: "VmRSS:   5120 kB" gives 5120.
long resident_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A plain ENet host, without the game's packet cap, that sends what it is given.
struct Flooder {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool up = false;

    // Waits for the handshake in at most 200 rounds of 10 ms, about two seconds. A null peer ends
    // the wait at once and the result is false.
    bool connect(int port) {
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!host) return false;
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = static_cast<enet_uint16>(port);
        peer = enet_host_connect(host, &a, 2, 0);
        for (int i = 0; i < 200 && peer && !up; ++i)
            service(10);
        return up;
    }
    void service(int ms) {
        ENetEvent ev;
        // Only the first call waits. ms is 0 from then on, so events already queued are drained
        // without further delay.
        while (host && enet_host_service(host, &ev, static_cast<enet_uint32>(ms)) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) up = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) up = false;
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            ms = 0;
        }
    }
    void send(const std::string& data, bool reliable) {
        if (!up) return;
        // The channel follows the flag: reliable packets on 0, the others on 1, the two channels
        // asked for in connect.
        ENetPacket* p = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet takes ownership of the packet only when the send succeeds, so a refused one is
        // freed here.
        if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
    }
    ~Flooder() {
        if (host) enet_host_destroy(host);
    }
};

TEST(RoomMemory, OversizedPacketsLeaveTheRoomsMemoryBounded) {
    const auto dir = fresh_dir("room-memory");
    const auto user = fresh_dir("room-memory-user");
    const int port = free_port(false);
    const RoomFile file = make_room(dir, port, false);
    Child room;
    start_room(room, file, dir);
    ASSERT_TRUE(wait_for_output(room, "ready", 20)) << room.output();
    Child other;
    start_coach(other, file, 1, dir, "none", false, user);

    Network coach;
    ASSERT_EQ(coach.join(coach_data(), "127.0.0.1", file.tickets[0], port), 0);
    ASSERT_TRUE(connect_coach(coach)) << coach.failure;
    // Taken once the coach is connected, so the growth measured below leaves out the room's start.
    const long before = resident_kb(room.pid);
    ASSERT_GT(before, 0);

    // Four clients send packets of 60 KB, reliable and not, for six seconds.
    std::vector<std::unique_ptr<Flooder>> flood;
    for (int i = 0; i < 4; ++i) {
        flood.push_back(std::make_unique<Flooder>());
        ASSERT_TRUE(flood.back()->connect(port)) << i;
    }
    const std::string big(60000, 'x');
    long peak = before;
    std::size_t sent = 0;
    const std::int64_t frames_before = coach.received_seq;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    // Each pass offers 4 × 2 packets of 60000 bytes, 480000 bytes in all. The coach is ticked in
    // the same loop, as nothing else services its connection during the flood.
    while (std::chrono::steady_clock::now() < end) {
        for (auto& f : flood) {
            for (int k = 0; k < 2; ++k, ++sent)
                f->send(big, k == 0);
            f->service(0);
        }
        coach.tick(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failed reading of -1 cannot lower the peak.
        peak = std::max(peak, resident_kb(room.pid));
    }
    flood.clear();
    pump_coach(coach, 0.5);
    const long after = resident_kb(room.pid);
    peak = std::max(peak, after);
    std::printf("ROOM_RSS before_kb=%ld peak_kb=%ld after_kb=%ld oversized_sent=%zu\n", before, peak, after,
                sent);
    // The bound is 16384 kB. A room that kept what it received would pass it after about 35 full
    // passes of the loop.
    EXPECT_LT(peak - before, 16 * 1024) << "the room kept oversized packets";
    // The legitimate coaches' match went on throughout.
    EXPECT_TRUE(coach.active) << coach.failure;
    // The flood and the pump last about 6.5 seconds, so this asks for roughly 31 frames a second.
    EXPECT_GT(coach.received_seq, frames_before + 200);

    coach.close();
    ASSERT_TRUE(room.wait(10)) << room.output();
    EXPECT_EQ(room.code, 0);
    other.stop();
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(user);
}

} // namespace
} // namespace velkora::test
