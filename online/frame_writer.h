#pragma once
// Writes the room's frame message {type "frame", state, events} for one coach straight from the
// simulation into encoded bytes, with the same content as StateFrame::build and
// StateFrame::route_event: no record is built and, once the buffers have grown, nothing is
// allocated. The two clubs and the point history change rarely: their encoded bytes are kept
// and rewritten only when they change.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class CborWriter;
class Simulation;
struct SimEvent;
struct SimPlayer;
struct Ball;

class FrameWriter {
public:
    static constexpr std::size_t MAX_MESSAGE = 262144;
    // The squad list, its size, the outfit and the five starters.
    static constexpr std::size_t CLUB_PLACES = 8;

    FrameWriter();

    // The frame message of team 0 or 1. Past MAX_MESSAGE bytes, the oldest paintballs in flight
    // are left out until it fits (see balls_left_out).
    std::string_view write(const Simulation& sim, std::int64_t seq, int team,
                             const std::array<bool, 2>& ready, const std::array<bool, 2>& next_ready);
    // Delivery of the last message written: reliable when an event other than shot or impact rides.
    bool reliable() const { return reliable_; }
    std::size_t balls_left_out() const { return left_out_; }
    // The first bytes of the last message that stay the same from frame to frame for its team
    // (headers, point history, clubs) and a number that changes whenever they do.
    std::size_t constant_prefix() const { return prefix_size_; }
    std::uint64_t prefix_version() const { return prefix_version_; }
    // The last message written; it stays valid until the next write.
    std::string_view bytes() const { return std::string_view(buf_.data(), size_); }

private:
    void write_once(const Simulation& sim, std::int64_t seq, int team, const std::array<bool, 2>& ready,
                    const std::array<bool, 2>& next_ready, std::size_t first_ball);
    void refresh_caches(const Simulation& sim);
    void player(CborWriter& w, const SimPlayer& p, bool turn, bool opponent);
    void ball(CborWriter& w, const Ball& b, bool turn);
    void event(CborWriter& w, const SimEvent& e, bool turn);

    std::string buf_; // storage: the message is its first size_ bytes
    std::size_t size_ = 0;
    bool reliable_ = false;
    std::size_t left_out_ = 0;
    std::size_t prefix_size_ = 0;
    std::uint64_t prefix_version_ = 0;

    // Encoded clubs by team and the point history by perspective, with what they were made from.
    std::array<std::string, 2> club_bytes_;
    std::array<json, 2> club_squad_, club_outfit_;
    std::array<std::string, 2> club_name_;
    std::array<bool, 2> club_known_{false, false};
    std::array<std::array<std::uintptr_t, CLUB_PLACES>, 2> club_places_{};
    std::array<std::string, 2> club_match_;
    std::array<std::string, 2> history_bytes_;
    std::string history_key_;
    std::string history_probe_;
};

} // namespace velkora
