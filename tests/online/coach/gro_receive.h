#pragma once
// The test coach receives with UDP GRO on Linux: a run of datagrams that a room handed the kernel in
// one segmentation send reaches the coach's socket whole, and the coach cuts it back into the same
// datagrams itself. Without it, the loopback receive cuts every run in the sending room's own
// system call, and a load run would charge the coaches' receive work to the rooms. The coach
// program defines ENet's `enet_socket_receive` to do this; ENet sees the same datagrams in the
// same order.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velkora::coach {

// One received buffer of datagrams of `segment` bytes each (the last may be shorter), handed out
// one at a time.
struct GroRun {
    const char* bytes = nullptr;
    std::size_t size = 0, segment = 0, at = 0;

    // The next datagram; false when the run is used up.
    bool next(std::string_view& out) {
        if (at >= size) return false;
        const std::size_t n = segment == 0 || size - at < segment ? size - at : segment;
        out = std::string_view(bytes + at, n);
        at += n;
        return true;
    }
};

// Counters of the calling process, for tests.
struct GroCounters {
    std::uint64_t received = 0; // receive calls that got bytes
    std::uint64_t runs = 0;     // of which runs of several datagrams
    std::uint64_t datagrams = 0; // datagrams handed to ENet
};
GroCounters gro_counters();

} // namespace velkora::coach
