/*
 * Runs messages through NetCodec, NetDeflate and NetPiece::cut, then back through PieceAssembler,
 * which joins the chunks, inflates them and decodes the result. Packets come from a real message
 * through wire(), or from piece(), which lets a test choose each header value. take() gives a
 * discarded value both for a refused piece and for one that leaves its message incomplete, so
 * open_bundles() helps tell the two apart. Time is an argument of take(), so expiry is tested
 * without waiting.
 */
#include <algorithm>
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

// A message whose compressed form spans several pieces (random text does not compress).
json bulky_message(std::size_t bytes, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::string s;
    for (std::size_t i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>('a' + rng() % 26));
    return {{"type", "frame"}, {"blob", s}};
}

struct Wire {
    std::string raw;
    std::vector<std::string> packets;
};

Wire wire(const json& message, std::int64_t seq) {
    Wire w;
    EXPECT_TRUE(NetCodec::encode(message, w.raw));
    std::string z;
    EXPECT_TRUE(NetDeflate::deflate(w.raw, z));
    w.packets = NetPiece::cut(seq, w.raw.size(), z);
    return w;
}

std::string piece(std::int64_t seq, std::int64_t index, std::int64_t count, std::int64_t raw,
                  std::string chunk) {
    NetPiece p{seq, index, count, raw, std::move(chunk)};
    return p.encode();
}

} // namespace

TEST(NetPiece, CutsIntoChunksThatFitAPacket) {
    const Wire w = wire(bulky_message(5000), 9);
    // Three pieces give a first, a middle and a last one to check. A random letter carries about
    // 4.7 bits, so 5000 of them need some 2940 bytes, more than three chunks of 900.
    ASSERT_GE(w.packets.size(), 3u); // ~5 KB of random letters deflate to about 3 KB
    const auto n = static_cast<std::int64_t>(w.packets.size());
    for (std::size_t i = 0; i < w.packets.size(); ++i) {
        NetPiece p;
        ASSERT_TRUE(NetPiece::decode(w.packets[i], p));
        EXPECT_EQ(p.seq, 9);
        EXPECT_EQ(p.index, static_cast<std::int64_t>(i));
        EXPECT_EQ(p.count, n);
        EXPECT_EQ(p.raw_size, static_cast<std::int64_t>(w.raw.size()));
        EXPECT_LE(p.chunk.size(), NetPiece::CHUNK);
        if (i + 1 < w.packets.size()) {
            EXPECT_EQ(p.chunk.size(), NetPiece::CHUNK);
        }
    }
    // The largest header values still leave a full chunk under the packet cap.
    const std::string worst = piece(INT64_MAX, 127, 128, 262144, std::string(900, 'x'));
    EXPECT_LE(worst.size(), NetPiece::MAX_PACKET);
}

TEST(NetPiece, DecodeNeedsFiveValuesOfTheirKinds) {
    auto enc = [](const json& v) {
        std::string b;
        NetCodec::encode(v, b);
        return b;
    };
    NetPiece p;
    // bytes() makes a binary value. The same three letters as plain text are refused below, and so
    // is the real 1.0 in place of the integer 1: decode checks kinds and converts neither.
    const json chunk = NetCodec::bytes("abc");
    EXPECT_TRUE(NetPiece::decode(enc(json::array({1, 0, 1, 3, chunk})), p));
    EXPECT_FALSE(NetPiece::decode(enc(json::array({1, 0, 1, 3})), p));
    EXPECT_FALSE(NetPiece::decode(enc(json::array({1, 0, 1, 3, chunk, 0})), p));
    EXPECT_FALSE(NetPiece::decode(enc(json::array({1.0, 0, 1, 3, chunk})), p));
    EXPECT_FALSE(NetPiece::decode(enc(json::array({1, 0, 1, 3, "abc"})), p));
    EXPECT_FALSE(NetPiece::decode(enc(json::object({{"a", 1}})), p));
    EXPECT_FALSE(NetPiece::decode("garbage", p));
}

TEST(PieceAssembler, PutsMessagesTogetherInAnyOrder) {
    const json m = bulky_message(5000);
    Wire w = wire(m, 3);
    PieceAssembler a;
    // Reversed, the last and possibly shorter chunk arrives first, so a chunk's place must come
    // from its index and not from arrival order.
    std::reverse(w.packets.begin(), w.packets.end());
    json got(json::value_t::discarded);
    for (std::size_t i = 0; i < w.packets.size(); ++i) {
        got = a.take(0, w.packets[i], 0.1);
        if (i + 1 < w.packets.size()) {
            EXPECT_TRUE(got.is_discarded());
        }
    }
    EXPECT_EQ(got, m);
    EXPECT_EQ(a.open_bundles(), 0u);
}

TEST(PieceAssembler, BrokenPiecesTable) {
    const Wire w = wire(bulky_message(5000), 4);
    NetPiece first;
    ASSERT_TRUE(NetPiece::decode(w.packets[0], first));
    const auto raw = static_cast<std::int64_t>(w.raw.size());
    const auto n = static_cast<std::int64_t>(w.packets.size());

    struct Case {
        const char* name;
        std::string packet;
    };
    const std::vector<Case> refused = {
        {"negative message number", piece(-1, 0, 1, raw, "x")},
        {"negative index", piece(5, -1, 1, raw, "x")},
        {"index past count", piece(5, 1, 1, raw, "x")},
        {"count 0", piece(5, 0, 0, raw, "x")},
        {"count 129", piece(5, 0, 129, raw, "x")},
        {"raw size 0", piece(5, 0, 1, 0, "x")},
        {"raw size past the cap", piece(5, 0, 1, 262145, "x")},
        {"empty chunk", piece(5, 0, 1, raw, "")},
        {"chunk of 901 bytes", piece(5, 0, 2, raw, std::string(901, 'x'))},
    };
    for (const auto& c : refused) {
        PieceAssembler a;
        EXPECT_TRUE(a.take(0, c.packet, 0).is_discarded()) << c.name;
        // A piece with count 2 or 129 would wait for the others if it were accepted, so zero open
        // bundles shows it was refused rather than kept.
        EXPECT_EQ(a.open_bundles(), 0u) << c.name;
    }
    {
        PieceAssembler a; // count 128 and raw 262144 are in bounds: the bundle opens
        EXPECT_TRUE(a.take(0, piece(5, 0, 128, 262144, "x"), 0).is_discarded());
        EXPECT_EQ(a.open_bundles(), 1u);
    }
    {
        PieceAssembler a; // a repeated piece does not complete early
        // With n = 4 this is seven arrivals of piece 0, more than the count, so completion has to
        // depend on distinct indexes and not on the number of arrivals.
        for (int k = 0; k < n + 3; ++k)
            EXPECT_TRUE(a.take(0, w.packets[0], 0).is_discarded());
        for (std::int64_t i = 1; i < n - 1; ++i)
            EXPECT_TRUE(a.take(0, w.packets[i], 0).is_discarded());
        EXPECT_FALSE(a.take(0, w.packets[n - 1], 0).is_discarded());
    }
    {
        PieceAssembler a; // a missing piece never completes; a wrong count or raw size is ignored
        for (std::int64_t i = 0; i < n - 1; ++i)
            a.take(0, w.packets[i], 0);
        // Both hand-made pieces use message 4 and the index still awaited. If one were stored, it
        // would fill the gap with wrong bytes; the real last packet completes the message
        // afterwards, so the slot stayed free.
        EXPECT_TRUE(a.take(0, piece(4, n - 1, n + 1, raw, "x"), 0).is_discarded());
        EXPECT_TRUE(a.take(0, piece(4, n - 1, n, raw + 1, "x"), 0).is_discarded());
        EXPECT_EQ(a.open_bundles(), 1u);
        EXPECT_FALSE(a.take(0, w.packets[n - 1], 0).is_discarded());
    }
    {
        PieceAssembler a; // the inflated length must be the announced one
        EXPECT_TRUE(a.take(0, piece(8, 0, 1, raw + 1, first.chunk), 0).is_discarded());
        std::string z;
        NetDeflate::deflate("\xf7", z); // inflates fine, but is not a message the codec takes
        // The announced raw size 1 matches this one byte, so the length check passes and the codec
        // is what refuses it.
        EXPECT_TRUE(a.take(0, piece(9, 0, 1, 1, z), 0).is_discarded());
    }
    {
        PieceAssembler a; // pieces of different senders never mix
        for (std::int64_t i = 0; i < n - 1; ++i)
            a.take(1, w.packets[i], 0);
        // Sender 2's piece has the same message number as sender 1's open bundle but is not joined
        // to it, and sender 1 can still finish.
        EXPECT_TRUE(a.take(2, w.packets[n - 1], 0).is_discarded());
        EXPECT_FALSE(a.take(1, w.packets[n - 1], 0).is_discarded());
    }
}

TEST(PieceAssembler, OldBundlesExpire) {
    const Wire w = wire(bulky_message(3000), 1);
    ASSERT_GE(w.packets.size(), 2u);
    {
        PieceAssembler a; // exactly 1.0 s behind is kept
        a.take(0, w.packets[0], 2.0);
        for (std::size_t i = 1; i + 1 < w.packets.size(); ++i)
            a.take(0, w.packets[i], 2.5);
        EXPECT_FALSE(a.take(0, w.packets.back(), 3.0).is_discarded());
    }
    {
        PieceAssembler a; // past 1.0 s the bundle is gone and a new one starts: never completed
        for (std::size_t i = 0; i + 1 < w.packets.size(); ++i)
            a.take(0, w.packets[i], 2.0);
        EXPECT_TRUE(a.take(0, w.packets.back(), 3.01).is_discarded());
        // The one open bundle is the new one, holding just the late piece; the expired one no
        // longer counts.
        EXPECT_EQ(a.open_bundles(), 1u);
    }
}

TEST(PieceAssembler, BundleCap) {
    {
        PieceAssembler a; // the coach drops the bundle opened first
        for (int seq = 0; seq < 16; ++seq)
            a.take(0, piece(seq, 0, 2, 100, "x"), 0);
        EXPECT_EQ(a.open_bundles(), 16u);
        const Wire w = wire(bulky_message(50), 100);
        ASSERT_EQ(w.packets.size(), 1u);
        EXPECT_FALSE(a.take(0, w.packets[0], 0).is_discarded());
        a.take(0, piece(200, 0, 2, 100, "x"), 0); // seventeenth: evicts message 0
        EXPECT_EQ(a.open_bundles(), 16u);
        a.take(0, piece(0, 0, 2, 100, "x"), 0); // message 0 starts over, evicting message 1
        EXPECT_EQ(a.open_bundles(), 16u);
    }
    {
        PieceAssembler::Limits room;
        room.max_count = 16;
        room.max_raw = 32768;
        room.max_bundles = 32;
        room.max_age = 3.0;
        room.evict_oldest = false;
        PieceAssembler a(room);
        for (int seq = 0; seq < 32; ++seq)
            a.take(1, piece(seq, 0, 2, 100, "x"), 0);
        const Wire w = wire(bulky_message(50), 100);
        // Without evict_oldest the 32 waiting bundles win, even over a message that one piece
        // would complete; the default assembler above took the same packet at its own cap.
        EXPECT_TRUE(a.take(1, w.packets[0], 0).is_discarded()) << "a new message is dropped at the cap";
        EXPECT_EQ(a.open_bundles(), 32u);
        EXPECT_TRUE(a.take(1, piece(40, 0, 17, 100, "x"), 5.0).is_discarded()) << "count past 16";
        // The last two arguments tighten the limits for this call to one piece and 4096 raw bytes.
        // The packet dropped at the cap is accepted when sent again, since time 5.0 is past the 3
        // s age of bundles opened at 0.
        EXPECT_FALSE(a.take(1, w.packets[0], 5.0, 1, 4096).is_discarded())
            << "bundles older than 3 s are gone";
        EXPECT_EQ(a.open_bundles(), 0u);
        const Wire two = wire(bulky_message(3000), 101);
        // About 3000 raw bytes fit under 4096, so it is the piece count that gets this refused.
        EXPECT_TRUE(a.take(1, two.packets[0], 5.0, 1, 4096).is_discarded()) << "seated coach: one piece only";
    }
}
