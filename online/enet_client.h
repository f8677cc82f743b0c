#pragma once
// The coach's reliable-UDP link to a room: one ENet peer, two channels.
#include <cstdint>
#include <deque>
#include <string>

#include "online/net_transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace velkora {

class EnetClient : public NetTransport {
public:
    static constexpr std::size_t MAX_QUEUED = 2048;

    EnetClient() = default;
    ~EnetClient() override;
    EnetClient(const EnetClient&) = delete;
    EnetClient& operator=(const EnetClient&) = delete;

    // Starts connecting to an IPv4 address; false when the host or the peer cannot be made.
    bool open(const std::string& ipv4, std::uint16_t port);

    const char* kind() const override { return "enet"; }
    bool reliable_only() const override { return false; }
    void poll() override;
    void flush() override;
    bool has_peer(int target) const override;
    bool can_send(int target) const override;
    bool send(int target, std::string_view packet, bool reliable) override;
    bool receive(NetPacket& out) override;
    void close() override;
    bool is_connected() const override;
    bool is_disconnected() const override;

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool gone_ = false;
    std::deque<NetPacket> inbox_;
};

// ENet's library set-up, once per process.
bool enet_ready();

} // namespace velkora
