/*
 * Exercises the binary encoding of JSON values, the compression of byte strings and the digest of
 * the rules, without opening a connection. The encoding is tested both ways: values go through
 * round_trip and must come back equal, while hand-written bytes go straight to decode and must
 * come back discarded. The inflate checks share one output string, so a refused call can be seen
 * to leave it empty. The fingerprint test needs the game data, so it sets the packed directory
 * before loading.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data.h"
#include "online/net_codec.h"
#include "online/net_deflate.h"
#include "online/net_fingerprint.h"

using namespace velkora;

namespace {

// Takes two digits at a time, so "d85650" gives the three bytes d8, 56 and 50. A lone last digit
// is dropped, and an empty string ends the loop before h[1] is read.
std::string hex(const char* h) {
    std::string out;
    for (std::size_t i = 0; h[i] && h[i + 1]; i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(h + i, 2), nullptr, 16)));
    return out;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// encode the decode still runs, so callers check for a discarded result.
json round_trip(const json& v) {
    std::string bytes;
    EXPECT_TRUE(NetCodec::encode(v, bytes));
    return NetCodec::decode(bytes);
}

} // namespace

TEST(NetCodec, KeepsEveryKindApart) {
    // The value of "big" is 2^53 + 1, which a double cannot hold: a detour through floating point
    // would change it. "whole" and "real" are both three, once as an integer and once as a real.
    const json record = {
        {"text", "Connexion à l’autre PC…"},
        {"yes", true},
        {"no", false},
        {"whole", 3},
        {"negative", -7},
        {"big", 9007199254740993LL},
        {"real", 3.0},
        {"nothing", nullptr},
        {"list", json::array({1, 2})},
        {"mixed", json::array({1.5, 2})},
        {"vec2", json::array({18.0, 43.7})},
        {"vec3", json::array({1.0, 0.5, -2.25})},
        {"four", json::array({1.0, 2.0, 3.0, 4.0})},
        {"nested", {{"a", json::array({json::object(), json::array()})}}},
        {"bytes", NetCodec::bytes(std::string("\0\1\2\xff", 4))},
    };
    const json back = round_trip(record);
    ASSERT_FALSE(back.is_discarded());
    EXPECT_EQ(back, record);
    // The JSON library counts 3 and 3.0 as equal, so the comparison above cannot notice a changed
    // number kind. These checks can.
    EXPECT_TRUE(back["whole"].is_number_integer());
    EXPECT_TRUE(back["real"].is_number_float());
    EXPECT_TRUE(back["list"][0].is_number_integer());
    EXPECT_TRUE(NetCodec::is_vector2(back["vec2"]));
    EXPECT_TRUE(NetCodec::is_vector3(back["vec3"]));
    EXPECT_FALSE(NetCodec::is_vector2(back["list"]));
    EXPECT_EQ(NetCodec::bytes_of(back["bytes"]), std::string("\0\1\2\xff", 4));
}

TEST(NetCodec, VectorsTravelTagged) {
    std::string bytes;
    ASSERT_TRUE(NetCodec::encode(json::array({1.0, 2.0}), bytes));
    // tag 86, then a byte string of 16 bytes
    EXPECT_EQ(bytes.substr(0, 3), hex("d85650"));
    // Two components of eight bytes each follow the three header bytes: 19 in all.
    EXPECT_EQ(bytes.size(), 3u + 16u);
}

TEST(NetCodec, RefusesWhatItDoesNotCarry) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Byte 81 opens an array of one element, so this is MAX_DEPTH + 1 arrays around the integer 1.
    // The string one level shallower must decode, which shows that depth alone causes the refusal.
    std::string deep(NetCodec::MAX_DEPTH + 1, '\x81');
    deep.push_back('\x01');
    std::string ok_depth(NetCodec::MAX_DEPTH, '\x81');
    ok_depth.push_back('\x01');
    ASSERT_FALSE(NetCodec::decode(ok_depth).is_discarded());

    // Several rows, such as f7, 9f01ff and a10102, are well-formed CBOR that this codec leaves out
    // on purpose. The tagged text has the right 16 bytes, so only its kind can refuse it. The
    // oversized count announces 4,294,967,295 elements with one byte behind it.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"undefined", hex("f7")},
        {"simple value", hex("e0")},
        {"simple value 1 byte", hex("f820")},
        {"break alone", hex("ff")},
        {"indefinite array", hex("9f01ff")},
        {"indefinite text", hex("7f6161ff")},
        {"reserved additional info", hex("1c")},
        {"other tag", hex("c074323031332d30332d32315432303a30343a30305a")},
        {"bignum tag", hex("c249010000000000000000")},
        {"vector tag on array", hex("d856820102")},
        {"vector tag on 15 bytes", hex("d8564f") + std::string(15, '\0')},
        {"vector tag on text", hex("d8567000") + std::string(15, 'a')},
        {"integer map key", hex("a10102")},
        {"invalid utf-8", hex("62c328")},
        {"overlong utf-8", hex("62c0af")},
        {"surrogate utf-8", hex("63eda080")},
        {"truncated text", hex("6461")},
        {"truncated array", hex("830102")},
        {"count past bytes", hex("9affffffff00")},
        {"trailing bytes", hex("0101")},
        {"negative past int64", hex("3bffffffffffffffff")},
        {"too deep", deep},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(NetCodec::decode(c.bytes).is_discarded()) << c.name;
}

TEST(NetCodec, EncodeRefusesForeignValues) {
    std::string out;
    EXPECT_FALSE(NetCodec::encode(json::binary({1, 2, 3}, 7), out));
    EXPECT_FALSE(NetCodec::encode(json(json::value_t::discarded), out));
    json deep = 1;
    // Wraps the number in MAX_DEPTH + 2 arrays, past what decode accepts as well.
    for (int i = 0; i < NetCodec::MAX_DEPTH + 2; ++i)
        deep = json::array({deep});
    EXPECT_FALSE(NetCodec::encode(deep, out));
    // After three refusals the shared output is still empty: a failed encode leaves no partial
    // bytes.
    EXPECT_TRUE(out.empty());
}

TEST(NetDeflate, InflatesExactlyTheAnnouncedSize) {
    std::string raw;
    for (int i = 0; i < 5000; ++i)
        raw += "frame " + std::to_string(i % 37) + ";";
    std::string z, back;
    ASSERT_TRUE(NetDeflate::deflate(raw, z));
    ASSERT_LT(z.size(), raw.size());
    EXPECT_TRUE(NetDeflate::inflate(z, raw.size(), 262144, back));
    EXPECT_EQ(back, raw);

    // The announced size is exact, not an upper bound: one byte less or one byte more both fail.
    EXPECT_FALSE(NetDeflate::inflate(z, raw.size() - 1, 262144, back)) << "stream gives more";
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(NetDeflate::inflate(z, raw.size() + 1, 262144, back)) << "stream ends short";
    EXPECT_FALSE(NetDeflate::inflate(z, raw.size(), raw.size() - 1, back)) << "past the limit";
    EXPECT_FALSE(NetDeflate::inflate(z + "x", raw.size(), 262144, back)) << "bytes after the end";
    EXPECT_FALSE(NetDeflate::inflate(z.substr(0, z.size() / 2), raw.size(), 262144, back)) << "cut stream";
    EXPECT_FALSE(NetDeflate::inflate("\xff\xff\xff", 10, 262144, back)) << "garbage";
    EXPECT_FALSE(NetDeflate::inflate(z, 0, 262144, back));
}

TEST(NetDeflate, SmallPieceCannotExpandWithoutBound) {
    const std::string zeros(4 << 20, '\0');
    std::string z, back;
    ASSERT_TRUE(NetDeflate::deflate(zeros, z));
    // Four MiB of zeros pack into less than 7,200 bytes, so the input size says nothing about the
    // output size. Announcing the limit fails because the stream holds more, and announcing the
    // true size fails because it exceeds the limit.
    ASSERT_LT(z.size(), 900u * 8);
    EXPECT_FALSE(NetDeflate::inflate(z, 262144, 262144, back));
    EXPECT_FALSE(NetDeflate::inflate(z, zeros.size(), 262144, back));
    EXPECT_TRUE(back.empty());
}

TEST(NetFingerprint, DigestOfRulesCatalogueAndContract) {
    EXPECT_EQ(NetFingerprint::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The digest hashes its three parts joined in order, with nothing between them.
    EXPECT_EQ(NetFingerprint::digest("a", "b", "c"), NetFingerprint::sha256_hex("abc"));
    set_packed_dir(VELKORA_SOURCE_DIR);
    MatchData d;
    d.load_all();
    const std::string fp = NetFingerprint::compute(d.rules);
    ASSERT_EQ(fp.size(), 64u);
    EXPECT_EQ(fp.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(NetFingerprint::compute(d.rules), fp);
    // The same rules written in another key order give the same text.
    const json reordered = json::parse(d.rules.dump(4));
    EXPECT_EQ(NetFingerprint::compute(reordered), fp);
    json other = d.rules;
    other["match"]["score_victoire"] = 5;
    EXPECT_NE(NetFingerprint::compute(other), fp);
    // Keys are sorted at every level, no spaces are written and accented letters stay as UTF-8.
    EXPECT_EQ(NetFingerprint::rules_text(json{{"b", 1}, {"a", {{"d", 2.5}, {"c", "é"}}}}),
              R"({"a":{"c":"é","d":2.5},"b":1})");
}
