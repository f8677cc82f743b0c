#include "online/enet_send.h"

#include <cerrno>
#include <cstring>

#include <enet/enet.h>

#if defined(VELKORA_ENET_SEND_BATCH)
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#endif

#if defined(VELKORA_ENET_SEND_BATCH)

namespace velkora {

namespace {

#ifndef UDP_SEGMENT
constexpr int UDP_SEGMENT = 103;
#endif

thread_local EnetSendBatch* active = nullptr;

sockaddr_in to_sockaddr(std::uint32_t host, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = host; // ENet keeps the host in network order and the port in host order
    a.sin_port = htons(port);
    return a;
}

// As ENet's own: the bytes sent, 0 when the socket would block, -1 on any other failure.
int send_now(int socket, const ENetAddress* address, const ENetBuffer* buffers, std::size_t count) {
    iovec parts[ENET_BUFFER_MAXIMUM];
    if (count > ENET_BUFFER_MAXIMUM) return -1;
    for (std::size_t i = 0; i < count; ++i) {
        parts[i].iov_base = buffers[i].data;
        parts[i].iov_len = buffers[i].dataLength;
    }
    msghdr m{};
    sockaddr_in to{};
    if (address) {
        to = to_sockaddr(address->host, address->port);
        m.msg_name = &to;
        m.msg_namelen = sizeof to;
    }
    m.msg_iov = parts;
    m.msg_iovlen = count;
    const ssize_t sent = sendmsg(socket, &m, MSG_NOSIGNAL);
    if (sent < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    return static_cast<int>(sent);
}

} // namespace

void EnetSendBatch::begin(int socket) {
    socket_ = socket;
    used_ = count_ = 0;
    active = this;
}

void EnetSendBatch::end() {
    if (active == this) active = nullptr;
    send_kept();
}

bool EnetSendBatch::keep(std::uint32_t host, std::uint16_t port, const void* const* parts,
                         const std::size_t* sizes, std::size_t count, std::size_t total) {
    if (count_ == DATAGRAMS || used_ + total > BYTES) return false;
    Datagram& d = datagrams_[count_++];
    d = Datagram{host, port, static_cast<std::uint32_t>(used_), static_cast<std::uint32_t>(total)};
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(bytes_.data() + used_, parts[i], sizes[i]);
        used_ += sizes[i];
    }
    return true;
}

// The kept datagrams, by address (ENet takes its peers in turn, one datagram each): each one's in
// the order they came, a run of one size (the last may be shorter) in one message, and every
// message in one call. Datagrams to different addresses are independent, so only the order to
// each address matters.
void EnetSendBatch::send_kept() {
    if (count_ == 0) return;
    std::array<bool, DATAGRAMS> done{};
    std::array<std::uint8_t, DATAGRAMS> order{}; // datagrams, run after run
    std::array<mmsghdr, DATAGRAMS> messages{};
    std::array<iovec, DATAGRAMS> parts{};
    std::array<sockaddr_in, DATAGRAMS> to{};
    struct Control {
        alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
    };
    std::array<Control, DATAGRAMS> control{};
    std::array<std::uint8_t, DATAGRAMS> first{}, length{}; // each message's datagrams in `order`
    std::size_t placed = 0, count = 0;
    auto message = [&](std::size_t at, std::size_t n) {
        const Datagram& d = datagrams_[order[at]];
        for (std::size_t k = 0; k < n; ++k) {
            const Datagram& one = datagrams_[order[at + k]];
            parts[at + k] = iovec{bytes_.data() + one.at, one.size};
        }
        to[count] = to_sockaddr(d.host, d.port);
        msghdr& m = messages[count].msg_hdr;
        m.msg_name = &to[count];
        m.msg_namelen = sizeof(sockaddr_in);
        m.msg_iov = &parts[at];
        m.msg_iovlen = n;
        if (n > 1) {
            m.msg_control = control[count].bytes;
            m.msg_controllen = sizeof control[count].bytes;
            cmsghdr* c = CMSG_FIRSTHDR(&m);
            c->cmsg_level = SOL_UDP;
            c->cmsg_type = UDP_SEGMENT;
            c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
            const auto size = static_cast<std::uint16_t>(d.size);
            std::memcpy(CMSG_DATA(c), &size, sizeof size);
        }
        first[count] = static_cast<std::uint8_t>(at);
        length[count] = static_cast<std::uint8_t>(n);
        ++count;
    };
    for (std::size_t i = 0; i < count_; ++i) {
        if (done[i]) continue;
        const std::size_t from = placed;
        for (std::size_t j = i; j < count_; ++j)
            if (!done[j] && datagrams_[j].host == datagrams_[i].host && datagrams_[j].port == datagrams_[i].port) {
                done[j] = true;
                order[placed++] = static_cast<std::uint8_t>(j);
            }
        for (std::size_t k = from; k < placed;) {
            const std::uint32_t size = datagrams_[order[k]].size;
            std::size_t run = 1;
            bool closed = false;
            while (segmenting && !closed && k + run < placed && run < MAX_SEGMENTS) {
                const std::uint32_t next = datagrams_[order[k + run]].size;
                if (next > size) break;
                closed = next < size;
                ++run;
            }
            message(k, run);
            k += run;
        }
    }
    runs += count;
    datagrams += count_;
    for (std::size_t at = 0; at < count;) {
        ++calls;
        const int sent = sendmmsg(socket_, messages.data() + at, static_cast<unsigned>(count - at), MSG_NOSIGNAL);
        if (sent > 0) {
            at += static_cast<std::size_t>(sent);
            continue;
        }
        // The message at `at` failed. A full socket buffer drops it as the network would (ENet
        // sends reliable ones again); a run the kernel will not cut goes one by one, and no run is
        // made from then on.
        if (errno != EWOULDBLOCK && errno != EAGAIN && length[at] > 1) {
            segmenting = false;
            for (std::size_t k = 0; k < length[at]; ++k) {
                msghdr one = messages[at].msg_hdr;
                one.msg_iov = &parts[first[at] + k];
                one.msg_iovlen = 1;
                one.msg_control = nullptr;
                one.msg_controllen = 0;
                ++calls;
                sendmsg(socket_, &one, MSG_NOSIGNAL);
            }
        }
        ++at;
    }
    used_ = count_ = 0;
}

} // namespace velkora

extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t count) {
    velkora::EnetSendBatch* batch = velkora::active;
    if (batch && address && socket == batch->socket() && count <= ENET_BUFFER_MAXIMUM) {
        const void* parts[ENET_BUFFER_MAXIMUM];
        std::size_t sizes[ENET_BUFFER_MAXIMUM];
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i) {
            parts[i] = buffers[i].data;
            sizes[i] = buffers[i].dataLength;
            total += sizes[i];
        }
        if (total <= velkora::EnetSendBatch::BYTES) {
            if (!batch->keep(address->host, address->port, parts, sizes, count, total)) {
                batch->send_kept();
                batch->keep(address->host, address->port, parts, sizes, count, total);
            }
            return static_cast<int>(total);
        }
    }
    return velkora::send_now(socket, address, buffers, count);
}

#else

namespace velkora {

// Elsewhere ENet sends each datagram itself.
void EnetSendBatch::begin(int socket) {
    socket_ = socket;
}
void EnetSendBatch::end() {}
bool EnetSendBatch::keep(std::uint32_t, std::uint16_t, const void* const*, const std::size_t*, std::size_t,
                         std::size_t) {
    return false;
}
void EnetSendBatch::send_kept() {}

} // namespace velkora

#endif
