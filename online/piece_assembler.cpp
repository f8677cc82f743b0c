#include "online/piece_assembler.h"

#include <algorithm>

#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_piece.h"

namespace velkora {

PieceAssembler::PieceAssembler() = default;
PieceAssembler::PieceAssembler(const Limits& limits) : limits_(limits) {}

json PieceAssembler::take(int sender, std::string_view packet, double elapsed, std::int64_t max_count,
                          std::int64_t max_raw) {
    const json none(json::value_t::discarded);
    const std::int64_t count_cap = max_count > 0 ? std::min(max_count, limits_.max_count) : limits_.max_count;
    const std::int64_t raw_cap = max_raw > 0 ? std::min(max_raw, limits_.max_raw) : limits_.max_raw;

    NetPiece piece;
    if (!NetPiece::decode(packet, piece)) return none;
    if (piece.seq < 0 || piece.index < 0 || piece.count < 1 || piece.count > count_cap ||
        piece.index >= piece.count || piece.raw_size < 1 || piece.raw_size > raw_cap || piece.chunk.empty() ||
        piece.chunk.size() > NetPiece::CHUNK)
        return none;

    std::erase_if(bundles_, [&](const PieceBundle& b) { return elapsed - b.age > limits_.max_age; });

    auto it = std::find_if(bundles_.begin(), bundles_.end(),
                           [&](const PieceBundle& b) { return b.sender == sender && b.seq == piece.seq; });
    if (it == bundles_.end()) {
        // One sender cannot hold every slot and lock the others out.
        if (limits_.max_per_sender > 0 && open_bundles(sender) >= limits_.max_per_sender) return none;
        if (bundles_.size() >= limits_.max_bundles) {
            if (!limits_.evict_oldest || bundles_.empty()) return none;
            bundles_.erase(std::min_element(bundles_.begin(), bundles_.end(),
                                            [](const auto& a, const auto& b) { return a.order < b.order; }));
        }
        PieceBundle b;
        b.sender = sender;
        b.seq = piece.seq;
        b.age = elapsed;
        b.count = piece.count;
        b.length = piece.raw_size;
        b.order = next_order_++;
        bundles_.push_back(std::move(b));
        it = bundles_.end() - 1;
    }
    if (piece.count != it->count || piece.raw_size != it->length) return none;
    it->parts[piece.index] = std::move(piece.chunk);
    if (static_cast<std::int64_t>(it->parts.size()) < it->count) return none;

    std::string compressed;
    for (const auto& [index, chunk] : it->parts)
        compressed += chunk;
    const auto expected = static_cast<std::size_t>(it->length);
    bundles_.erase(it);

    std::string raw;
    if (!NetDeflate::inflate(compressed, expected, static_cast<std::size_t>(raw_cap), raw)) return none;
    return NetCodec::decode(raw);
}

void PieceAssembler::drop_sender(int sender) {
    std::erase_if(bundles_, [sender](const PieceBundle& b) { return b.sender == sender; });
}

std::size_t PieceAssembler::open_bundles(int sender) const {
    return static_cast<std::size_t>(std::count_if(
        bundles_.begin(), bundles_.end(), [sender](const PieceBundle& b) { return b.sender == sender; }));
}

} // namespace velkora
