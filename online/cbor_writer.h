#pragma once
// Writes CBOR items straight into a byte buffer, in the forms NetCodec reads: definite lengths,
// text keys, whole numbers, float32/float64 reals, and 2D/3D vectors as tag 86 over little-endian float64.
// The string is storage: items are written from its start through a cursor, and its length is
// only the room written so far, lengthened by whole runs when the cursor reaches it. The message is
// its first size() bytes (view()). Kept from message to message, the storage stops growing at the
// largest message, so writing then allocates and clears nothing.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/vec.h"

namespace velkora {

class CborWriter {
public:
    explicit CborWriter(std::string& store)
        : out_(store), p_(store.data()), end_(store.data() + store.size()) {}
    CborWriter(const CborWriter&) = delete;
    CborWriter& operator=(const CborWriter&) = delete;

    std::size_t size() const { return static_cast<std::size_t>(p_ - out_.data()); }
    std::string_view view() const { return std::string_view(out_.data(), size()); }

    void map(std::size_t n) { head(5, n); }
    void array(std::size_t n) { head(4, n); }
    void text(std::string_view s) {
        head(3, s.size());
        put(s.data(), s.size());
    }
    // A text known when compiling (a record key): its head and characters in one copy.
    template <std::size_t N> void key(const char (&s)[N]) {
        constexpr std::size_t n = N - 1;
        static_assert(n <= 0xFF, "key too long");
        if constexpr (n < 24) {
            char* p = room(1 + n);
            p[0] = static_cast<char>(0x60 | n);
            std::memcpy(p + 1, s, n);
        } else {
            char* p = room(2 + n);
            p[0] = static_cast<char>(0x78);
            p[1] = static_cast<char>(n);
            std::memcpy(p + 2, s, n);
        }
    }
    void bytes(std::string_view s) {
        head(2, s.size());
        put(s.data(), s.size());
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
            char* p = room(5);
            p[0] = static_cast<char>(0xFA);
            big(p + 1, std::bit_cast<std::uint32_t>(f));
            return;
        }
        char* p = room(9);
        p[0] = static_cast<char>(0xFB);
        big(p + 1, std::bit_cast<std::uint64_t>(d));
    }
    void boolean(bool b) { *room(1) = static_cast<char>(b ? 0xF5 : 0xF4); }
    void null() { *room(1) = static_cast<char>(0xF6); }
    void vec2(Vec2 v) {
        // Tag 86, a byte string of 16, then the two values.
        char* p = room(3 + 16);
        p[0] = static_cast<char>(0xD8);
        p[1] = 86;
        p[2] = 0x50;
        le(p + 3, v.x);
        le(p + 11, v.y);
    }
    void vec3(double x, double y, double z) {
        char* p = room(4 + 24);
        p[0] = static_cast<char>(0xD8);
        p[1] = 86;
        p[2] = 0x58;
        p[3] = 24;
        le(p + 4, x);
        le(p + 12, y);
        le(p + 20, z);
    }
    // Bytes already encoded as one item.
    void raw(std::string_view item) { put(item.data(), item.size()); }

private:
    static constexpr std::size_t RUN = 8192;

    // n bytes at the cursor, which moves past them.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
        char* p = p_;
        p_ += n;
        return p;
    }
    // Lengthening within the capacity only writes the new run; past it the string reallocates.
    [[gnu::noinline]] void grow(std::size_t n) {
        const std::size_t at = size();
        out_.resize(at + (n > RUN ? n : RUN));
        p_ = out_.data() + at;
        end_ = out_.data() + out_.size();
    }
    void put(const char* s, std::size_t n) {
        if (n > 0) std::memcpy(room(n), s, n);
    }
    void head(int major, std::uint64_t arg) {
        const auto m = static_cast<unsigned char>(major << 5);
        if (arg < 24) {
            *room(1) = static_cast<char>(m | arg);
            return;
        }
        const int bytes = arg <= 0xFF ? 1 : arg <= 0xFFFF ? 2 : arg <= 0xFFFFFFFFULL ? 4 : 8;
        char* p = room(1 + static_cast<std::size_t>(bytes));
        *p++ = static_cast<char>(m | (bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27));
        for (int i = bytes - 1; i >= 0; --i)
            *p++ = static_cast<char>((arg >> (8 * i)) & 0xFF);
    }
    static void le(char* at, double d) {
        const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at, &u, 8);
        } else {
            for (int i = 0; i < 8; ++i)
                at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        }
    }
    // Most significant byte first, in one store where the compiler can swap the bytes.
    template <typename U> static void big(char* at, U u) {
#if defined(__GNUC__)
        if constexpr (std::endian::native == std::endian::little) {
            if constexpr (sizeof(U) == 4)
                u = __builtin_bswap32(u);
            else
                u = __builtin_bswap64(u);
        }
        std::memcpy(at, &u, sizeof(U));
#else
        for (std::size_t i = 0; i < sizeof(U); ++i)
            at[i] = static_cast<char>((u >> (8 * (sizeof(U) - 1 - i))) & 0xFF);
#endif
    }

    std::string& out_;
    char* p_;   // the cursor
    char* end_; // the end of the room written so far
};

} // namespace velkora
