#pragma once
// Writes CBOR items straight into a byte buffer, in the forms NetCodec reads: definite lengths,
// text keys, whole numbers, float32/float64 reals, and 2D/3D vectors as tag 86 over little-endian float64.
// The string is storage: items are written from its start through a cursor, and its length is
// only the room written so far, lengthened by whole runs when the cursor reaches it. The message is
// its first size() bytes (view()). Kept from message to message, the storage stops growing at the
// largest message, so writing then allocates and clears nothing. A record of known largest size
// can be written through a CborCursor, without a check per item.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/vec.h"

namespace velkora {

// The items, each written at a pointer that it returns moved past it. A caller makes room first:
// at most MAX_HEAD bytes for a head, MAX_REAL for a real, VEC2 for a 2D vector.
namespace cbor_at {

constexpr std::size_t MAX_HEAD = 9;
constexpr std::size_t MAX_REAL = 9;
constexpr std::size_t VEC2 = 19;

// Most significant byte first, in one store where the compiler can swap the bytes.
template <typename U> inline void big(char* at, U u) {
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

inline void le(char* at, double d) {
    const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &u, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
}

inline char* head(char* p, int major, std::uint64_t arg) {
    const auto m = static_cast<unsigned char>(major << 5);
    if (arg < 24) {
        *p = static_cast<char>(m | arg);
        return p + 1;
    }
    const int bytes = arg <= 0xFF ? 1 : arg <= 0xFFFF ? 2 : arg <= 0xFFFFFFFFULL ? 4 : 8;
    *p++ = static_cast<char>(m | (bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27));
    for (int i = bytes - 1; i >= 0; --i)
        *p++ = static_cast<char>((arg >> (8 * i)) & 0xFF);
    return p;
}

inline char* integer(char* p, std::int64_t v) {
    return v >= 0 ? head(p, 0, static_cast<std::uint64_t>(v)) : head(p, 1, static_cast<std::uint64_t>(-(v + 1)));
}

// A real as a float32 when that keeps its exact value (as nlohmann's own encoder does), else as a
// float64: the decoded value is the same, and frames get smaller.
inline char* real(char* p, double d) {
    const auto f = static_cast<float>(d);
    if (static_cast<double>(f) == d) {
        p[0] = static_cast<char>(0xFA);
        big(p + 1, std::bit_cast<std::uint32_t>(f));
        return p + 5;
    }
    p[0] = static_cast<char>(0xFB);
    big(p + 1, std::bit_cast<std::uint64_t>(d));
    return p + MAX_REAL;
}

// Tag 86, a byte string of 16, then the two values.
inline char* vec2(char* p, Vec2 v) {
    p[0] = static_cast<char>(0xD8);
    p[1] = 86;
    p[2] = 0x50;
    le(p + 3, v.x);
    le(p + 11, v.y);
    return p + VEC2;
}

// A text known when compiling (a record key): its head and characters in one copy.
template <std::size_t N> constexpr std::size_t key_size() {
    static_assert(N - 1 <= 0xFF, "key too long");
    return N - 1 < 24 ? N : N + 1;
}
template <std::size_t N> inline char* key(char* p, const char (&s)[N]) {
    constexpr std::size_t n = N - 1;
    if constexpr (n < 24) {
        p[0] = static_cast<char>(0x60 | n);
        std::memcpy(p + 1, s, n);
    } else {
        p[0] = static_cast<char>(0x78);
        p[1] = static_cast<char>(n);
        std::memcpy(p + 2, s, n);
    }
    return p + key_size<N>();
}

inline char* text(char* p, int major, std::string_view s) {
    p = head(p, major, s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

} // namespace cbor_at

class CborWriter {
public:
    explicit CborWriter(std::string& store)
        : out_(store), p_(store.data()), end_(store.data() + store.size()) {}
    CborWriter(const CborWriter&) = delete;
    CborWriter& operator=(const CborWriter&) = delete;

    std::size_t size() const { return static_cast<std::size_t>(p_ - out_.data()); }
    std::string_view view() const { return std::string_view(out_.data(), size()); }

    void map(std::size_t n) { p_ = cbor_at::head(room(cbor_at::MAX_HEAD), 5, n); }
    void array(std::size_t n) { p_ = cbor_at::head(room(cbor_at::MAX_HEAD), 4, n); }
    void text(std::string_view s) { p_ = cbor_at::text(room(cbor_at::MAX_HEAD + s.size()), 3, s); }
    template <std::size_t N> void key(const char (&s)[N]) { p_ = cbor_at::key(room(cbor_at::key_size<N>()), s); }
    void bytes(std::string_view s) { p_ = cbor_at::text(room(cbor_at::MAX_HEAD + s.size()), 2, s); }
    void integer(std::int64_t v) { p_ = cbor_at::integer(room(cbor_at::MAX_HEAD), v); }
    void real(double d) { p_ = cbor_at::real(room(cbor_at::MAX_REAL), d); }
    void boolean(bool b) {
        *room(1) = static_cast<char>(b ? 0xF5 : 0xF4);
        ++p_;
    }
    void null() {
        *room(1) = static_cast<char>(0xF6);
        ++p_;
    }
    void vec2(Vec2 v) { p_ = cbor_at::vec2(room(cbor_at::VEC2), v); }
    void vec3(double x, double y, double z) {
        char* p = room(4 + 24);
        p[0] = static_cast<char>(0xD8);
        p[1] = 86;
        p[2] = 0x58;
        p[3] = 24;
        cbor_at::le(p + 4, x);
        cbor_at::le(p + 12, y);
        cbor_at::le(p + 20, z);
        p_ = p + 28;
    }
    // Bytes already encoded as one item.
    void raw(std::string_view item) {
        if (item.empty()) return;
        std::memcpy(room(item.size()), item.data(), item.size());
        p_ += item.size();
    }

    // Room for `n` bytes at the cursor, for a CborCursor to write into; then done() with its end.
    char* reserve(std::size_t n) { return room(n); }
    void done(char* end) { p_ = end; }

private:
    static constexpr std::size_t RUN = 8192;

    // At least n bytes of room at the cursor, which does not move.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
        return p_;
    }
    // Lengthening within the capacity only writes the new run; past it the string reallocates.
    [[gnu::noinline]] void grow(std::size_t n) {
        const std::size_t at = size();
        out_.resize(at + (n > RUN ? n : RUN));
        p_ = out_.data() + at;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* p_;   // the cursor
    char* end_; // the end of the room written so far
};

// The same items at a cursor of its own, kept in a register, into room made beforehand
// (CborWriter::reserve) for the largest that will be written: no check per item.
class CborCursor {
public:
    explicit CborCursor(char* p) : p_(p) {}
    char* end() const { return p_; }

    void map(std::size_t n) { p_ = cbor_at::head(p_, 5, n); }
    void array(std::size_t n) { p_ = cbor_at::head(p_, 4, n); }
    void text(std::string_view s) { p_ = cbor_at::text(p_, 3, s); }
    template <std::size_t N> void key(const char (&s)[N]) { p_ = cbor_at::key(p_, s); }
    void integer(std::int64_t v) { p_ = cbor_at::integer(p_, v); }
    void real(double d) { p_ = cbor_at::real(p_, d); }
    void boolean(bool b) { *p_++ = static_cast<char>(b ? 0xF5 : 0xF4); }
    void vec2(Vec2 v) { p_ = cbor_at::vec2(p_, v); }

private:
    char* p_;
};

} // namespace velkora
