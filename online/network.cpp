/*
 * Opens a match connection, keeps it alive and builds the view simulation from what the room
 * sends. join checks the address and code and opens a transport; tick then polls it, sends the
 * hello once the link is up, reassembles packets and hands whole messages to dispatch. An accepted
 * init builds the simulation, and only after that do frames and notices count. Errors that end the
 * match go through fail, which destroys the transport, so code after a send or a dispatch must
 * look at active again.
 */
#include "online/network.h"

#include <cstdlib>

#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "engine/storage.h"
#include "online/enet_client.h"
#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_fingerprint.h"
#include "online/net_mirror.h"
#include "online/net_piece.h"
#include "online/net_settings.h"
#include "online/websocket_client.h"

namespace velkora {

const char* const Network::TEXT_BAD_SOCKET_ADDRESS = "Adresse sécurisée de partie invalide.";
const char* const Network::TEXT_SOCKET_UNAVAILABLE =
    "Connexion sécurisée indisponible. Réessaie depuis Mes amis.";
const char* const Network::TEXT_BAD_INVITATION = "Invitation de partie invalide.";
const char* const Network::TEXT_NO_ANSWER =
    "Le serveur ne répond pas. Vérifie ta connexion Internet et réessaie depuis Mes amis.";
const char* const Network::TEXT_PEER_LEFT = "L’autre PC s’est déconnecté. Le match est arrêté.";
const char* const Network::TEXT_LOST =
    "Connexion perdue : le match est arrêté. Recréez une partie quand les deux PC sont connectés.";
const char* const Network::TEXT_TOO_LARGE = "Le terrain ou le match dépasse la taille prise en charge.";
const char* const Network::TEXT_REFUSED = "Connexion refusée.";
const char* const Network::TEXT_VERSION = "Version différente sur les deux PC.";
const char* const Network::TEXT_FORMAT = "Format du match invalide.";
const char* const Network::TEXT_BILLES = "Règle de billes invalide.";
const char* const Network::TEXT_LAYOUT = "Le terrain reçu n’est pas valide.";
const char* const Network::TEXT_MATCH = "Le match reçu n’est pas valide.";
const char* const Network::STATUS_SOCKET = "Connexion sécurisée au terrain…";
const char* const Network::STATUS_ENET = "Connexion à l’autre PC…";
const char* const Network::STATUS_CONNECTED = "Connecté. Prépare ton équipe.";

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte "é"
// counts as one character.
std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

// Stops at the lead byte of the first character beyond the limit, so a character is not split:
// "équipe" cut to 2 returns the three bytes of "éq". A text within the limit comes back unchanged,
// which lets callers compare result and input as a length check.
std::string cut_text(const std::string& text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == max_chars) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

Network::Network() {
    targets.reserve(10);
}

Network::~Network() {
    close();
}

bool Network::is_room_ticket(const std::string& code) {
    return utf8_length(code) > 20;
}

// Secure addresses are compared whole, so only the four ports 27850 to 27853 under the current
// socket origin match, with nothing added after the port.
bool Network::allowed_socket_address(const std::string& address) {
    const std::string base = NetSettings::socket_origin() + "/game-socket/";
    for (int port = 27850; port <= 27853; ++port)
        if (address == base + std::to_string(port)) return true;
    // A plain loopback socket only for local play: the test folder in use and a loopback game API.
    if (!Storage::test_data_active() || !starts_with(address, "ws://127.0.0.1:")) return false;
    const std::string api = NetSettings::game_api_origin();
    for (const char* local : {"http://127.0.0.1:", "https://127.0.0.1:", "http://[::1]:", "https://[::1]:"})
        if (starts_with(api, local)) return true;
    return false;
}

bool Network::valid_ipv4(const std::string& address) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        // Reading stops after a fourth digit: that is enough to fail the length test below, and it
        // keeps value from overflowing on a long run of digits.
        while (i < address.size() && address[i] >= '0' && address[i] <= '9' && digits < 4) {
            value = value * 10 + (address[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == address.size()) break;
        if (address[i] != '.' || parts == 4) return false;
        ++i;
    }
    return parts == 4;
}

// The fingerprint goes out in the hello and is compared again in receive_init, so
// catalogue_in_force has to be set before join calls this.
void Network::configure(const MatchData& data) {
    fingerprint = NetFingerprint::compute(data.rules, catalogue_in_force);
}

// The address chooses the transport: a ws or wss prefix means WebSocket and needs a ticket,
// anything else must be an IPv4 address for ENet with a ticket or a six-digit code. A return of
// JOIN_OK only means that opening has begun; the handshake is completed later by tick.
int Network::join(const MatchData& data, const std::string& address, const std::string& room_code, int port) {
    configure(data);
    source_data = data;
    dedicated_client = is_room_ticket(room_code);

    if (starts_with(address, "wss://") || starts_with(address, "ws://")) {
        if (!dedicated_client || !allowed_socket_address(address)) {
            fail(TEXT_BAD_SOCKET_ADDRESS);
            return JOIN_INVALID_ADDRESS;
        }
        // The transport stays local until open succeeds, so a failed attempt is destroyed on
        // return and peer does not hold it.
        auto ws = std::make_unique<WebSocketClient>();
        if (!ws->open(address)) {
            fail(TEXT_SOCKET_UNAVAILABLE);
            return JOIN_UNAVAILABLE;
        }
        peer = std::move(ws);
        // Copied now because close destroys the peer, while the diagnostic still needs the kind
        // after a failure.
        transport_kind = peer->kind();
        active = true;
        code = room_code;
        status = STATUS_SOCKET;
        return JOIN_OK;
    }

    bool code_ok = dedicated_client;
    if (!code_ok && room_code.size() == 6) {
        code_ok = true;
        for (char c : room_code)
            if (c < '0' || c > '9') code_ok = false;
    }
    if (!valid_ipv4(address) || !code_ok) {
        fail(TEXT_BAD_INVITATION);
        return JOIN_INVALID_CODE;
    }
    auto enet = std::make_unique<EnetClient>();
    // The range is tested before the cast to 16 bits, where 70000 would turn into port 4464.
    if (port < 1 || port > 65535 || !enet->open(address, static_cast<std::uint16_t>(port))) {
        fail(TEXT_NO_ANSWER);
        return JOIN_NO_ANSWER;
    }
    peer = std::move(enet);
    transport_kind = peer->kind();
    active = true;
    code = room_code;
    status = STATUS_ENET;
    return JOIN_OK;
}

// Leaves failure, status, sim and was_connected as they are, so the shell can still read them. A
// second call finds no peer and just repeats the resets. Pieces of unfinished messages are dropped
// with the connection.
void Network::close() {
    active = false;
    connected = false;
    if (peer) {
        peer->close();
        peer.reset();
    }
    fragments.clear();
}

// Resets peer, so a caller must not touch the transport after this returns. The texts are stored
// first and close leaves them alone.
void Network::fail(const std::string& message) {
    failure = message;
    status = message;
    close();
}

// Encodes, compresses, then cuts the message into pieces. With no open connection or no such
// destination the message is dropped without an error; a message that is too large ends the match
// through fail, so callers have to check active afterwards.
void Network::send(const json& message, bool reliable, int target) {
    if (!active || !peer) return;
    // Any negative target, including the default -1, means the room.
    const int dest = target < 0 ? NetTransport::ROOM : target;
    if (!peer->has_peer(dest)) return;
    if (peer->reliable_only() && !peer->can_send(dest)) return;

    std::string raw;
    if (!NetCodec::encode(message, raw)) return;
    // This limit is on the encoded size before compression; the one below is on the compressed
    // size, and a message has to pass both.
    if (raw.size() > MAX_PACKET) {
        fail(TEXT_TOO_LARGE);
        return;
    }
    std::string compressed;
    if (!NetDeflate::deflate(raw, compressed)) return;
    // A receiver takes at most MAX_COUNT pieces of one message: a message that compresses poorly
    // would be sent only to be dropped.
    if (compressed.size() > static_cast<std::size_t>(NetPiece::MAX_COUNT) * NetPiece::CHUNK) {
        fail(TEXT_TOO_LARGE);
        return;
    }
    // One number per message: its pieces all carry it.
    ++packet_seq;
    for (const std::string& packet : NetPiece::cut(packet_seq, raw.size(), compressed)) {
        if (peer->reliable_only() && !peer->can_send(dest)) break;
        if (!peer->send(dest, packet, reliable)) break;
    }
}

json Network::ravu_packet() const {
    json ids = json::array();
    if (source_data.squad.is_array())
        for (const auto& p : source_data.squad) {
            if (ids.size() == 5) break;
            // An entry without an id still adds an empty text, so the ids after it keep their
            // position in the squad.
            ids.push_back(p.is_object() && p.contains("id") ? p["id"] : json(""));
        }
    return {{"ids", ids}, {"name", source_data.team_name}, {"outfit", source_data.outfit}};
}

// The order matters: link state first, then the hello, then received messages, then time-outs, and
// only a connected match goes on to the heartbeat and smoothing. elapsed is the clock for the
// time-outs and advances only here, by dt.
void Network::tick(double dt) {
    if (!active) return;
    elapsed += dt;
    if (!peer || peer->is_disconnected()) {
        fail(connected ? TEXT_PEER_LEFT : TEXT_NO_ANSWER);
        return;
    }
    peer->poll();
    // Polling can run callbacks, so active is read again before peer is used.
    if (!active) return;
    if (peer->is_disconnected()) {
        fail(TEXT_PEER_LEFT);
        return;
    }
    if (peer->is_connected() && !sent_hello) {
        send({{"type", "hello"},
              {"version", VERSION},
              {"fingerprint", fingerprint},
              {"code", code},
              {"ravu", ravu_packet()}},
             true);
        // Set after the first attempt, so the hello is not repeated on later ticks.
        sent_hello = true;
        if (!active) return;
    }

    NetPacket packet;
    // The cap keeps a burst of packets from holding up the frame; what is left waits for the next
    // tick. active and peer are part of the condition because a dispatched message can call fail,
    // which resets peer.
    for (std::size_t read = 0; read < MAX_READ && active && peer && peer->receive(packet); ++read) {
        if (packet.data.size() > NetPiece::MAX_PACKET) continue;
        if (packet.sender != NetTransport::ROOM) continue;
        // A result that is not an object with a text "type" is skipped before last_receive is
        // updated, so such packets do not postpone the silence time-out. dispatch relies on this
        // check when it takes the type by reference.
        const json message = fragments.take(packet.sender, packet.data, elapsed);
        if (!message.is_object()) continue;
        auto type = message.find("type");
        if (type == message.end() || !type->is_string()) continue;
        last_receive = elapsed;
        dispatch(message);
    }
    if (!active) return;
    if (!connected) {
        if (elapsed > HANDSHAKE_S) fail(TEXT_NO_ANSWER);
        return;
    }
    // The limit is 25 s with a ticket and 8 s with a six-digit code. With a code and a last
    // message at 5.0, the match ends once elapsed passes 13.0.
    if (elapsed - last_receive > (dedicated_client ? SILENCE_TICKET_S : SILENCE_CODE_S)) {
        fail(TEXT_LOST);
        return;
    }
    ping_timer += dt;
    if (ping_timer >= HEARTBEAT_S) {
        // Reset to zero and not reduced by the interval, so a frame of 2.5 s sends one heartbeat
        // and not two. They go unreliably, since the next one follows a second later.
        ping_timer = 0.0;
        send({{"type", "heartbeat"}}, false);
        if (!active) return;
    }
    smooth(dt);
    if (peer) peer->flush();
}

// Messages count only in their own stage: init before the connection is made, frame and notice
// after it. A second init or an early frame is ignored, as is an unknown type.
void Network::dispatch(const json& message) {
    const std::string& type = message["type"].get_ref<const std::string&>();
    if (type == "rejected") {
        auto t = message.find("text");
        fail(t != message.end() && t->is_string() ? cut_text(t->get<std::string>(), 250)
                                                  : std::string(TEXT_REFUSED));
    } else if (type == "init") {
        if (!connected) receive_init(message);
    } else if (type == "frame") {
        if (connected) receive_frame(message);
    } else if (type == "notice") {
        auto t = message.find("text");
        if (connected && t != message.end() && t->is_string())
            notices.push_back(cut_text(t->get<std::string>(), 200));
    }
}

// Checks everything in the message before building anything, and sets connected last. Any refusal
// calls fail, so the match is either fully set up or closed.
void Network::receive_init(const json& m) {
    const auto version = m.find("version");
    const auto fp = m.find("fingerprint");
    if (version == m.end() || !version->is_string() || *version != VERSION || fp == m.end() ||
        !fp->is_string() || *fp != fingerprint) {
        fail(TEXT_VERSION);
        return;
    }
    const json race_to = m.contains("race_to") ? m["race_to"] : json(4);
    // Absent means 4. The value is compared as a real, so 4 and 4.0 are both taken, and nothing
    // but 2 or 4 passes.
    if (!race_to.is_number() || (race_to.get<double>() != 2.0 && race_to.get<double>() != 4.0)) {
        fail(TEXT_FORMAT);
        return;
    }
    const json billes = m.contains("billes_comptees") ? m["billes_comptees"] : json(false);
    if (!billes.is_boolean()) {
        fail(TEXT_BILLES);
        return;
    }
    const json layout = m.contains("layout") ? m["layout"] : json::object();
    if (!valid_layout(layout)) {
        fail(TEXT_LAYOUT);
        return;
    }

    // Rules, rosters, names and outfits come from this coach's own data; the layout is the one
    // part taken from the message.
    MatchData view;
    view.rules = source_data.rules;
    view.roster = source_data.roster;
    view.catalog = source_data.catalog;
    view.squad = source_data.squad;
    view.enemy_squad = source_data.enemy_squad;
    view.team_name = source_data.team_name;
    view.enemy_name = source_data.enemy_name;
    view.outfit = source_data.outfit;
    view.enemy_outfit = source_data.enemy_outfit;
    const bool local = m.contains("layout_is_local") && m["layout_is_local"] == true;
    // The layout is mirrored unless the message marks it as local with a true boolean.
    view.layouts = json::array({local ? layout : NetMirror::mirror_layout(layout)});
    view_data = std::move(view);

    auto s = std::make_shared<Simulation>();
    s->network_match = true;
    if (!s->setup(view_data, 0, 1, 1)) {
        fail(TEXT_MATCH);
        return;
    }
    s->configure_format(static_cast<int>(race_to.get<double>()));
    s->configure_ammo(billes.get<bool>());
    // Set before the first frame is applied, because the player checks compare each record with
    // the players of sim when there is one.
    sim = std::move(s);
    if (!apply_frame(m.contains("frame") ? m["frame"] : json())) {
        fail(TEXT_MATCH);
        return;
    }
    connected = true;
    was_connected = true;
    started = true;
    status = STATUS_CONNECTED;
}

} // namespace velkora
