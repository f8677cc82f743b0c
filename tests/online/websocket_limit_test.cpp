// The room's WebSocket side refuses a frame above the packet limit from its header, before it is
// buffered: the sender is let go and nothing of it reaches the room.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "online/net_piece.h"
#include "online/websocket_server.h"

namespace velkora::test {
namespace {

template <class Done>
bool spin(Done done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

TEST(WebSocketLimit, AFrameAboveThePacketLimitIsRefused) {
    WebSocketServer server;
    ASSERT_TRUE(server.listen(0));
    std::vector<int> joined, left;
    server.on_peer_connected = [&](int id) { joined.push_back(id); };
    server.on_peer_disconnected = [&](int id) { left.push_back(id); };
    QWebSocket client;
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.port())));
    ASSERT_TRUE(spin([&] {
        server.poll();
        return client.state() == QAbstractSocket::ConnectedState && !joined.empty();
    }));
    NetPacket p;
    client.sendBinaryMessage(QByteArray(static_cast<qsizetype>(NetPiece::MAX_PACKET), 'a'));
    ASSERT_TRUE(spin([&] { return server.receive(p); }));
    EXPECT_EQ(p.data.size(), NetPiece::MAX_PACKET);

    client.sendBinaryMessage(QByteArray(1 << 20, 'b'));
    EXPECT_TRUE(spin([&] {
        server.poll();
        return !left.empty();
    })) << "the sender of an oversized frame is let go";
    EXPECT_FALSE(server.receive(p));
    EXPECT_EQ(server.peer_count(), 0u);
}

} // namespace
} // namespace velkora::test
