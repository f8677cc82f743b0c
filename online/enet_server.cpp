#include "online/enet_server.h"

#include <cstdint>

#include <enet/enet.h>

#include "online/enet_client.h"
#include "online/net_piece.h"

namespace velkora {

namespace {
int peer_id(ENetPeer* p) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(p->data));
}
} // namespace

EnetServer::~EnetServer() {
    close();
}

bool EnetServer::listen(const std::string& ipv4, std::uint16_t port, std::size_t max_clients) {
    close();
    if (!enet_ready()) return false;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    if (!ipv4.empty() && enet_address_set_host_ip(&address, ipv4.c_str()) != 0) return false;
    address.port = port;
    host_ = enet_host_create(&address, max_clients, 2, 0, 0);
    if (!host_) return false;
    // ENet drops a larger packet as it arrives, before it is assembled or copied into the inbox,
    // whose buffers would otherwise keep the size of the largest packet a peer ever sent.
    host_->maximumPacketSize = NetPiece::MAX_PACKET;
    host_->maximumWaitingData = MAX_WAITING;
    return true;
}

std::uint16_t EnetServer::port() const {
    return host_ ? host_->address.port : 0;
}

void EnetServer::poll() {
    if (!host_) return;
    ENetEvent ev;
    // One pass over the socket, then what it brought without asking the socket again.
    for (int got = enet_host_service(host_, &ev, 0); got > 0 && host_; got = enet_host_check_events(host_, &ev)) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const int id = next_id_++;
            ev.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
            // Frames are small and steady: ENet's throttle would drop pieces of unreliable frames
            // whenever the round trip wavers, and one lost piece loses the whole frame.
            enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
            peers_[id] = ev.peer;
            if (on_peer_connected) on_peer_connected(id);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const int id = peer_id(ev.peer);
            ev.peer->data = nullptr;
            queued_by_peer_.erase(id);
            if (peers_.erase(id) && on_peer_disconnected) on_peer_disconnected(id);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const int id = peer_id(ev.peer);
            auto mine = queued_by_peer_.find(id);
            if (peers_.count(id) && queued_ < MAX_QUEUED &&
                (mine == queued_by_peer_.end() || mine->second < MAX_QUEUED_PER_PEER)) {
                if (inbox_.size() < MAX_QUEUED) inbox_.resize(MAX_QUEUED);
                NetPacket& slot = inbox_[(head_ + queued_) % MAX_QUEUED];
                slot.sender = id;
                slot.data.assign(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
                ++queued_;
                ++queued_by_peer_[id];
            }
            enet_packet_destroy(ev.packet);
            break;
        }
        default:
            break;
        }
    }
}

void EnetServer::flush() {
    if (!host_) return;
    // The datagrams of the turn go out together: each peer's pieces of one size in one send.
    batch_.begin(host_->socket);
    enet_host_flush(host_);
    batch_.end();
}

bool EnetServer::has_peer(int target) const {
    return peers_.count(target) > 0;
}

bool EnetServer::can_send(int target) const {
    return host_ && has_peer(target);
}

bool EnetServer::send(int target, std::string_view packet, bool reliable) {
    auto it = peers_.find(target);
    if (!host_ || it == peers_.end()) return false;
    ENetPacket* p =
        enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    if (enet_peer_send(it->second, reliable ? 0 : 1, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

bool EnetServer::receive(NetPacket& out) {
    while (queued_ > 0) {
        NetPacket& slot = inbox_[head_];
        head_ = (head_ + 1) % MAX_QUEUED;
        --queued_;
        auto mine = queued_by_peer_.find(slot.sender);
        if (mine == queued_by_peer_.end() || !peers_.count(slot.sender)) continue; // its sender has gone
        if (mine->second > 0) --mine->second;
        out.sender = slot.sender;
        // The buffers change places, so that both keep their capacity.
        out.data.swap(slot.data);
        return true;
    }
    return false;
}

void EnetServer::disconnect_peer(int peer) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    it->second->data = nullptr;
    enet_peer_disconnect_now(it->second, 0);
    peers_.erase(it);
    // Its waiting packets are skipped when read.
    queued_by_peer_.erase(peer);
}

void EnetServer::close() {
    if (host_) {
        for (auto& [id, p] : peers_) {
            p->data = nullptr;
            enet_peer_disconnect_now(p, 0);
        }
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
    host_ = nullptr;
    peers_.clear();
    head_ = queued_ = 0;
    queued_by_peer_.clear();
}

} // namespace velkora
