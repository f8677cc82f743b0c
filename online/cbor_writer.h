#pragma once
// Writes CBOR items straight into a byte buffer, in the forms NetCodec reads: definite lengths,
// text keys, whole numbers, float32/float64 reals, and 2D/3D vectors as tag 86 over little-endian float64.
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
    // A real as a float32 when that keeps its exact value (as nlohmann's own encoder does), else
    // as a float64: the decoded value is the same, and frames get smaller.
    void real(double d) {
        const auto f = static_cast<float>(d);
        if (static_cast<double>(f) == d) {
            char b[5];
            b[0] = static_cast<char>(0xFA);
            const std::uint32_t u = std::bit_cast<std::uint32_t>(f);
            for (int i = 0; i < 4; ++i)
                b[1 + i] = static_cast<char>((u >> (8 * (3 - i))) & 0xFF);
            out_.append(b, sizeof b);
            return;
        }
        char b[9];
        b[0] = static_cast<char>(0xFB);
        const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i)
            b[1 + i] = static_cast<char>((u >> (8 * (7 - i))) & 0xFF);
        out_.append(b, sizeof b);
    }
    void boolean(bool b) { out_.push_back(static_cast<char>(b ? 0xF5 : 0xF4)); }
    void null() { out_.push_back(static_cast<char>(0xF6)); }
    void vec2(Vec2 v) {
        // Tag 86, a byte string of 16, then the two values.
        char b[3 + 16] = {static_cast<char>(0xD8), 86, 0x50};
        le(b + 3, v.x);
        le(b + 11, v.y);
        out_.append(b, sizeof b);
    }
    void vec3(double x, double y, double z) {
        char b[4 + 24] = {static_cast<char>(0xD8), 86, 0x58, 24};
        le(b + 4, x);
        le(b + 12, y);
        le(b + 20, z);
        out_.append(b, sizeof b);
    }
    // Bytes already encoded as one item.
    void raw(std::string_view item) { out_.append(item); }

private:
    void head(int major, std::uint64_t arg) {
        const auto m = static_cast<unsigned char>(major << 5);
        char b[9];
        int n = 0;
        if (arg < 24) {
            b[n++] = static_cast<char>(m | arg);
        } else {
            const int bytes = arg <= 0xFF ? 1 : arg <= 0xFFFF ? 2 : arg <= 0xFFFFFFFFULL ? 4 : 8;
            b[n++] = static_cast<char>(m | (bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27));
            for (int i = bytes - 1; i >= 0; --i)
                b[n++] = static_cast<char>((arg >> (8 * i)) & 0xFF);
        }
        out_.append(b, static_cast<std::size_t>(n));
    }
    static void le(char* at, double d) {
        const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i)
            at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }

    std::string& out_;
};

} // namespace velkora
