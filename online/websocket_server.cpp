/*
 * Accepts local WebSocket clients and presents them as numbered peers. Qt signals only fill the
 * inbox, adjust counters and mark peers gone; poll then announces arrivals, removes departed peers
 * and runs the connection callbacks. A peer can be sent to only between its announcement and its
 * end. Every removal goes through drop, which also deletes that peer's unread messages.
 */
#include "online/websocket_server.h"

#include "online/net_piece.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

namespace velkora {

WebSocketServer::WebSocketServer() = default;

WebSocketServer::~WebSocketServer() {
    close();
}

bool WebSocketServer::listen(std::uint16_t port) {
    // Listening again starts afresh: the old server, its peers and the inbox go first. If the new
    // listen fails, server_ is reset and port() returns 0.
    close();
    server_ =
        std::make_unique<QWebSocketServer>(QStringLiteral("velkora-room"), QWebSocketServer::NonSecureMode);
    QObject::connect(server_.get(), &QWebSocketServer::newConnection, server_.get(), [this] { accept(); });
    if (!server_->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        server_.reset();
        return false;
    }
    return true;
}

std::uint16_t WebSocketServer::port() const {
    return server_ ? server_->serverPort() : 0;
}

void WebSocketServer::accept() {
    while (server_ && server_->hasPendingConnections()) {
        QWebSocket* raw = server_->nextPendingConnection();
        if (!raw) break;
        // Numbers keep rising, even across close and listen, so an old id is not given to a newer
        // peer.
        const int id = next_id_++;
        Peer& peer = peers_[id];
        peer.socket.reset(raw);
        // The socket arrives as a child of the server. Peer's unique_ptr owns it now, so the
        // parent is removed to avoid a second deletion.
        raw->setParent(nullptr);
        // A frame or message above the packet limit is refused from its header, before its payload
        // is buffered; the connection is then closed.
        raw->setMaxAllowedIncomingMessageSize(NetPiece::MAX_PACKET);
        raw->setMaxAllowedIncomingFrameSize(NetPiece::MAX_PACKET);
        raw->setReadBufferSize(READ_BUFFER);
        // The handlers keep the id and look the peer up each time, since a stored reference would
        // dangle once drop erases the entry.
        QObject::connect(raw, &QWebSocket::binaryMessageReceived, raw, [this, id](const QByteArray& m) {
            auto it = peers_.find(id);
            if (it == peers_.end() || it->second.gone) return;
            if (inbox_.size() < MAX_QUEUED && it->second.queued < MAX_QUEUED_PER_PEER) {
                inbox_.push_back({id, m.toStdString()});
                ++it->second.queued;
            }
        });
        QObject::connect(raw, &QWebSocket::bytesWritten, raw, [this, id](qint64 n) {
            auto it = peers_.find(id);
            if (it != peers_.end()) it->second.pending = std::max<std::int64_t>(0, it->second.pending - n);
        });
        // Only a mark is set here. The entry and its socket stay until poll, which avoids
        // destroying a socket inside its own signal.
        QObject::connect(raw, &QWebSocket::disconnected, raw, [this, id] {
            auto it = peers_.find(id);
            if (it != peers_.end()) it->second.gone = true;
        });
        // A socket accepted here is announced at the next poll, before anything it sends.
    }
}

void WebSocketServer::poll() {
    if (!server_) return;
    accept();
    // Ids are collected before any callback runs, because a callback may call disconnect_peer and
    // erase entries, which would break a loop over peers_.
    std::vector<int> arrived, left;
    for (auto& [id, peer] : peers_) {
        if (!peer.announced && !peer.gone) {
            peer.announced = true;
            arrived.push_back(id);
        } else if (peer.gone) {
            left.push_back(id);
        }
    }
    for (int id : arrived)
        if (on_peer_connected) on_peer_connected(id);
    for (int id : left) {
        // count comes first because peers_[id] would create an entry for a peer that an arrival
        // callback has already dropped. A peer that left before being announced is removed with no
        // callback at all.
        const bool announced = peers_.count(id) && peers_[id].announced;
        drop(id);
        if (announced && on_peer_disconnected) on_peer_disconnected(id);
    }
}

void WebSocketServer::flush() {
    for (auto& [id, peer] : peers_)
        if (peer.socket) peer.socket->flush();
}

bool WebSocketServer::has_peer(int target) const {
    auto it = peers_.find(target);
    return it != peers_.end() && it->second.announced && !it->second.gone;
}

bool WebSocketServer::can_send(int target) const {
    auto it = peers_.find(target);
    // Reading through the iterator is valid only after has_peer has confirmed the entry exists.
    return has_peer(target) && it->second.socket->state() == QAbstractSocket::ConnectedState;
}

bool WebSocketServer::send(int target, std::string_view packet, bool) {
    if (!can_send(target)) return false;
    Peer& peer = peers_[target];
    const auto size = static_cast<std::int64_t>(packet.size());
    if (peer.pending + size > BUFFER) return false;
    const qint64 n =
        peer.socket->sendBinaryMessage(QByteArray(packet.data(), static_cast<qsizetype>(packet.size())));
    if (n != size) return false;
    peer.pending += size;
    return true;
}

bool WebSocketServer::receive(NetPacket& out) {
    if (inbox_.empty()) return false;
    out = std::move(inbox_.front());
    inbox_.pop_front();
    // Taking a message frees one of its sender's 512 places; without this a peer would be muted
    // for good after 512 messages.
    if (auto it = peers_.find(out.sender); it != peers_.end() && it->second.queued > 0) --it->second.queued;
    return true;
}

// Calls no callback itself, so disconnect_peer and close end peers without on_peer_disconnected;
// poll reports the departures it finds. An unknown id is ignored.
void WebSocketServer::drop(int id) {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    if (it->second.socket) {
        QObject::disconnect(it->second.socket.get(), nullptr, nullptr, nullptr);
        if (it->second.socket->state() == QAbstractSocket::ConnectedState) {
            it->second.socket->close();
            it->second.socket->flush();
        }
        it->second.socket->abort();
    }
    peers_.erase(it);
    std::erase_if(inbox_, [id](const NetPacket& p) { return p.sender == id; });
}

void WebSocketServer::disconnect_peer(int peer) {
    drop(peer);
}

void WebSocketServer::close() {
    while (!peers_.empty())
        drop(peers_.begin()->first);
    if (server_) {
        QObject::disconnect(server_.get(), nullptr, nullptr, nullptr);
        server_->close();
        server_.reset();
    }
    inbox_.clear();
}

} // namespace velkora
