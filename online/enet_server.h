#pragma once
// The room's reliable-UDP server: ENet, two channels, one peer per client.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "online/enet_send.h"
#include "online/net_transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace velkora {

class EnetServer : public NetTransport {
public:
    static constexpr std::size_t MAX_QUEUED = 2048;
    // Bytes of packets one peer may have waiting inside ENet.
    static constexpr std::size_t MAX_WAITING = 1u << 20;
    // Packets one client may have waiting, so that a flood cannot crowd out the others.
    static constexpr std::size_t MAX_QUEUED_PER_PEER = 512;

    EnetServer() = default;
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // Listens on the address ("" for every interface) and port (0: a free one); false when it cannot.
    bool listen(const std::string& ipv4, std::uint16_t port, std::size_t max_clients);
    std::uint16_t port() const;

    const char* kind() const override { return "enet"; }
    bool reliable_only() const override { return false; }
    void poll() override;
    void flush() override;
    bool has_peer(int target) const override;
    bool can_send(int target) const override;
    bool send(int target, std::string_view packet, bool reliable) override;
    bool receive(NetPacket& out) override;
    void close() override;
    void disconnect_peer(int peer) override;
    std::size_t peer_count() const { return peers_.size(); }
    // What the flushes handed to the kernel.
    const EnetSendBatch& sent() const { return batch_; }

private:
    _ENetHost* host_ = nullptr;
    std::map<int, _ENetPeer*> peers_;
    int next_id_ = 1;
    // A ring of received packets whose buffers are kept and reused.
    std::vector<NetPacket> inbox_;
    std::size_t head_ = 0, queued_ = 0;
    std::map<int, std::size_t> queued_by_peer_;
    EnetSendBatch batch_;
};

} // namespace velkora
