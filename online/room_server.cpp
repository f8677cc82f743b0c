/*
 * Runs one match room for two coaches: it builds the simulation from a room record, admits each
 * coach by ticket, advances the match in fixed steps and sends each side its own frames.
 * serve_room and serve both lead to start, which sets the room active only once everything is
 * ready. From then on tick does all the work, in a fixed order: network events, overdue links,
 * packets, silence, then the match. A link begins as pending and becomes seated through a valid
 * hello. A departure, a long silence or too great an age closes the room for both coaches.
 */
#include "online/room_server.h"

#include <algorithm>
#include <chrono>

#include "engine/simulation.h"
#include "online/enet_server.h"
#include "online/net_codec.h"
#include "online/net_fingerprint.h"
#include "ravu/catalogue.h"
#include "ravu/remote_catalogue.h"
#include "online/net_mirror.h"
#include "online/net_piece.h"
#include "online/net_ravu.h"
#include "online/net_settings.h"
#include "online/state_frame.h"
#include "online/websocket_server.h"

namespace velkora {

const char* const RoomServer::TEXT_UPDATE_PREFIX =
    "Mise à jour nécessaire : les deux joueurs doivent installer la dernière version depuis les réglages ou";
const char* const RoomServer::TEXT_TICKET =
    "Cette connexion de partie a expiré ou est déjà utilisée. Reviens dans "
    "Mes amis pour rejoindre la partie.";
const char* const RoomServer::TEXT_ORDER = "Ordre indisponible.";
const char* const RoomServer::READY_LINE = "Velkora Game dedicated room ready";

namespace {

// These limits apply to the assembler that reads links not yet seated. Seated coaches go through
// seated_message, which accepts single pieces only.
PieceAssembler::Limits room_limits() {
    PieceAssembler::Limits l;
    l.max_count = 16;
    l.max_raw = 32768;
    l.max_bundles = 32;
    l.max_age = 3.0;
    l.evict_oldest = false;
    l.max_per_sender = RoomServer::MAX_BUNDLES_PER_SENDER;
    return l;
}

} // namespace

RoomServer::RoomServer() : incoming_fragments(room_limits()) {
    host = true;
    trusted_clubs = true;
    // Encoded once and used in both directions: tick sends these bytes, and seated_message
    // recognises a coach's heartbeat by comparing with them, without decoding JSON.
    NetCodec::encode(json{{"type", "heartbeat"}}, heartbeat_raw_);
    packet_.data.reserve(NetPiece::MAX_PACKET + 64);
}

RoomServer::~RoomServer() {
    close();
}

bool RoomServer::same_digest(const std::string& a, const std::string& b) {
    // Every byte is looked at whatever the first difference, so timing tells nothing.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    // The longer length sets the loop and missing bytes read as zero. The length difference is
    // already in `diff`, so "a" and "a" followed by a zero byte still differ.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

std::string RoomServer::version_text() const {
    // The prefix ends in "ou", so the site completes the sentence.
    return std::string(TEXT_UPDATE_PREFIX) + " " + NetSettings::game_site() + ".";
}

bool RoomServer::load_data(MatchData& data, json& catalogue) {
    if (!data.load_all()) {
        failure = "Données du jeu invalides : " + (data.errors.empty() ? std::string() : data.errors.front());
        return false;
    }
    // Re-keyed by player id, with a later duplicate replacing an earlier one. A file without a
    // usable player list leaves the catalogue empty and does not fail here.
    catalogue = json::object();
    const json file = data.read_json("data/catalogue.json");
    if (file.is_object() && file.contains("players") && file["players"].is_array())
        for (const json& p : file["players"])
            if (p.is_object() && p.contains("id") && p["id"].is_string())
                catalogue[p["id"].get<std::string>()] = p;
    data.catalog = catalogue;
    return true;
}

int RoomServer::serve_room(const json& room) {
    MatchData data;
    json catalogue;
    if (!load_data(data, catalogue)) return RoomConfig::EXIT_NO_START;
    // A room file may carry the remote configuration's catalogue; without it the packed one holds.
    if (room.is_object() && room.contains("catalogue")) {
        const json seed = Catalogue::read_packed();
        const json& remote = room["catalogue"];
        const json merged = RemoteCatalogue::catalogue_defaults(remote, seed);
        // The remote part is checked alone and again once merged with the packed catalogue. Both
        // must pass before `merged["players"]` is read and the catalogue replaced.
        if (!RemoteCatalogue::valid(json{{"catalogue", remote}}) || !Catalogue::check(merged).empty()) {
            failure = "Fichier de salle invalide : le catalogue ne passe pas les contrôles.";
            return RoomConfig::EXIT_NO_START;
        }
        catalogue = json::object();
        for (const json& p : merged["players"])
            if (p.is_object() && p.contains("id") && p["id"].is_string()) catalogue[p["id"].get<std::string>()] = p;
        data.catalog = catalogue;
        catalogue_in_force = merged;
    }
    RoomConfig config;
    std::string error;
    // Parsed only after the catalogue is settled, because the clubs are checked against it.
    if (config.parse(room, catalogue, error) != 0) {
        failure = error;
        return RoomConfig::EXIT_NO_START;
    }
    return start(config, data, catalogue);
}

// Takes settings that are already parsed and, optionally, a ready transport, in which case start
// opens no port.
int RoomServer::serve(const RoomConfig& config, std::unique_ptr<NetTransport> transport) {
    MatchData data;
    json catalogue;
    if (!load_data(data, catalogue)) return RoomConfig::EXIT_NO_START;
    return start(config, data, catalogue, std::move(transport));
}

int RoomServer::start(const RoomConfig& config, MatchData& data, const json& catalogue,
                      std::unique_ptr<NetTransport> transport) {
    trusted_clubs = true;
    configure(data);

    // The room's own checks: its layout and both clubs, as a coach checks them.
    for (int t = 0; t < 2; ++t)
        if (!config.seated[static_cast<std::size_t>(t)] ||
            !NetRavu::valid(config.seats[static_cast<std::size_t>(t)].ravu, catalogue)) {
            failure = "Club de la salle invalide.";
            return RoomConfig::EXIT_NO_START;
        }
    if (!valid_layout(config.layout)) {
        failure = "Terrain de la salle invalide.";
        return RoomConfig::EXIT_NO_START;
    }
    configs = config.seats;
    room_layout = config.layout;

    // Team 0 fills the simulation's own side and team 1 its enemy side; the frames are later
    // written per team.
    MatchData match;
    match.rules = data.rules;
    match.catalog = catalogue;
    match.roster = data.roster;
    match.layouts = json::array({config.layout});
    const json& club0 = configs[0].ravu;
    const json& club1 = configs[1].ravu;
    match.squad = NetRavu::resolve(club0, catalogue, true);
    match.team_name = club0["name"].get<std::string>();
    match.outfit = club0["outfit"];
    match.enemy_squad = NetRavu::resolve(club1, catalogue, true);
    match.enemy_name = club1["name"].get<std::string>();
    match.enemy_outfit = club1["outfit"];
    source_data = match;

    auto s = std::make_shared<Simulation>();
    s->network_match = true;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The remainder keeps the clock value within 0 to 2147483646, so it fits a signed 32-bit
    // integer. The simulation becomes the room's own only after this setup succeeds.
    if (!s->setup(source_data, 0, 1, micros % 2147483647)) {
        failure = "Match de la salle impossible à préparer.";
        return RoomConfig::EXIT_NO_START;
    }
    s->configure_format(config.race_to);
    s->configure_ammo(config.billes_comptees);
    sim = std::move(s);

    // A transport passed in wins over the configured kind, and `listening_port` is then not set
    // here.
    if (transport) {
        peer = std::move(transport);
    } else if (config.websocket) {
        auto ws = std::make_unique<WebSocketServer>();
        if (!ws->listen(static_cast<std::uint16_t>(config.port))) {
            failure = "Port de la salle indisponible.";
            return RoomConfig::EXIT_NO_START;
        }
        listening_port = ws->port();
        peer = std::move(ws);
    } else {
        auto enet = std::make_unique<EnetServer>();
        // Room for a few more links than clients, so that the ninth is seen and turned away.
        if (!enet->listen("", static_cast<std::uint16_t>(config.port), MAX_CLIENTS + 4)) {
            failure = "Port de la salle indisponible.";
            return RoomConfig::EXIT_NO_START;
        }
        listening_port = enet->port();
        peer = std::move(enet);
    }
    transport_kind = peer->kind();
    // Set before the first poll, which tick makes only once the room is active, so early
    // connections are seen. They capture `this`, so the room must stay at the same address.
    peer->on_peer_connected = [this](int id) { peer_connected(id); };
    peer->on_peer_disconnected = [this](int id) { peer_disconnected(id); };
    active = true;
    return 0;
}

void RoomServer::peer_connected(int id) {
    // Pending and seated links count together. A link turned away here never becomes pending, so
    // read_packets ignores anything it sends.
    if (pending_peers.size() + peers_seated.size() >= MAX_CLIENTS) {
        peer->disconnect_peer(id);
        return;
    }
    pending_peers[id] = elapsed;
}

void RoomServer::peer_disconnected(int id) {
    pending_peers.erase(id);
    refused_peers.erase(id);
    incoming_fragments.drop_sender(id);
    // A coach cannot come back: the room ends when a seated one leaves. The transport is
    // closed after its poll returns, not from inside it.
    if (peers_seated.count(id)) end_requested_ = true;
}

void RoomServer::end_room() {
    close();
}

json RoomServer::client_message(int sender, std::string_view packet) {
    if (peers_seated.count(sender)) return incoming_fragments.take(sender, packet, elapsed, 1, 4096);
    return incoming_fragments.take(sender, packet, elapsed);
}

// Returns false for a packet to drop. On true the caller must test `heartbeat` first, because
// `message` is not filled for one.
bool RoomServer::seated_message(std::string_view packet, bool& heartbeat, json& message) {
    heartbeat = false;
    PieceReader::Piece piece;
    // A seated coach sends only one-piece messages of at most 4,096 bytes.
    if (!PieceReader::read(packet, piece) || piece.index != 0 || piece.count != 1 || piece.raw_size < 1 ||
        piece.raw_size > 4096 || piece.chunk.empty() || piece.chunk.size() > NetPiece::CHUNK)
        return false;
    std::string_view raw;
    if (!reader_.inflate(piece.chunk, static_cast<std::size_t>(piece.raw_size), raw)) return false;
    if (raw == heartbeat_raw_) {
        heartbeat = true;
        return true;
    }
    message = NetCodec::decode(raw);
    return message.is_object();
}

void RoomServer::send_raw(std::string_view raw, bool reliable, int target) {
    if (!active || !peer || !peer->has_peer(target)) return;
    if (raw.size() > MAX_PACKET) {
        fail(TEXT_TOO_LARGE);
        return;
    }
    ++packet_seq;
    // Only an oversized message is treated as a failure of the room; any other unsuccessful send
    // is let go.
    if (!packer_.send(*peer, target, packet_seq, raw, reliable) && packer_.oversized()) fail(TEXT_TOO_LARGE);
}

void RoomServer::send_initial(int id, int team) {
    if (!sim) return;
    // Team 1 receives the mirrored layout, together with a first frame made for its side.
    json init = {{"type", "init"},
                 {"version", VERSION},
                 {"fingerprint", fingerprint},
                 {"layout", team == 0 ? room_layout : NetMirror::mirror_layout(room_layout)},
                 {"race_to", sim->rules.score_victoire},
                 {"billes_comptees", sim->rules.billes_comptees},
                 {"frame", snapshot_for_team(team)},
                 {"layout_is_local", true}};
    send(init, true, id);
}

void RoomServer::handle_unseated(int id, const json& m) {
    // The caller has already made sure that "type" exists, since indexing a const JSON object with
    // a missing key is undefined. A link refused earlier gets no second try.
    if (m["type"] != "hello" || refused_peers.count(id)) return;
    auto refuse = [&](const std::string& text) {
        send({{"type", "rejected"}, {"text", text}}, true, id);
        // Refused once is refused: what it had started goes, and so does the link soon after.
        refused_peers[id] = elapsed;
        incoming_fragments.drop_sender(id);
    };
    const auto version = m.find("version");
    const auto fp = m.find("fingerprint");
    if (version == m.end() || *version != VERSION || fp == m.end() || *fp != fingerprint) {
        refuse(version_text());
        return;
    }
    const auto code = m.find("code");
    // Seats hold only ticket hashes, so the code is hashed before comparing. A missing code gives
    // an empty hash, which skips the loop and ends in refusal.
    const std::string hash = code != m.end() && code->is_string()
                                 ? NetFingerprint::sha256_hex(code->get<std::string>())
                                 : std::string();
    int team = -1;
    for (int t = 0; t < 2 && !hash.empty(); ++t) {
        const bool match = same_digest(hash, configs[static_cast<std::size_t>(t)].ticket_hash);
        // A taken seat no longer matches, so a ticket admits one link. The loop looks at both
        // seats even after a match.
        if (match && seats[static_cast<std::size_t>(t)] < 0 && team < 0) team = t;
    }
    if (team < 0) {
        refuse(TEXT_TICKET);
        return;
    }
    const auto t = static_cast<std::size_t>(team);
    seats[t] = id;
    peers_seated[id] = team;
    // Leaves the pending list, or tick would disconnect the coach after PENDING_S.
    pending_peers.erase(id);
    admissions[t] = CommandAdmission{};
    // The silence limit runs from admission, not from an earlier time.
    received_at[t] = elapsed;
    incoming_fragments.drop_sender(id);
    // Sent before the match can be marked as started, so the layout and settings go out ahead of
    // regular frames.
    send_initial(id, team);
    started_match = seats[0] >= 0 && seats[1] >= 0;
}

void RoomServer::handle_seated(int, int team, const json& m) {
    const auto t = static_cast<std::size_t>(team);
    // Any message with a text type counts as a sign of life, even when it is not a command or is
    // not admitted.
    received_at[t] = elapsed;
    if (m["type"] != "command") return;
    // Commands that are not admitted are dropped without a reply; only an admitted one that fails
    // gets a notice.
    if (!admissions[t].admit(m.contains("seq") ? m["seq"] : json())) return;
    if (!apply_command(m, team)) send({{"type", "notice"}, {"text", TEXT_ORDER}}, true, seats[t]);
}

void RoomServer::read_packets() {
    // Limits the packets handled per tick; the rest wait for the next one. `active` is tested each
    // time because handling a message can close the room.
    for (std::size_t read = 0; read < MAX_READ_ROOM && active && peer && peer->receive(packet_); ++read) {
        if (packet_.data.size() > NetPiece::MAX_PACKET) continue;
        const int sender = packet_.sender;
        if (auto seat = peers_seated.find(sender); seat != peers_seated.end()) {
            bool heartbeat = false;
            json message;
            if (!seated_message(packet_.data, heartbeat, message)) continue;
            if (heartbeat) {
                received_at[static_cast<std::size_t>(seat->second)] = elapsed;
                continue;
            }
            auto type = message.find("type");
            if (type == message.end() || !type->is_string()) continue;
            handle_seated(sender, seat->second, message);
            continue;
        }
        // Refused links stay pending during their grace time, so their packets get this far and
        // are then ignored by handle_unseated.
        if (!pending_peers.count(sender)) continue;
        const json message = client_message(sender, packet_.data);
        if (!message.is_object()) continue;
        auto type = message.find("type");
        if (type == message.end() || !type->is_string()) continue;
        handle_unseated(sender, message);
    }
}

void RoomServer::step_match(double dt) {
    Simulation& s = *sim;
    // After a long stall the excess time is dropped instead of being replayed in a burst. Below
    // the cap the remainder carries over: two and a half steps' worth runs two and keeps the half.
    accumulator_ = std::min(accumulator_ + dt, MAX_ACCUMULATED_S);
    while (accumulator_ >= STEP_S) {
        // Only the network preparation rules start a point.
        if (s.phase == "prep") s.phase_time = -1.0;
        s.step(STEP_S);
        ++steps_done;
        accumulator_ -= STEP_S;
    }
}

void RoomServer::send_frames() {
    Simulation& s = *sim;
    for (int team = 0; team < 2 && active; ++team) {
        const auto t = static_cast<std::size_t>(team);
        const int id = seats[t];
        // Written even when the coach's link is gone, so the frame sequence and the size figures
        // still advance.
        const std::string_view raw = writer_.write(s, ++frame_seq, team, ready, next_ready);
        balls_left_out += static_cast<std::int64_t>(writer_.balls_left_out());
        frame_bytes_max = std::max<std::int64_t>(frame_bytes_max, static_cast<std::int64_t>(raw.size()));
        if (!peer->has_peer(id)) continue;
        if (raw.size() > MAX_PACKET) {
            fail(TEXT_TOO_LARGE);
            return;
        }
        ++packet_seq;
        // The point history and clubs at the front are deflated once while they stay the same.
        if (!packer_.send(*peer, id, packet_seq, raw, writer_.reliable(), &prefixes_[t],
                          writer_.constant_prefix(), writer_.prefix_version()) &&
            packer_.oversized()) {
            fail(TEXT_TOO_LARGE);
            return;
        }
        ++frames_sent;
    }
    // Cleared only after both frames, so team 1's frame is written while the simulation holds the
    // same events as for team 0's.
    s.events.clear();
}

void RoomServer::tick(double dt) {
    if (!active) return;
    elapsed += dt;
    room_age += dt;
    peer->poll();
    // Acts on a departure noted during poll, now that the transport is no longer running its
    // callbacks.
    if (end_requested_) {
        end_room();
        return;
    }
    if (!active) return;

    for (auto it = pending_peers.begin(); it != pending_peers.end();) {
        const auto refused = refused_peers.find(it->first);
        const bool overdue = elapsed - it->second > PENDING_S ||
                             (refused != refused_peers.end() && elapsed - refused->second > REFUSED_GRACE_S);
        if (overdue) {
            // The id is copied first because erasing the entry invalidates `it`.
            const int id = it->first;
            it = pending_peers.erase(it);
            refused_peers.erase(id);
            incoming_fragments.drop_sender(id);
            peer->disconnect_peer(id);
        } else {
            ++it;
        }
    }

    read_packets();
    if (!active || end_requested_) {
        end_room();
        return;
    }

    for (std::size_t t = 0; t < 2; ++t) {
        if (seats[t] < 0) continue;
        admissions[t].refill(dt);
        // One silent coach ends the room for both. Empty seats are skipped and fall under the
        // waiting limit below.
        if (elapsed - received_at[t] > SILENCE_S) {
            end_room();
            return;
        }
    }
    heartbeat_timer_ += dt;
    if (heartbeat_timer_ >= HEARTBEAT_S) {
        heartbeat_timer_ = 0.0;
        for (int id : seats)
            if (id >= 0) send_raw(heartbeat_raw_, false, id);
    }
    // No match time builds up until both seats are taken, so the first step starts from an empty
    // accumulator.
    if (!started_match) {
        if (room_age > WAIT_S) end_room();
        if (active) peer->flush();
        return;
    }

    step_match(dt);
    frame_timer_ += dt;
    // A tick landing slightly short of the interval may still send, instead of waiting a whole
    // tick more.
    if (frame_timer_ >= FRAME_S - FRAME_EARLY_S) {
        // Subtracting the full interval keeps the average pace, even when that leaves the timer
        // just below zero. The cap limits the backlog to one frame: 3.4 intervals leave 1, not
        // 2.4.
        frame_timer_ = std::min(frame_timer_ - FRAME_S, FRAME_S);
        send_frames();
        if (!active) return;
    }
    if (room_age > MAX_AGE_S) {
        end_room();
        return;
    }
    peer->flush();
}

} // namespace velkora
