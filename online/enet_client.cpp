/*
 * Runs one outgoing ENet connection without blocking. open only starts the handshake; poll must
 * then be called regularly, as it alone turns ENet's events into the connection flags and the
 * inbox that receive empties. send hands packets to ENet, and flush pushes them out without
 * waiting for the next poll.
 */
#include "online/enet_client.h"

#include <cstdlib>

#include <enet/enet.h>

#include "online/enet_pool.h"
#include "online/net_piece.h"

namespace velkora {

bool enet_ready() {
    // The static runs the set-up on the first call only, and a failure is remembered as well.
    static const bool ok = [] {
        ENetCallbacks pool{};
        pool.malloc = [](std::size_t size) { return EnetPool::allocate(size); };
        pool.free = [](void* block) { EnetPool::release(block); };
        if (enet_initialize_with_callbacks(ENET_VERSION, &pool) != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

EnetClient::~EnetClient() {
    close();
}

bool EnetClient::open(const std::string& ipv4, std::uint16_t port) {
    // Reopening drops the old link and its unread packets.
    close();
    if (!enet_ready()) return false;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, ipv4.c_str()) != 0) return false;
    address.port = port;
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!host_) return false;
    host_->maximumPacketSize = NetPiece::MAX_PACKET; // larger packets are dropped on arrival

    peer_ = enet_host_connect(host_, &address, 2, 0);
    if (!peer_) {
        enet_host_destroy(host_);
        host_ = nullptr;
        return false;
    }
    connected_ = false;
    gone_ = false;
    return true;
}

void EnetClient::poll() {
    if (!host_) return;
    ENetEvent ev;
    // A timeout of 0 returns at once when nothing is waiting.
    while (host_ && enet_host_service(host_, &ev, 0) > 0) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (ev.peer == peer_) connected_ = true;
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (ev.peer == peer_) {
                connected_ = false;
                // Also reached when the connection attempt itself fails, in which case connected_
                // was never true.
                gone_ = true;
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // Past MAX_QUEUED new packets are dropped, reliable ones included.
            if (ev.peer == peer_ && inbox_.size() < MAX_QUEUED)
                inbox_.push_back({ROOM, std::string(reinterpret_cast<const char*>(ev.packet->data),
                                                    ev.packet->dataLength)});
            // The bytes were copied, and a received packet belongs to the caller, so it is freed
            // whether queued or not.
            enet_packet_destroy(ev.packet);
            break;
        default:
            break;
        }
    }
}

void EnetClient::flush() {
    if (host_) enet_host_flush(host_);
}

bool EnetClient::has_peer(int target) const {
    return peer_ && (target == ROOM || target < 0);
}

bool EnetClient::can_send(int target) const {
    return has_peer(target) && connected_ && !gone_;
}

bool EnetClient::send(int target, std::string_view packet, bool reliable) {
    if (!can_send(target)) return false;
    ENetPacket* p =
        enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    // Reliable packets use channel 0, others channel 1. ENet owns the packet only once this
    // succeeds, so a failure must free it here.
    if (enet_peer_send(peer_, reliable ? 0 : 1, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

bool EnetClient::receive(NetPacket& out) {
    if (inbox_.empty()) return false;
    out = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
}

void EnetClient::close() {
    if (host_) {
        if (peer_ && connected_) {
            // Tells the room at once, without waiting for an answer; a link not yet connected is
            // just reset.
            enet_peer_disconnect_now(peer_, 0);
        } else if (peer_) {
            enet_peer_reset(peer_);
        }
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
    host_ = nullptr;
    peer_ = nullptr;
    connected_ = false;
    inbox_.clear();
}

bool EnetClient::is_connected() const {
    return connected_ && !gone_;
}

bool EnetClient::is_disconnected() const {
    // While connecting, both this and is_connected are false.
    return !peer_ || gone_;
}

} // namespace velkora
