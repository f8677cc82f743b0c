#pragma once
// An in-memory server transport for room tests and benchmarks: clients connect and send pieces
// by hand; what the room sends is decoded on demand or only counted. Prepared packets can be
// replayed without allocating (for the room's allocation count).
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_piece.h"
#include "online/net_transport.h"
#include "online/piece_assembler.h"

namespace velkora::test {

class FakeTransport : public NetTransport {
public:
    struct Sent {
        int target;
        std::string data;
        bool reliable;
    };

    FakeTransport() { replay_.reserve(64); }

    bool keep_sent = true;
    std::vector<Sent> sent;
    std::size_t sent_packets = 0, sent_bytes = 0;
    std::set<int> peers, dropped;

    void connect(int id) {
        peers.insert(id);
        arriving_.push_back(id);
    }
    void leave(int id) {
        peers.erase(id);
        leaving_.push_back(id);
    }
    // One message from a client, framed as a coach frames it.
    void message(int from, const nlohmann::json& m, std::int64_t seq) {
        std::string raw, packed;
        NetCodec::encode(m, raw);
        NetDeflate::deflate(raw, packed);
        for (const std::string& p : NetPiece::cut(seq, raw.size(), packed))
            inbox_.push_back({from, p});
    }
    void packet(int from, const std::string& data) { inbox_.push_back({from, data}); }
    // A packet replayed at the next receive, copied into the room's buffer (no allocation).
    void replay(int from, const std::string* data) { replay_.push_back({from, data}); }

    // Messages the room sent to a client, put together.
    std::vector<nlohmann::json> received(int target) {
        PieceAssembler a;
        std::vector<nlohmann::json> out;
        for (const Sent& s : sent)
            if (s.target == target) {
                nlohmann::json m = a.take(0, s.data, 0.0);
                if (m.is_object()) out.push_back(std::move(m));
            }
        return out;
    }
    std::vector<nlohmann::json> of_type(int target, const std::string& type) {
        std::vector<nlohmann::json> out;
        for (auto& m : received(target))
            if (m["type"] == type) out.push_back(m);
        return out;
    }

    const char* kind() const override { return "fake"; }
    bool reliable_only() const override { return false; }
    void poll() override {
        for (int id : arriving_)
            if (on_peer_connected) on_peer_connected(id);
        arriving_.clear();
        for (int id : leaving_)
            if (on_peer_disconnected) on_peer_disconnected(id);
        leaving_.clear();
    }
    bool has_peer(int target) const override { return peers.count(target) > 0; }
    bool can_send(int target) const override { return has_peer(target); }
    bool send(int target, std::string_view packet, bool reliable) override {
        ++sent_packets;
        sent_bytes += packet.size();
        if (keep_sent) sent.push_back({target, std::string(packet), reliable});
        return true;
    }
    bool receive(NetPacket& out) override {
        if (replay_at_ < replay_.size()) {
            out.sender = replay_[replay_at_].first;
            out.data.assign(*replay_[replay_at_].second);
            if (++replay_at_ == replay_.size()) {
                replay_.clear();
                replay_at_ = 0;
            }
            return true;
        }
        if (inbox_.empty()) return false;
        out = std::move(inbox_.front());
        inbox_.pop_front();
        return true;
    }
    void close() override { peers.clear(); }
    void disconnect_peer(int peer) override {
        peers.erase(peer);
        dropped.insert(peer);
    }

private:
    std::vector<int> arriving_, leaving_;
    std::deque<NetPacket> inbox_;
    std::vector<std::pair<int, const std::string*>> replay_;
    std::size_t replay_at_ = 0;
};

} // namespace velkora::test
