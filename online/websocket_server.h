#pragma once
// The room's WebSocket server (Qt WebSockets, plain ws:// behind the secure socket front
// end). One peer per accepted socket; Qt's event loop delivers what arrives.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "online/net_transport.h"

class QWebSocket;
class QWebSocketServer;

namespace velkora {

class WebSocketServer : public NetTransport {
public:
    static constexpr std::int64_t BUFFER = 2097152; // bytes waiting to go out to one peer
    static constexpr std::int64_t READ_BUFFER = 65536;
    static constexpr std::size_t MAX_QUEUED = 2048;
    // Messages one client may have waiting, so that a flood cannot crowd out the others.
    static constexpr std::size_t MAX_QUEUED_PER_PEER = 512;

    WebSocketServer();
    ~WebSocketServer() override;
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    // Listens on 127.0.0.1 only; port 0 picks a free one (see port()).
    bool listen(std::uint16_t port);
    std::uint16_t port() const;

    const char* kind() const override { return "websocket"; }
    bool reliable_only() const override { return true; }
    // Reports the connections and disconnections Qt's event loop gathered.
    void poll() override;
    void flush() override;
    bool has_peer(int target) const override;
    bool can_send(int target) const override;
    bool send(int target, std::string_view packet, bool reliable) override;
    bool receive(NetPacket& out) override;
    void close() override;
    void disconnect_peer(int peer) override;
    std::size_t peer_count() const { return peers_.size(); }

private:
    struct Peer {
        std::unique_ptr<QWebSocket> socket;
        std::int64_t pending = 0;
        bool gone = false;
        bool announced = false;
        std::size_t queued = 0;
    };
    void accept();
    void drop(int id);

    std::unique_ptr<QWebSocketServer> server_;
    std::map<int, Peer> peers_;
    int next_id_ = 1;
    std::deque<NetPacket> inbox_;
};

} // namespace velkora
