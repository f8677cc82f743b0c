/*
 * Splits a compressed message into numbered packets and reads one packet back. cut fills a
 * NetPiece for each chunk and encode writes it as an array of five, whose order decode relies on.
 * Joining the pieces again is left to the caller.
 */
#include "online/net_piece.h"

#include "online/net_codec.h"

namespace velkora {

std::string NetPiece::encode() const {
    json a = json::array({seq, index, count, raw_size, NetCodec::bytes(chunk)});
    std::string out;
    NetCodec::encode(a, out);
    return out;
}

bool NetPiece::decode(std::string_view packet, NetPiece& out) {
    const json v = NetCodec::decode(packet);
    if (!v.is_array() || v.size() != 5) return false;
    std::int64_t n[4];
    for (int i = 0; i < 4; ++i) {
        const json& e = v[static_cast<std::size_t>(i)];
        // is_number_integer is true for unsigned values too, so this test comes first; values past
        // INT64_MAX would turn negative in the cast.
        if (e.is_number_unsigned()) {
            if (e.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
            n[i] = static_cast<std::int64_t>(e.get<std::uint64_t>());
        } else if (e.is_number_integer()) {
            n[i] = e.get<std::int64_t>();
        } else {
            return false;
        }
    }
    const json& c = v[4];
    if (!c.is_binary() || c.get_binary().has_subtype()) return false;
    // Assigned only after every check, so a refused packet leaves `out` as it was.
    out.seq = n[0];
    out.index = n[1];
    out.count = n[2];
    out.raw_size = n[3];
    out.chunk.assign(NetCodec::bytes_of(c));
    return true;
}

std::vector<std::string> NetPiece::cut(std::int64_t seq, std::size_t raw_size, std::string_view compressed) {
    std::vector<std::string> packets;
    // Rounds up: 2000 bytes give 3 pieces of 900, 900 and 200, and empty input gives none.
    const std::size_t count = (compressed.size() + CHUNK - 1) / CHUNK;
    packets.reserve(count);
    NetPiece p;
    p.seq = seq;
    p.count = static_cast<std::int64_t>(count);
    p.raw_size = static_cast<std::int64_t>(raw_size);
    for (std::size_t i = 0; i < count; ++i) {
        p.index = static_cast<std::int64_t>(i);
        p.chunk.assign(compressed.substr(i * CHUNK, CHUNK));
        packets.push_back(p.encode());
    }
    return packets;
}

} // namespace velkora
