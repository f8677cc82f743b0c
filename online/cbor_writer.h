#pragma once
// Writes CBOR items straight into a byte buffer, in the forms NetCodec reads: definite lengths,
// text keys, whole numbers, float64 reals, and 2D/3D vectors as tag 86 over little-endian float64.
// The buffer keeps its capacity between messages, so writing allocates nothing once it is large
// enough.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/vec.h"

namespace velkora {

class CborWriter {
public:
    explicit CborWriter(std::string& out) : out_(out) {}

    void map(std::size_t n) { head(5, n); }
    void array(std::size_t n) { head(4, n); }
    void text(std::string_view s) {
        head(3, s.size());
        out_.append(s);
    }
    void bytes(std::string_view s) {
        head(2, s.size());
        out_.append(s);
    }
    void integer(std::int64_t v) {
        if (v >= 0)
            head(0, static_cast<std::uint64_t>(v));
        else
            head(1, static_cast<std::uint64_t>(-(v + 1)));
    }
    void real(double d) {
        out_.push_back(static_cast<char>(0xFB));
        const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
        for (int i = 7; i >= 0; --i)
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void boolean(bool b) { out_.push_back(static_cast<char>(b ? 0xF5 : 0xF4)); }
    void null() { out_.push_back(static_cast<char>(0xF6)); }
    void vec2(Vec2 v) {
        tag_vector(16);
        le(v.x);
        le(v.y);
    }
    void vec3(double x, double y, double z) {
        tag_vector(24);
        le(x);
        le(y);
        le(z);
    }
    // Bytes already encoded as one item.
    void raw(std::string_view item) { out_.append(item); }

private:
    void head(int major, std::uint64_t arg) {
        const auto m = static_cast<unsigned char>(major << 5);
        if (arg < 24) {
            out_.push_back(static_cast<char>(m | arg));
        } else if (arg <= 0xFF) {
            out_.push_back(static_cast<char>(m | 24));
            out_.push_back(static_cast<char>(arg));
        } else if (arg <= 0xFFFF) {
            out_.push_back(static_cast<char>(m | 25));
            be(arg, 2);
        } else if (arg <= 0xFFFFFFFFULL) {
            out_.push_back(static_cast<char>(m | 26));
            be(arg, 4);
        } else {
            out_.push_back(static_cast<char>(m | 27));
            be(arg, 8);
        }
    }
    void be(std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void tag_vector(std::size_t n) {
        out_.push_back(static_cast<char>(0xD8)); // tag, one-byte argument
        out_.push_back(static_cast<char>(86));
        head(2, n);
    }
    void le(double d) {
        const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }

    std::string& out_;
};

} // namespace velkora
