#pragma once
// ENet's datagram sending (`enet_socket_send`, the one call through which ENet sends) is ours on
// desktop Linux, so that a host's flush can hand the kernel each peer's run of datagrams of one size in
// a single UDP segmentation send. The kernel cuts it back into the same datagrams,
// so the peer receives exactly what ENet made. Outside a batch each datagram goes at once.
#include <array>
#include <cstddef>
#include <cstdint>

namespace velkora {

class EnetSendBatch {
public:
    static constexpr std::size_t BYTES = 32768;
    static constexpr std::size_t DATAGRAMS = 64;
    // The most datagrams one segmentation send carries (the kernel's oldest limit).
    static constexpr std::size_t MAX_SEGMENTS = 64;

    // Datagrams the calling thread sends on `socket` are kept until end(), which sends them.
    void begin(int socket);
    void end();

    // Counters for tests and benchmarks.
    std::uint64_t datagrams = 0; // datagrams handed to the kernel
    std::uint64_t runs = 0;      // messages they went in: one datagram, or a run the kernel cuts
    std::uint64_t calls = 0;     // send calls it took
    // False once the kernel refused a segmentation send: datagrams then go one by one.
    bool segmenting = true;

    // Keeps one datagram; false when it does not fit (the caller sends what is kept first).
    bool keep(std::uint32_t host, std::uint16_t port, const void* const* parts, const std::size_t* sizes,
              std::size_t count, std::size_t total);
    void send_kept();
    int socket() const { return socket_; }

private:
    struct Datagram {
        std::uint32_t host;
        std::uint16_t port;
        std::uint32_t at, size;
    };
    int socket_ = -1;
    std::size_t used_ = 0, count_ = 0;
    std::array<Datagram, DATAGRAMS> datagrams_{};
    std::array<char, BYTES> bytes_{};

};

} // namespace velkora
