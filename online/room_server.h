#pragma once
// The room server's connection: it runs the only simulation of one online match, admits the
// two coaches by their tickets, applies their commands and streams each one its state frames.
// It reuses the coach's connection for sending, framing, the fingerprint, commands, mirroring
// and frames, and replaces its per-frame work and piece reassembly with its own.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "online/command_admission.h"
#include "online/frame_packer.h"
#include "online/frame_writer.h"
#include "online/network.h"
#include "online/piece_assembler.h"
#include "online/room_config.h"

namespace velkora {

class RoomServer : public Network {
public:
    static constexpr int MAX_CLIENTS = 8;
    static constexpr std::size_t MAX_READ_ROOM = 200;
    static constexpr double PENDING_S = 12.0;
    static constexpr double REFUSED_GRACE_S = 1.0; // a refused client keeps its link this long
    static constexpr double SILENCE_S = 30.0;
    static constexpr double WAIT_S = 90.0;
    static constexpr double MAX_AGE_S = 3600.0;
    static constexpr double STEP_S = 1.0 / 60.0;
    static constexpr double MAX_ACCUMULATED_S = 0.25;
    static constexpr double FRAME_S = 0.05;
    // A frame may go this much early, so that a timer firing a hair early does not push it to
    // the turn after; the remainder carries over, so the rate stays 20 a second.
    static constexpr double FRAME_EARLY_S = 0.005;
    static constexpr std::size_t MAX_BUNDLES_PER_SENDER = 4;

    static const char* const TEXT_UPDATE_PREFIX;
    static const char* const TEXT_TICKET;
    static const char* const TEXT_ORDER;
    static const char* const READY_LINE;

    RoomServer();
    ~RoomServer() override;

    // Starts serving: 0, or RoomConfig::EXIT_NO_START with `failure` set. A given transport is
    // used instead of opening one on the room's port (tests and benchmarks).
    int serve(const RoomConfig& config, std::unique_ptr<NetTransport> transport = nullptr);
    // The room file's record: checked against the loaded data, then served.
    int serve_room(const json& room);
    void tick(double dt) override;
    // A room packet put together into a message (a discarded value until one completes).
    json client_message(int sender, std::string_view packet);
    // A seated coach's one-piece message; heartbeats are recognised without decoding.
    bool seated_message(std::string_view packet, bool& heartbeat, json& message);
    void send_initial(int id, int team);

    // Constant-time comparison of two hex digests.
    static bool same_digest(const std::string& a, const std::string& b);
    std::string version_text() const;

    // Room connection state.
    std::array<RoomSeat, 2> configs;
    std::array<int, 2> seats{-1, -1};    // team -> transport id
    std::map<int, int> peers_seated;     // transport id -> team
    std::map<int, double> pending_peers; // transport id -> elapsed at its connection
    std::map<int, double> refused_peers; // transport id -> elapsed when its hello was refused
    std::array<CommandAdmission, 2> admissions;
    std::array<double, 2> received_at{0.0, 0.0};
    double room_age = 0.0;
    bool started_match = false;
    PieceAssembler incoming_fragments;
    json room_layout = json::object();
    int listening_port = 0;

    // Counters for tests and benchmarks.
    std::int64_t frames_sent = 0;
    std::int64_t steps_done = 0;
    std::int64_t frame_bytes_max = 0; // largest encoded frame message
    std::int64_t balls_left_out = 0;

private:
    bool load_data(MatchData& data, json& catalogue);
    int start(const RoomConfig& config, MatchData& data, const json& catalogue,
              std::unique_ptr<NetTransport> transport = nullptr);
    void peer_connected(int id);
    void peer_disconnected(int id);
    void read_packets();
    void handle_unseated(int id, const json& message);
    void handle_seated(int id, int team, const json& message);
    void step_match(double dt);
    void send_frames();
    void end_room();

    // Sends an encoded message through the room's reused buffers.
    void send_raw(std::string_view raw, bool reliable, int target);

    double accumulator_ = 0.0;
    double frame_timer_ = 0.0;
    double heartbeat_timer_ = 0.0;
    bool end_requested_ = false;
    FrameWriter writer_;
    FramePacker packer_;
    std::array<FramePacker::Prefix, 2> prefixes_; // by team
    PieceReader reader_;
    std::string heartbeat_raw_;
    NetPacket packet_;
};

} // namespace velkora
