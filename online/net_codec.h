#pragma once
// Byte encoding of match messages: CBOR with nlohmann-json.
//
// In records, a 2D or 3D vector is a JSON array of exactly two or three real numbers. On the
// wire it travels as a tagged typed array (tag 86: little-endian float64 values in a byte
// string of 16 or 24 bytes), so that vectors, lists, whole and real numbers stay apart.
// Byte strings are JSON binary values without subtype. Anything else is refused: undefined
// and other simple values, indefinite lengths, other tags, non-text map keys, invalid UTF-8,
// nesting deeper than MAX_DEPTH, bytes left over after the value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class NetCodec {
public:
    static constexpr std::uint64_t VECTOR_TAG = 86;
    static constexpr int MAX_DEPTH = 48;

    // Encodes a record; false (out emptied) for a value it cannot carry (a binary value with
    // a subtype, a discarded value, nesting past MAX_DEPTH).
    static bool encode(const json& value, std::string& out);

    // Decodes bytes made by encode; a discarded value when they are anything else.
    static json decode(std::string_view bytes);

    // True when the bytes hold exactly one value of the accepted kinds (no allocation).
    static bool well_formed(std::string_view bytes);

    // A byte string value.
    static json bytes(std::string_view data);
    // The bytes of a byte string value (empty for anything else).
    static std::string_view bytes_of(const json& value);

    static bool is_vector2(const json& v);
    static bool is_vector3(const json& v);
};

} // namespace velkora
