#pragma once
// Raw DEFLATE (no zlib or gzip wrapper) of match messages.
#include <cstddef>
#include <string>
#include <string_view>

namespace velkora {

class NetDeflate {
public:
    // Compresses `raw` into `out`; false when zlib fails.
    static bool deflate(std::string_view raw, std::string& out);

    // Inflates into exactly `expected` bytes and never more: false when the stream is broken,
    // ends short, would give more, or carries bytes after its end, or when `expected` is 0 or
    // past `limit`.
    static bool inflate(std::string_view compressed, std::size_t expected, std::size_t limit,
                        std::string& out);
};

} // namespace velkora
