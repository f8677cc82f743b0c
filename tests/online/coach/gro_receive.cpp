#include "gro_receive.h"

#include <enet/enet.h>

#if defined(VELKORA_COACH_GRO)
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace velkora::coach {

namespace {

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

#ifdef UDP_GRO
constexpr int GRO_OPTION = UDP_GRO;
#else
constexpr int GRO_OPTION = 104;
#endif

// What a socket has received and not yet handed to ENet. The coach services all its hosts from
// one thread.
struct Slot {
    bool asked = false; // UDP_GRO was asked for (the kernel may refuse: then runs arrive cut)
    GroRun run;
    ENetAddress from{};
    std::array<char, 65536> bytes{};
};

std::vector<std::unique_ptr<Slot>>& slots() {
    static std::vector<std::unique_ptr<Slot>> all;
    return all;
}

GroCounters counters;

Slot& slot_of(int socket) {
    auto& all = slots();
    const auto i = static_cast<std::size_t>(socket);
    if (all.size() <= i) all.resize(i + 1);
    if (!all[i]) all[i] = std::make_unique<Slot>();
    return *all[i];
}

// One datagram into ENet's buffers: its size, or -1 when it does not fit (as a cut datagram).
int hand_over(std::string_view datagram, const Slot& s, ENetAddress* address, ENetBuffer* buffers,
              std::size_t count) {
    std::size_t room = 0;
    for (std::size_t i = 0; i < count; ++i)
        room += buffers[i].dataLength;
    if (datagram.size() > room) return -1;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && at < datagram.size(); ++i) {
        const std::size_t n = std::min(buffers[i].dataLength, datagram.size() - at);
        std::memcpy(buffers[i].data, datagram.data() + at, n);
        at += n;
    }
    if (address) *address = s.from;
    ++counters.datagrams;
    return static_cast<int>(datagram.size());
}

} // namespace

GroCounters gro_counters() {
    return counters;
}

} // namespace velkora::coach

using velkora::coach::Slot;

// As ENet's own: the bytes of one datagram, 0 when none is waiting, -1 on a failure or a datagram
// larger than the buffers.
extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t count) {
    if (socket < 0) return -1;
    Slot& s = velkora::coach::slot_of(socket);
    std::string_view datagram;
    if (s.run.next(datagram)) return velkora::coach::hand_over(datagram, s, address, buffers, count);
    if (!s.asked) {
        s.asked = true;
        const int on = 1;
        setsockopt(socket, SOL_UDP, velkora::coach::GRO_OPTION, &on, sizeof on);
    }
    sockaddr_in from{};
    iovec part{s.bytes.data(), s.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr m{};
    m.msg_name = &from;
    m.msg_namelen = sizeof from;
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(socket, &m, MSG_NOSIGNAL);
    if (got < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    if ((m.msg_flags & MSG_TRUNC) != 0) return -1;
    std::size_t segment = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_UDP && c->cmsg_type == velkora::coach::GRO_OPTION) {
            int size = 0;
            std::memcpy(&size, CMSG_DATA(c), sizeof size);
            if (size > 0) segment = static_cast<std::size_t>(size);
        }
    ++velkora::coach::counters.received;
    if (segment > 0 && static_cast<std::size_t>(got) > segment) ++velkora::coach::counters.runs;
    s.run = velkora::coach::GroRun{s.bytes.data(), static_cast<std::size_t>(got), segment, 0};
    s.from.host = from.sin_addr.s_addr; // ENet keeps the host in network order and the port in host order
    s.from.port = ntohs(from.sin_port);
    if (!s.run.next(datagram)) return 0; // an empty datagram: nothing for ENet
    return velkora::coach::hand_over(datagram, s, address, buffers, count);
}

// A closed socket's number can come back for a new host: what the old one kept is dropped.
extern "C" void enet_socket_destroy(ENetSocket socket) {
    if (socket < 0) return;
    auto& all = velkora::coach::slots();
    if (static_cast<std::size_t>(socket) < all.size()) all[static_cast<std::size_t>(socket)].reset();
    close(socket);
}

#else

namespace velkora::coach {
GroCounters gro_counters() {
    return {};
}
} // namespace velkora::coach

#endif
