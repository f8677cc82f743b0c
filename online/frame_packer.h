#pragma once
// The room's sending path for encoded messages: DEFLATE with reused compressors, then pieces of
// 900 bytes written into one reused buffer and handed to the transport. Nothing is allocated
// here once the buffers have grown.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "online/net_transport.h"

struct z_stream_s;
struct isal_zstream;
struct isal_hufftables;
struct isal_huff_histogram;

namespace velkora {

class FramePacker {
public:
    // Messages up to this size go through zlib: a frame's Huffman header would outweigh them.
    static constexpr std::size_t SMALL = 2048;
    // The codes of large messages are made again from the message at hand this often.
    static constexpr std::size_t RECODE_EVERY = 128;

    FramePacker();
    ~FramePacker();
    FramePacker(const FramePacker&) = delete;
    FramePacker& operator=(const FramePacker&) = delete;

    // A message's first bytes, deflated once while they stay the same: their DEFLATE blocks end on
    // a full flush, so the rest of each message, deflated by a fresh stream, follows them into one
    // valid stream.
    struct Prefix {
        std::uint64_t version = ~std::uint64_t{0};
        std::size_t raw_size = 0;
        std::string compressed;
    };

    // Deflates the raw message and sends its pieces, numbered `seq`, to `target`; false when
    // compression fails or a piece cannot go (the rest is then not sent). With a prefix, the
    // first `prefix_size` bytes are taken from it (deflated again when `version` changed).
    bool send(NetTransport& transport, int target, std::int64_t seq, std::string_view raw, bool reliable,
              Prefix* prefix = nullptr, std::size_t prefix_size = 0, std::uint64_t version = 0);

    std::size_t last_compressed() const { return compressed_size_; }
    std::size_t last_pieces() const { return pieces_; }
    // The last send failed because the message compressed to more pieces than a receiver takes.
    bool oversized() const { return oversized_; }

    // One piece as NetPiece::encode writes it.
    static void write_piece(std::string& out, std::int64_t seq, std::size_t index, std::size_t count,
                            std::size_t raw_size, std::string_view chunk);

private:
    // zlib at its best level for what is deflated rarely or is small: prefixes (their blocks end
    // on a full flush) and short messages.
    std::unique_ptr<z_stream_s> z_;
    // ISA-L's fastest level for the rest, with Huffman codes made from our own messages: every
    // symbol keeps a code, so any input can be encoded with them.
    std::unique_ptr<isal_zstream> fast_;
    std::unique_ptr<isal_hufftables> codes_;
    std::unique_ptr<isal_huff_histogram> histogram_;
    std::size_t large_sent_ = 0;
    bool ready_ = false;
    std::string compressed_;
    std::string piece_; // storage: each piece is written from its start
    std::string small_raw_, small_packed_; // the last short message and its deflated bytes
    std::size_t compressed_size_ = 0;

    bool zlib_into(std::string_view raw, std::size_t at, bool finish);
    bool deflate_tail(std::string_view raw, std::size_t at);
    bool deflate_small(std::string_view raw, std::size_t at);
    bool make_codes(std::string_view raw);

    std::size_t pieces_ = 0;
    bool oversized_ = false;
};

// The room's reading path for one-piece messages: a piece read in place and inflated into one
// reused buffer.
class PieceReader {
public:
    PieceReader();
    ~PieceReader();
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    struct Piece {
        std::int64_t seq = 0, index = 0, count = 0, raw_size = 0;
        std::string_view chunk;
    };
    // Reads [seq, index, count, raw size, chunk] without copying; false for anything else.
    static bool read(std::string_view packet, Piece& out);
    // Inflates into exactly `expected` bytes (see NetDeflate::inflate); the result stays valid
    // until the next call.
    bool inflate(std::string_view compressed, std::size_t expected, std::string_view& out);

private:
    std::unique_ptr<z_stream_s> z_;
    bool ready_ = false;
    std::string raw_;
};

} // namespace velkora
