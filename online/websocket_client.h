#pragma once
// The coach's WebSocket link to a room (Qt WebSockets). Certificates of wss:// servers are
// checked against the system's trust store; TLS errors are never ignored. Everything is
// reliable and ordered. Qt's event loop delivers what arrives; `poll` only reads it back.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "online/net_transport.h"

class QWebSocket;
class QTimer;

namespace velkora {

class WebSocketClient : public NetTransport {
public:
    static constexpr std::int64_t BUFFER = 2097152; // inbound message and outbound bytes
    static constexpr std::size_t MAX_QUEUED = 2048;
    static constexpr int HANDSHAKE_MS = 12000;

    WebSocketClient();
    ~WebSocketClient() override;
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts the handshake; false when the address cannot be used (bad URL, no TLS support).
    bool open(const std::string& url);

    const char* kind() const override { return "websocket"; }
    bool reliable_only() const override { return true; }
    void poll() override {}
    void flush() override;
    bool has_peer(int target) const override;
    bool can_send(int target) const override;
    bool send(int target, std::string_view packet, bool reliable) override;
    bool receive(NetPacket& out) override;
    void close() override;
    bool is_connected() const override;
    bool is_disconnected() const override;

    // Queued outgoing bytes not yet written to the socket.
    std::int64_t pending_bytes() const { return pending_; }

private:
    void release();

    std::unique_ptr<QWebSocket> socket_;
    std::unique_ptr<QTimer> handshake_;
    bool gone_ = false;
    std::int64_t pending_ = 0;
    std::deque<NetPacket> inbox_;
};

} // namespace velkora
