#pragma once
// Puts received pieces (NetPiece) back together into messages, within bounds: pieces per
// message, raw size, bundles open at once and their age.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

// One message being collected.
struct PieceBundle {
    int sender = 0;
    std::int64_t seq = 0;
    double age = 0.0; // receiver's elapsed time at its first piece
    std::int64_t count = 0;
    std::int64_t length = 0; // raw size
    std::uint64_t order = 0; // creation order
    std::map<std::int64_t, std::string> parts;
};

class PieceAssembler {
public:
    struct Limits {
        std::int64_t max_count = 128;
        std::int64_t max_raw = 262144;
        std::size_t max_bundles = 16;
        double max_age = 1.0;
        bool evict_oldest = true;       // at the bundle cap: drop the oldest bundle, else the new piece
        std::size_t max_per_sender = 0; // open bundles one sender may hold (0: no own cap)
    };

    PieceAssembler();
    explicit PieceAssembler(const Limits& limits);

    // One received packet. Returns the decoded message when this piece completes one, else a
    // discarded value. `max_count` and `max_raw` tighten the limits for this sender when > 0.
    json take(int sender, std::string_view packet, double elapsed, std::int64_t max_count = 0,
              std::int64_t max_raw = 0);

    void clear() { bundles_.clear(); }
    // Forgets what a sender had started.
    void drop_sender(int sender);
    std::size_t open_bundles(int sender) const;
    std::size_t open_bundles() const { return bundles_.size(); }
    const Limits& limits() const { return limits_; }

private:
    Limits limits_;
    std::vector<PieceBundle> bundles_;
    std::uint64_t next_order_ = 0;
};

} // namespace velkora
