/*
 * Runs one outgoing WebSocket link whose state is changed by Qt signals and read back by the
 * caller. open starts the connection and returns at once; arriving messages go to a bounded inbox
 * that receive empties, and send counts its bytes in pending_ until Qt reports them written. gone_
 * records that the link has ended, whichever signal or timeout noticed it first. open, close and
 * the destructor all go through release, so a link never inherits messages from the one before.
 */
#include "online/websocket_client.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace velkora {

WebSocketClient::WebSocketClient() = default;

WebSocketClient::~WebSocketClient() {
    release();
}

bool WebSocketClient::open(const std::string& url) {
    release();
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = u.scheme();
    // A refusal here comes after release, so the old link is already closed and socket_ is null:
    // is_disconnected then returns true.
    if (!u.isValid() || u.host().isEmpty() || (scheme != "wss" && scheme != "ws")) return false;
    if (scheme == "wss" && !QSslSocket::supportsSsl()) return false;

    socket_ = std::make_unique<QWebSocket>();
    QWebSocket* s = socket_.get();
    s->setMaxAllowedIncomingMessageSize(BUFFER);
    s->setMaxAllowedIncomingFrameSize(BUFFER);
    s->setReadBufferSize(BUFFER);
    if (scheme == "wss") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates());
        s->setSslConfiguration(tls);
    }
    gone_ = false;
    pending_ = 0;

    QObject::connect(s, &QWebSocket::binaryMessageReceived, s, [this](const QByteArray& m) {
        // Once 2048 messages wait unread, further ones are discarded without closing the link.
        if (inbox_.size() < MAX_QUEUED) inbox_.push_back({ROOM, m.toStdString()});
    });
    QObject::connect(s, &QWebSocket::bytesWritten, s,
                     [this](qint64 n) { pending_ = std::max<std::int64_t>(0, pending_ - n); });
    QObject::connect(s, &QWebSocket::disconnected, s, [this] { gone_ = true; });
    // A connection attempt that fails is noticed here; an error that leaves the socket in another
    // state does not end the link.
    QObject::connect(s, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), s,
                     [this](QAbstractSocket::SocketError) {
                         if (socket_ && socket_->state() == QAbstractSocket::UnconnectedState) gone_ = true;
                     });
    // TLS errors are left unanswered: the handshake then fails and the link reports itself gone.

    handshake_ = std::make_unique<QTimer>();
    handshake_->setSingleShot(true);
    QObject::connect(handshake_.get(), &QTimer::timeout, s, [this] {
        if (socket_ && socket_->state() != QAbstractSocket::ConnectedState) {
            socket_->abort();
            gone_ = true;
        }
    });
    handshake_->start(HANDSHAKE_MS);
    s->open(u);
    return true;
}

void WebSocketClient::flush() {
    if (socket_) socket_->flush();
}

bool WebSocketClient::has_peer(int target) const {
    return socket_ && (target == ROOM || target < 0);
}

bool WebSocketClient::can_send(int target) const {
    return has_peer(target) && !gone_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool WebSocketClient::send(int target, std::string_view packet, bool) {
    if (!can_send(target)) return false;
    const auto size = static_cast<std::int64_t>(packet.size());
    // The whole packet must fit: with 2097000 bytes pending, 200 more would pass 2097152, so
    // nothing is queued and the caller gets false.
    if (pending_ + size > BUFFER) return false;
    const qint64 n =
        socket_->sendBinaryMessage(QByteArray(packet.data(), static_cast<qsizetype>(packet.size())));
    if (n != size) return false;
    pending_ += size;
    return true;
}

bool WebSocketClient::receive(NetPacket& out) {
    if (inbox_.empty()) return false;
    out = std::move(inbox_.front());
    inbox_.pop_front();
    return true;
}

// Signals are cut before the socket closes, so no handler changes the state during teardown. An
// established link gets a close frame flushed before abort. gone_ is left alone here: open clears
// it and close sets it.
void WebSocketClient::release() {
    if (handshake_) {
        handshake_->stop();
        handshake_.reset();
    }
    if (socket_) {
        QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
        if (socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->close();
            socket_->flush();
        }
        socket_->abort();
        socket_.reset();
    }
    inbox_.clear();
    pending_ = 0;
}

void WebSocketClient::close() {
    release();
    gone_ = true;
}

bool WebSocketClient::is_connected() const {
    return socket_ && !gone_ && socket_->state() == QAbstractSocket::ConnectedState;
}

// Not the opposite of is_connected: during the handshake both return false.
bool WebSocketClient::is_disconnected() const {
    return !socket_ || gone_;
}

} // namespace velkora
