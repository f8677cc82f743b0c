#include "online/frame_packer.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>

#include "online/cbor_writer.h"
#include "online/net_piece.h"

namespace velkora {

FramePacker::FramePacker()
    : z_(std::make_unique<z_stream_s>()), fast_(std::make_unique<isal_zstream>()),
      codes_(std::make_unique<isal_hufftables>()), histogram_(std::make_unique<isal_huff_histogram>()) {
    *z_ = z_stream_s{};
    ready_ = deflateInit2(z_.get(), Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    compressed_.reserve(NetPiece::MAX_RAW + 4096);
    piece_.reserve(NetPiece::MAX_PACKET);
    small_raw_.reserve(SMALL);
    small_packed_.reserve(SMALL + 64);
}

FramePacker::~FramePacker() {
    if (ready_) deflateEnd(z_.get());
}

namespace {

// The piece from the start of `store`; its size.
std::size_t piece_into(std::string& store, std::int64_t seq, std::size_t index, std::size_t count,
                       std::size_t raw_size, std::string_view chunk) {
    CborWriter w(store);
    w.array(5);
    w.integer(seq);
    w.integer(static_cast<std::int64_t>(index));
    w.integer(static_cast<std::int64_t>(count));
    w.integer(static_cast<std::int64_t>(raw_size));
    w.bytes(chunk);
    return w.size();
}

} // namespace

void FramePacker::write_piece(std::string& out, std::int64_t seq, std::size_t index, std::size_t count,
                              std::size_t raw_size, std::string_view chunk) {
    out.resize(piece_into(out, seq, index, count, raw_size, chunk));
}

// zlib: deflates `raw` into compressed_ from byte `at`, as a whole stream (`finish`) or as blocks
// ending on a full flush (byte aligned, none final); compressed_size_ ends after it.
bool FramePacker::zlib_into(std::string_view raw, std::size_t at, bool finish) {
    if (deflateReset(z_.get()) != Z_OK) return false;
    const std::size_t bound = at + deflateBound(z_.get(), static_cast<uLong>(raw.size())) + 16;
    if (compressed_.size() < bound) compressed_.resize(bound);
    z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z_->avail_in = static_cast<uInt>(raw.size());
    z_->next_out = reinterpret_cast<Bytef*>(compressed_.data() + at);
    z_->avail_out = static_cast<uInt>(compressed_.size() - at);
    const int rc = deflate(z_.get(), finish ? Z_FINISH : Z_FULL_FLUSH);
    if (finish ? rc != Z_STREAM_END : rc != Z_OK || z_->avail_in != 0) return false;
    compressed_size_ = at + z_->total_out;
    return true;
}

// Codes for the symbols of `raw` as ISA-L's fastest level finds them; symbols it lacks keep
// longer codes.
bool FramePacker::make_codes(std::string_view raw) {
    *histogram_ = isal_huff_histogram{};
    isal_update_histogram(reinterpret_cast<std::uint8_t*>(const_cast<char*>(raw.data())),
                          static_cast<int>(raw.size()), histogram_.get());
    return isal_create_hufftables(codes_.get(), histogram_.get()) == 0;
}

// Deflates `raw` as a whole stream of its own (no back reference before it, final block last) into
// compressed_ from byte `at`; compressed_size_ ends after it.
bool FramePacker::deflate_tail(std::string_view raw, std::size_t at) {
    if (raw.size() <= SMALL) return deflate_small(raw, at);
    if (large_sent_ % RECODE_EVERY == 0 && !make_codes(raw)) return false;
    ++large_sent_;
    // Stored blocks bound what incompressible input takes.
    const std::size_t bound = at + raw.size() + raw.size() / 1024 + 1024;
    if (compressed_.size() < bound) compressed_.resize(bound);
    isal_zstream& z = *fast_;
    isal_deflate_stateless_init(&z);
    z.level = 0;
    z.hufftables = codes_.get();
    z.gzip_flag = IGZIP_DEFLATE;
    z.flush = NO_FLUSH;
    z.end_of_stream = 1;
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<std::uint32_t>(raw.size());
    z.next_out = reinterpret_cast<std::uint8_t*>(compressed_.data() + at);
    z.avail_out = static_cast<std::uint32_t>(compressed_.size() - at);
    if (isal_deflate_stateless(&z) != COMP_OK || z.avail_in != 0) return false;
    compressed_size_ = at + z.total_out;
    return true;
}

// The same with zlib, for short messages. The last one's bytes are kept: a heartbeat is the same
// every time, and a fresh deflate would first clear zlib's tables.
bool FramePacker::deflate_small(std::string_view raw, std::size_t at) {
    if (raw == small_raw_) {
        if (compressed_.size() < at + small_packed_.size()) compressed_.resize(at + small_packed_.size());
        std::copy(small_packed_.begin(), small_packed_.end(), compressed_.begin() + static_cast<std::ptrdiff_t>(at));
        compressed_size_ = at + small_packed_.size();
        return true;
    }
    if (!zlib_into(raw, at, true)) return false;
    small_raw_.assign(raw);
    small_packed_.assign(compressed_.data() + at, z_->total_out);
    return true;
}

bool FramePacker::send(NetTransport& transport, int target, std::int64_t seq, std::string_view raw,
                       bool reliable, Prefix* prefix, std::size_t prefix_size, std::uint64_t version) {
    oversized_ = false;
    if (!ready_ || raw.empty()) return false;
    std::size_t at = 0;
    if (prefix && prefix_size > 0 && prefix_size < raw.size()) {
        if (prefix->version != version || prefix->raw_size != prefix_size) {
            if (!zlib_into(raw.substr(0, prefix_size), 0, false)) return false;
            prefix->compressed.assign(compressed_.data(), compressed_size_);
            prefix->version = version;
            prefix->raw_size = prefix_size;
        }
        if (compressed_.size() < prefix->compressed.size()) compressed_.resize(prefix->compressed.size());
        std::copy(prefix->compressed.begin(), prefix->compressed.end(), compressed_.begin());
        at = prefix->compressed.size();
        raw = raw.substr(prefix_size);
    }
    if (!deflate_tail(raw, at)) return false;
    const std::size_t raw_size = raw.size() + (at > 0 ? prefix_size : 0);
    const std::string_view packed(compressed_.data(), compressed_size_);
    const std::size_t count = (packed.size() + NetPiece::CHUNK - 1) / NetPiece::CHUNK;
    pieces_ = 0;
    // A receiver drops a message of more pieces: none is sent, and the caller is told why.
    oversized_ = count > static_cast<std::size_t>(NetPiece::MAX_COUNT);
    if (oversized_) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (transport.reliable_only() && !transport.can_send(target)) return false;
        const std::size_t n =
            piece_into(piece_, seq, i, count, raw_size, packed.substr(i * NetPiece::CHUNK, NetPiece::CHUNK));
        if (!transport.send(target, std::string_view(piece_.data(), n), reliable)) return false;
        ++pieces_;
    }
    return true;
}

PieceReader::PieceReader() : z_(std::make_unique<z_stream_s>()) {
    *z_ = z_stream_s{};
    ready_ = inflateInit2(z_.get(), -15) == Z_OK;
    raw_.reserve(4096);
}

PieceReader::~PieceReader() {
    if (ready_) inflateEnd(z_.get());
}

namespace {

// A CBOR head: major type and argument, definite forms only.
bool head(std::string_view p, std::size_t& pos, int& major, std::uint64_t& arg) {
    if (pos >= p.size()) return false;
    const auto b = static_cast<unsigned char>(p[pos++]);
    major = b >> 5;
    const int info = b & 0x1F;
    if (info < 24) {
        arg = static_cast<std::uint64_t>(info);
        return true;
    }
    if (info > 27) return false;
    const std::size_t len = std::size_t{1} << (info - 24);
    if (pos + len > p.size()) return false;
    arg = 0;
    for (std::size_t i = 0; i < len; ++i)
        arg = (arg << 8) | static_cast<unsigned char>(p[pos++]);
    return true;
}

} // namespace

bool PieceReader::read(std::string_view p, Piece& out) {
    std::size_t pos = 0;
    int major;
    std::uint64_t arg;
    if (!head(p, pos, major, arg) || major != 4 || arg != 5) return false;
    std::int64_t* fields[] = {&out.seq, &out.index, &out.count, &out.raw_size};
    for (std::int64_t* f : fields) {
        if (!head(p, pos, major, arg) || major != 0 || arg > static_cast<std::uint64_t>(INT64_MAX))
            return false;
        *f = static_cast<std::int64_t>(arg);
    }
    if (!head(p, pos, major, arg) || major != 2 || arg > p.size() - pos) return false;
    out.chunk = p.substr(pos, static_cast<std::size_t>(arg));
    return pos + arg == p.size();
}

bool PieceReader::inflate(std::string_view compressed, std::size_t expected, std::string_view& out) {
    if (!ready_ || expected == 0 || compressed.empty() || inflateReset(z_.get()) != Z_OK) return false;
    if (raw_.size() < expected) raw_.resize(expected);
    z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z_->avail_in = static_cast<uInt>(compressed.size());
    z_->next_out = reinterpret_cast<Bytef*>(raw_.data());
    z_->avail_out = static_cast<uInt>(expected);
    const int rc = ::inflate(z_.get(), Z_FINISH);
    // With the output full, a stream that has not ended would give more than announced.
    if (rc != Z_STREAM_END || z_->avail_out != 0 || z_->avail_in != 0) return false;
    out = std::string_view(raw_.data(), expected);
    return true;
}

} // namespace velkora
