/*
 * Compresses and expands whole messages in one zlib call each, with no stream state kept between
 * calls. Both sides use window bits of −15, which selects DEFLATE without header or checksum, so
 * the two settings must stay alike. Either method leaves `out` empty on failure.
 */
#include "online/net_deflate.h"

#include <zlib.h>

namespace velkora {

bool NetDeflate::deflate(std::string_view raw, std::string& out) {
    out.clear();
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // deflateBound gives room for the worst case, so a single Z_FINISH call can end the stream.
    out.resize(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = ::deflate(&z, Z_FINISH);
    const std::size_t produced = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

bool NetDeflate::inflate(std::string_view compressed, std::size_t expected, std::size_t limit,
                         std::string& out) {
    out.clear();
    // Tested before the resize, so an announced size past `limit` allocates nothing.
    if (expected == 0 || expected > limit || compressed.empty()) return false;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    out.resize(expected);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(expected);
    // A stream of 90 bytes announced as 100 leaves avail_out at 10 and is refused.
    int rc = ::inflate(&z, Z_FINISH);
    // With the output full, a stream that has not ended would give more than announced.
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace velkora
