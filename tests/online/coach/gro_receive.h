#pragma once
// The test coach receives with UDP GRO on Linux: a run of datagrams that a room handed the kernel in
// one segmentation send reaches the coach's socket whole, and the coach cuts it back into the same
// datagrams itself. Without it, the loopback receive cuts every run in the sending room's own
// system call, and a load run would charge the coaches' receive work to the rooms. The coach
// program defines ENet's `enet_socket_receive` to do this; ENet sees the same datagrams in the
// same order.
#include <cstddef>
#include <cstdint>

namespace velkora::coach {

// Counters of the calling process, for tests.
struct GroCounters {
    std::uint64_t received = 0; // receive calls that got bytes
    std::uint64_t runs = 0;     // of which runs of several datagrams
    std::uint64_t datagrams = 0; // datagrams handed to ENet
};
GroCounters gro_counters();

} // namespace velkora::coach
