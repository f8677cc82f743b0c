#pragma once
// One transport packet of a match message: [message number, index, count, raw size, chunk].
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkora {

struct NetPiece {
    static constexpr std::size_t CHUNK = 900;       // compressed bytes per piece
    static constexpr std::size_t MAX_PACKET = 1200; // largest packet read
    static constexpr std::size_t MAX_RAW = 262144;  // largest encoded message
    static constexpr std::int64_t MAX_COUNT = 128;  // pieces of one message

    std::int64_t seq = 0;
    std::int64_t index = 0;
    std::int64_t count = 0;
    std::int64_t raw_size = 0;
    std::string chunk;

    // The encoded packet.
    std::string encode() const;
    // Reads a packet: false unless it is an array of five whose first four values are whole
    // numbers and whose last is a byte string (bounds are the receiver's to check).
    static bool decode(std::string_view packet, NetPiece& out);

    // Cuts a compressed message into encoded packets of CHUNK bytes each.
    static std::vector<std::string> cut(std::int64_t seq, std::size_t raw_size, std::string_view compressed);
};

} // namespace velkora
