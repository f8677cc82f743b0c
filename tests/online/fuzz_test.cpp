// Seeded random loop over the decoder and the piece reassembly: random bytes, mutated valid
// encodings and mutated pieces must never crash, and the assembler's memory stays bounded.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_piece.h"
#include "online/piece_assembler.h"

using namespace velkora;

namespace {

// An unset or empty variable gives 60,000. atol turns text that is not a number into 0, in which
// case the loop does not run at all.
long iterations() {
    const char* env = std::getenv("VELKORA_FUZZ_ITERATIONS");
    return env && *env ? std::atol(env) : 60000;
}

// Mixes nested arrays and objects, whole numbers, reals, flags, texts and a byte string of 0 to 7
// bytes, so that mutations land in many kinds of encoded value.
json sample_message(std::mt19937& rng) {
    json players = json::array();
    for (int i = 0; i < 3; ++i)
        players.push_back({{"id", i},
                           {"pos", json::array({rng() % 36 * 1.0, rng() % 45 * 0.5})},
                           {"alive", rng() % 2 == 0},
                           {"stance", "Debout"},
                           {"path", json::array({json::array({1.0, 2.0}), json::array({3.0, 4.5})})}});
    return {{"type", "frame"},
            {"state", {{"seq", static_cast<int>(rng() % 1000)}, {"players", players}, {"clock", 412.25}}},
            {"events", json::array({{{"type", "impact"}, {"pos", json::array({1.0, 0.5, 2.0})}}})},
            {"bytes", NetCodec::bytes(std::string(rng() % 8, '\x7f'))}};
}

// Makes one to four edits in place: insert a byte, overwrite one, erase up to three, or flip a
// single bit.
void mutate(std::string& s, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const unsigned op = rng() % 4;
        // An empty string must take the insert branch, since the others compute a remainder by its
        // size, which would be a division by zero. An earlier erase can empty a short string
        // midway.
        if (s.empty() || op == 0) {
            s.insert(s.begin() + (s.empty() ? 0 : rng() % s.size()), static_cast<char>(rng()));
        } else if (op == 1) {
            s[rng() % s.size()] = static_cast<char>(rng());
        } else if (op == 2) {
            // The start is inside the string, and erase stops at its end, so a count of 3 on the
            // last byte removes just that byte.
            s.erase(rng() % s.size(), 1 + rng() % 3);
        } else {
            s[rng() % s.size()] ^= static_cast<char>(1u << (rng() % 8));
        }
    }
}

} // namespace

TEST(Fuzz, DecoderAndReassemblySurviveRandomInput) {
    std::mt19937 rng(20240611);
    const long n = iterations();
    // The coach's assembler keeps its default limits, while the room's gets the explicit ones
    // below; both are fed the same bytes.
    PieceAssembler coach;
    PieceAssembler::Limits room_limits;
    room_limits.max_count = 16;
    room_limits.max_raw = 32768;
    room_limits.max_bundles = 32;
    room_limits.max_age = 3.0;
    room_limits.evict_oldest = false;
    PieceAssembler room(room_limits);

    long decoded = 0, completed = 0;
    std::size_t max_bundles = 0;
    double clock = 0;
    for (long i = 0; i < n; ++i) {
        // At 0.01 per round, the room's max_age of 3.0 spans 300 rounds, so the clock passes that
        // age many times in a default run.
        clock += 0.01;
        std::string bytes;
        switch (i % 4) {
        case 0: { // random bytes
            bytes.resize(rng() % 64);
            for (auto& c : bytes)
                c = static_cast<char>(rng());
            break;
        }
        case 1: { // a mutated message
            NetCodec::encode(sample_message(rng), bytes);
            mutate(bytes, rng);
            break;
        }
        case 2: { // a mutated piece of a real message
            std::string raw, z;
            NetCodec::encode(sample_message(rng), raw);
            NetDeflate::deflate(raw, z);
            // Numbers from 0 to 39 come up again and again, so pieces of different messages meet
            // under one number. One packet of each cut is kept, and about a third of those go in
            // unmutated.
            auto packets = NetPiece::cut(static_cast<std::int64_t>(rng() % 40), raw.size(), z);
            bytes = packets[rng() % packets.size()];
            if (rng() % 3) mutate(bytes, rng);
            break;
        }
        default: { // a well-formed piece with random header values and chunk
            std::string chunk(1 + rng() % 40, '\0');
            for (auto& c : chunk)
                c = static_cast<char>(rng());
            // The second value is 0 to 4 and the third 1 to 5, drawn separately, so they need not
            // fit together. The fourth reaches 300,000, far beyond the room's max_raw of 32,768.
            NetPiece p{static_cast<std::int64_t>(rng() % 50), static_cast<std::int64_t>(rng() % 5),
                       static_cast<std::int64_t>(1 + rng() % 5),
                       static_cast<std::int64_t>(1 + rng() % 300000), chunk};
            bytes = p.encode();
            break;
        }
        }
        // Each input goes to the decoder and to both assemblers, whichever case made it.
        if (!NetCodec::decode(bytes).is_discarded()) ++decoded;
        if (!coach.take(0, bytes, clock).is_discarded()) ++completed;
        if (!room.take(static_cast<int>(rng() % 3), bytes, clock, rng() % 2 ? 1 : 0, 4096).is_discarded())
            ++completed;
        // Taken every round because the open count can fall again, so the final counts alone could
        // hide an earlier peak.
        max_bundles = std::max({max_bundles, coach.open_bundles(), room.open_bundles()});
    }
    EXPECT_LE(coach.open_bundles(), 16u);
    EXPECT_LE(room.open_bundles(), 32u);
    EXPECT_LE(max_bundles, 32u);
    // The decoded and completed counts are printed but not checked; they show how much of the
    // random input got through.
    std::printf("FUZZ executions=%ld decoded=%ld completed=%ld\n", n, decoded, completed);
    RecordProperty("executions", static_cast<int>(n));
}
