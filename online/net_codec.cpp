/*
 * Turns JSON records into CBOR bytes and back, refusing whatever the format leaves out. Encoding
 * first copies the record with to_wire, which packs each vector into a tagged byte string, and
 * then hands the copy to the library writer. Decoding runs the other way: well_formed scans the
 * raw bytes, the library parser builds the value, and from_wire unpacks the vectors. The scan has
 * to come first, because from_wire takes kinds, tags and depth as already checked. No state is
 * kept between calls.
 */
#include "online/net_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace velkora {

namespace {

using Bytes = json::binary_t;

// Shifts fix the byte order at least significant first, whatever the host's own order; get_double
// undoes exactly this.
void put_double(std::vector<std::uint8_t>& out, double d) {
    std::uint64_t u = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

double get_double(const std::uint8_t* p) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return std::bit_cast<double>(u);
}

// An empty array passes too, so callers test the size first.
bool all_reals(const json& a) {
    for (const auto& e : a)
        if (!e.is_number_float()) return false;
    return true;
}

// Copy of a record in which vectors become tagged typed arrays.
bool to_wire(const json& in, json& out, int depth) {
    if (depth > NetCodec::MAX_DEPTH) return false;
    switch (in.type()) {
    case json::value_t::object: {
        out = json::object();
        auto& obj = out.get_ref<json::object_t&>();
        for (const auto& [key, value] : in.get_ref<const json::object_t&>()) {
            // The source map is already sorted, so each key belongs at the end and the hint spares
            // a search.
            auto slot = obj.emplace_hint(obj.end(), key, nullptr);
            if (!to_wire(value, slot->second, depth + 1)) return false;
        }
        return true;
    }
    case json::value_t::array:
        // Only real numbers qualify: [1.0, 2.0] becomes 16 tagged bytes, while [1, 2.0] and a list
        // of four reals stay ordinary arrays.
        if ((in.size() == 2 || in.size() == 3) && all_reals(in)) {
            std::vector<std::uint8_t> raw;
            raw.reserve(in.size() * 8);
            for (const auto& e : in)
                put_double(raw, e.get<double>());
            out = json::binary(std::move(raw), NetCodec::VECTOR_TAG);
            return true;
        }
        {
            out = json::array();
            auto& arr = out.get_ref<json::array_t&>();
            arr.resize(in.size());
            std::size_t i = 0;
            for (const auto& e : in)
                if (!to_wire(e, arr[i++], depth + 1)) return false;
            return true;
        }
    case json::value_t::binary:
        // A subtype becomes a tag on the wire, where from_wire would take the bytes for a vector.
        if (in.get_binary().has_subtype()) return false;
        out = in;
        return true;
    case json::value_t::discarded:
        return false;
    default:
        out = in;
        return true;
    }
}

// Turns tagged typed arrays back into vectors, in place.
void from_wire(json& v) {
    if (v.is_object() || v.is_array()) {
        for (auto& e : v)
            from_wire(e);
    } else if (v.is_binary() && v.get_binary().has_subtype()) {
        const Bytes b = v.get_binary();
        json a = json::array();
        for (std::size_t i = 0; i + 8 <= b.size(); i += 8)
            a.push_back(get_double(b.data() + i));
        v = std::move(a);
    }
}

bool valid_utf8(const unsigned char* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        // C0 and C1 could only start overlong two-byte forms, so the range begins at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            // E2 82 AC builds 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past 0x10FFFF show only once the whole code point
        // is known.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Reads an item head: major type and argument. False on a reserved or indefinite form.
bool read_head(const unsigned char* p, std::size_t n, std::size_t& pos, int& major, int& info,
               std::uint64_t& arg) {
    if (pos >= n) return false;
    const unsigned char b = p[pos++];
    major = b >> 5;
    info = b & 0x1F;
    // Arguments below 24 sit in the first byte itself: 0x82 is major 4 with argument 2.
    if (info < 24) {
        arg = static_cast<std::uint64_t>(info);
        return true;
    }
    std::size_t len;
    switch (info) {
    case 24:
        len = 1;
        break;
    case 25:
        len = 2;
        break;
    case 26:
        len = 4;
        break;
    case 27:
        len = 8;
        break;
    default:
        return false; // reserved forms and indefinite lengths
    }
    // pos never passes n, so this subtraction cannot wrap.
    if (n - pos < len) return false;
    // Most significant byte first: 19 01 00 reads as major 0 with argument 256.
    arg = 0;
    for (std::size_t k = 0; k < len; ++k)
        arg = (arg << 8) | p[pos + k];
    pos += len;
    return true;
}

} // namespace

// An explicit stack replaces recursion. Each pass of the loop either closes a finished container
// or reads one item.
bool NetCodec::well_formed(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t pos = 0;

    // Items still expected in each open container; maps count keys and values, and a key is
    // expected whenever the remaining count of a map is even.
    struct Open {
        std::uint64_t left;
        bool map;
    };
    Open stack[MAX_DEPTH + 1];
    int depth = 0;
    std::uint64_t top_left = 1;

    while (true) {
        std::uint64_t& left = depth == 0 ? top_left : stack[depth - 1].left;
        if (left == 0) {
            if (depth == 0) break;
            --depth;
            continue;
        }
        // Two pairs give left = 4: keys are read at 4 and 2, values at 3 and 1.
        const bool want_key = depth > 0 && stack[depth - 1].map && left % 2 == 0;
        // Counted before the item is read, so that a container pushed below leaves its parent's
        // count already right.
        --left;

        int major, info;
        std::uint64_t arg;
        if (!read_head(p, n, pos, major, info, arg)) return false;
        if (want_key && major != 3) return false;
        switch (major) {
        case 0:
            break;
        case 1:
            // CBOR stores −1 − arg, so this limit keeps the value at or above INT64_MIN.
            if (arg > static_cast<std::uint64_t>(INT64_MAX)) return false;
            break;
        case 2:
            if (arg > n - pos) return false;
            pos += arg;
            break;
        case 3:
            if (arg > n - pos) return false;
            if (!valid_utf8(p + pos, arg)) return false;
            pos += arg;
            break;
        case 4:
        case 5: {
            // Every item takes at least one byte: a count past the bytes left cannot be met.
            const std::uint64_t items = major == 5 ? arg * 2 : arg;
            // For a map, the halved test also rules out an arg whose doubling wrapped, before
            // items is used.
            if (arg > n - pos || (major == 5 && arg > (n - pos) / 2)) return false;
            if (items == 0) break;
            // Empty containers are never pushed, so one may sit inside 48 open ones, which matches
            // the depth to_wire accepts.
            if (depth >= MAX_DEPTH) return false;
            stack[depth++] = {items, major == 5};
            break;
        }
        case 6: {
            // Only a vector: tag 86 on a byte string of two or three float64 values.
            if (arg != VECTOR_TAG) return false;
            // The byte string belongs to the tag's own item, so its head is read here and not
            // counted again.
            int m2, i2;
            std::uint64_t len;
            if (!read_head(p, n, pos, m2, i2, len)) return false;
            if (m2 != 2 || (len != 16 && len != 24) || len > n - pos) return false;
            pos += len;
            break;
        }
        // For floats read_head has already stepped over the payload, so only the form is checked.
        case 7:
            // false, true, null, half, single and double floats
            if (info != 20 && info != 21 && info != 22 && info != 25 && info != 26 && info != 27)
                return false;
            break;
        default:
            return false;
        }
    }
    return pos == n;
}

bool NetCodec::encode(const json& value, std::string& out) {
    out.clear();
    try {
        json wire;
        if (!to_wire(value, wire, 0)) return false;
        std::vector<std::uint8_t> bytes = json::to_cbor(wire);
        out.assign(bytes.begin(), bytes.end());
        return true;
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
}

json NetCodec::decode(std::string_view bytes) {
    if (bytes.empty() || !well_formed(bytes)) return json(json::value_t::discarded);
    try {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        // The arguments ask for all input to be used, no exceptions, and tags kept as subtypes,
        // which from_wire looks for.
        json v = json::from_cbor(p, p + bytes.size(), true, false, json::cbor_tag_handler_t::store);
        if (v.is_discarded()) return v;
        from_wire(v);
        return v;
    } catch (const std::exception&) {
        return json(json::value_t::discarded);
    }
}

json NetCodec::bytes(std::string_view data) {
    return json::binary(std::vector<std::uint8_t>(data.begin(), data.end()));
}

// The view points into `value` and must not outlive it.
std::string_view NetCodec::bytes_of(const json& value) {
    if (!value.is_binary() || value.get_binary().has_subtype()) return {};
    const auto& b = value.get_binary();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

bool NetCodec::is_vector2(const json& v) {
    return v.is_array() && v.size() == 2 && all_reals(v);
}
bool NetCodec::is_vector3(const json& v) {
    return v.is_array() && v.size() == 3 && all_reals(v);
}

} // namespace velkora
