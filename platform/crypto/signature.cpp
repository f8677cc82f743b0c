/*
 * Checks Ed25519 signatures and computes SHA-256 digests through libsodium, with base64 as the
 * text form of keys and signatures. Verification first decodes both texts to their exact binary
 * lengths, then hands the raw bytes to the library. A hash is started by the constructor, fed by
 * add and finished by one call to hex; sha256_file runs that same sequence over a file's blocks.
 * Bad text or an unreadable file gives an empty string, and verification then answers false.
 */
#include "platform/crypto/signature.h"

#include <sodium.h>

#include <cstdio>
#include <vector>

namespace velkora::crypto {

namespace {

// The static local runs sodium_init once, even when several threads arrive together. It returns 1
// if the library was already initialised, hence the test for >= 0.
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The state lives in raw bytes, which keeps sodium.h out of the header; the assertion stops the
// build if libsodium's struct outgrows them.
crypto_hash_sha256_state* state_of(std::array<unsigned char, 128>& raw) {
    static_assert(sizeof(crypto_hash_sha256_state) <= 128, "state buffer too small");
    return reinterpret_cast<crypto_hash_sha256_state*>(raw.data());
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string base64_decode(std::string_view text, std::size_t size) {
    if (!ready()) return {};
    text = trimmed(text);
    // Bounds the text before decoding: 64 bytes encode to 88 characters and the limit is 92; 32
    // bytes encode to 44 and the limit is 48.
    if (text.empty() || text.size() > 4 * (size / 3 + 2)) return {};
    std::string out(size + 3, '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    // Given an end pointer, sodium stops at the first foreign character and still reports success,
    // so leftover text has to be caught here.
    if (end != text.data() + text.size() || len != size) return {};
    out.resize(len);
    return out;
}

std::string base64_encode(std::string_view bytes) {
    if (!ready()) return {};
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

bool verify_detached(std::string_view message, std::string_view signature_b64, std::string_view public_key_b64) {
    if (!ready()) return false;
    const std::string key = base64_decode(public_key_b64, crypto_sign_PUBLICKEYBYTES);
    const std::string sig = base64_decode(signature_b64, crypto_sign_BYTES);
    // A non-empty result has exactly the requested length, which the call below relies on: it
    // takes no length for the key or the signature.
    if (key.empty() || sig.empty()) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

Sha256::Sha256() {
    ready();
    crypto_hash_sha256_init(state_of(state_));
}

void Sha256::add(const void* data, std::size_t size) {
    crypto_hash_sha256_update(state_of(state_), static_cast<const unsigned char*>(data), size);
}

std::string Sha256::hex() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(state_of(state_), digest);
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned char b : digest) {
        // High half first: 0x3a becomes '3', then 'a'.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string sha256_file(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) return {};
    Sha256 h;
    std::vector<unsigned char> buf(1 << 16);
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        h.add(buf.data(), n);
    // fread returns 0 both at the end and on an error, so ferror decides, and it must be asked
    // before fclose. An empty file is no failure: it gives the digest of zero bytes.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? std::string() : h.hex();
}

} // namespace velkora::crypto
