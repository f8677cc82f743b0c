#pragma once
// The coach's match connection to a room server: transport, framing, handshake, heartbeats,
// time-outs and commands. The room answers with one init, then state frames and notices;
// the view simulation is never stepped here, only overwritten by frames and smoothed.
// The room server's connection extends this one (host = true, a server transport).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "engine/vec.h"
#include "online/net_transport.h"
#include "online/piece_assembler.h"

namespace velkora {

class Simulation;

class Network {
public:
    static constexpr const char* VERSION = "0.6.0-beta";
    static constexpr int PORT = 27850;
    static constexpr std::size_t MAX_PACKET = 262144;
    static constexpr std::size_t MAX_READ = 100; // packets read per tick
    static constexpr double HANDSHAKE_S = 15.0;
    static constexpr double SILENCE_TICKET_S = 25.0;
    static constexpr double SILENCE_CODE_S = 8.0;
    static constexpr double HEARTBEAT_S = 1.0;
    static constexpr std::size_t MAX_EVENTS = 1024;

    // join results
    enum JoinResult {
        JOIN_OK = 0,
        JOIN_INVALID_ADDRESS = 1,
        JOIN_UNAVAILABLE = 2,
        JOIN_INVALID_CODE = 3,
        JOIN_NO_ANSWER = 4
    };

    // Failure and status texts.
    static const char* const TEXT_BAD_SOCKET_ADDRESS;
    static const char* const TEXT_SOCKET_UNAVAILABLE;
    static const char* const TEXT_BAD_INVITATION;
    static const char* const TEXT_NO_ANSWER;
    static const char* const TEXT_PEER_LEFT;
    static const char* const TEXT_LOST;
    static const char* const TEXT_TOO_LARGE;
    static const char* const TEXT_REFUSED;
    static const char* const TEXT_VERSION;
    static const char* const TEXT_FORMAT;
    static const char* const TEXT_BILLES;
    static const char* const TEXT_LAYOUT;
    static const char* const TEXT_MATCH;
    static const char* const STATUS_SOCKET;
    static const char* const STATUS_ENET;
    static const char* const STATUS_CONNECTED;

    Network();
    virtual ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    bool host = false;
    bool active = false;
    bool connected = false;
    bool started = false; // the shell clears it when it opens the match screen
    std::string code;
    std::string status;
    std::string failure;
    std::unique_ptr<NetTransport> peer;
    // For the shell's diagnostic, kept after a failure: the transport opened at join and
    // whether the handshake had been done.
    std::string transport_kind;
    bool was_connected = false;
    std::shared_ptr<Simulation> sim;
    MatchData view_data;
    MatchData source_data;
    std::array<bool, 2> ready{false, false};
    std::array<bool, 2> next_ready{false, false};
    std::vector<std::string> notices;
    std::string fingerprint;
    // The player and cosmetic catalogue in force when a remote configuration replaced the packed
    // one (the club's, or the room file's); null for the packed catalogue.
    json catalogue_in_force;
    std::int64_t received_seq = -1;
    std::int64_t command_seq = 0;
    double elapsed = 0.0;
    double last_receive = 0.0;
    bool sent_hello = false;
    double ping_timer = 0.0;
    std::int64_t packet_seq = 0;
    PieceAssembler fragments;
    std::vector<Vec2> targets;
    bool dedicated_client = false;
    bool trusted_clubs = false;

    // Opens the connection to a room: 0, or a JoinResult with `failure` set.
    int join(const MatchData& data, const std::string& address, const std::string& room_code,
             int port = PORT);
    // Once per rendered frame, before the main object's own work.
    virtual void tick(double dt);
    // Sends one command to the room; false when not active or not yet connected.
    bool command(const std::string& kind, int slot = 0, const json& value = nullptr);
    void close();
    void fail(const std::string& message);
    // Frames and sends one message; the room passes the coach's transport id as target.
    void send(const json& message, bool reliable = true, int target = -1);
    void configure(const MatchData& data);

    // Applies one admitted command of a coach to the simulation for team 0 or 1.
    bool apply_command(const json& message, int team);

    // The coach's club packet of the hello: squad ids, name, outfit.
    json ravu_packet() const;

    // Received records.
    bool apply_frame(const json& frame);
    bool valid_frame(const json& frame) const;
    static bool valid_layout(const json& layout);
    static bool valid_event(const json& event);
    // Club packets against the receiver's catalogue (`source_data`'s).
    bool valid_ravu(const json& club) const;
    json resolve_ravu(const json& club) const;

    // Frames of the room's simulation: team 1's, or either team's; each takes the next number.
    json snapshot();
    json snapshot_for_team(int team);
    std::int64_t frame_seq = 0;

    // Address rules of join.
    static bool allowed_socket_address(const std::string& address);
    static bool valid_ipv4(const std::string& address);
    static bool is_room_ticket(const std::string& code);

protected:
    bool valid_player_record(const json& record, std::size_t index) const;
    void dispatch(const json& message);
    void receive_init(const json& message);
    void receive_frame(const json& message);
    void smooth(double dt);
};

// The first `max_chars` characters of a UTF-8 text.
std::string cut_text(const std::string& text, std::size_t max_chars);

} // namespace velkora
