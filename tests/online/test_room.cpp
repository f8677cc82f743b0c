/*
 * Runs a real server transport on the loopback and keeps what coaches send it. The constructor
 * opens the transport and hands it to a Network object, which then owns it; poll reads packets,
 * joins their pieces and stores complete messages, while send goes out through the same Network
 * object. Incoming messages are stored only during poll, so a waiting test has to keep calling it.
 */
#include "test_room.h"

#include "online/enet_server.h"
#include "online/websocket_server.h"

namespace velkora::test {

void process_events(int ms) {
    QElapsedTimer t;
    t.start();
    // The do-while pumps once even when ms is 0.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    } while (t.elapsed() < ms);
}

TestRoom::TestRoom(Kind kind) : kind_(kind) {
    PieceAssembler::Limits limits;
    limits.max_count = 16;
    limits.max_raw = 32768;
    limits.max_bundles = 32;
    limits.max_age = 3.0;
    limits.evict_oldest = false;
    assembler_ = PieceAssembler(limits);

    std::unique_ptr<NetTransport> transport;
    if (kind == Kind::Enet) {
        auto enet = std::make_unique<EnetServer>();
        // Port 0 lets the system pick a free one. If listen fails, port_ stays 0 and ok() returns
        // false.
        if (enet->listen("127.0.0.1", 0, 8)) port_ = enet->port();
        transport = std::move(enet);
    } else {
        auto ws = std::make_unique<WebSocketServer>();
        if (ws->listen(0)) port_ = ws->port();
        transport = std::move(ws);
    }
    transport->on_peer_connected = [this](int id) { peers.push_back(id); };
    transport->on_peer_disconnected = [this](int id) { left.push_back(id); };
    framer_.host = true;
    framer_.peer = std::move(transport);
    framer_.active = true;
}

TestRoom::~TestRoom() {
    framer_.close();
}

std::string TestRoom::address() const {
    return kind_ == Kind::Enet ? std::string("127.0.0.1") : "ws://127.0.0.1:" + std::to_string(port_);
}

void TestRoom::poll(double elapsed) {
    if (!framer_.peer) return;
    framer_.peer->poll();
    NetPacket p;
    while (framer_.peer->receive(p)) {
        // A discarded value marks a packet that completes no message, so nothing is stored for it.
        json m = assembler_.take(p.sender, p.data, elapsed);
        if (!m.is_discarded()) received.push_back({p.sender, std::move(m)});
    }
    framer_.peer->flush();
}

void TestRoom::send(const json& message, bool reliable, int target) {
    framer_.send(message, reliable, target);
    if (framer_.peer) framer_.peer->flush();
}

void TestRoom::kill(int peer) {
    if (framer_.peer) {
        framer_.peer->disconnect_peer(peer);
        framer_.peer->flush();
    }
}

std::vector<json> TestRoom::of_type(const std::string& type) const {
    std::vector<json> out;
    for (const auto& r : received)
        if (r.message.is_object() && r.message.value("type", "") == type) out.push_back(r.message);
    return out;
}

} // namespace velkora::test
