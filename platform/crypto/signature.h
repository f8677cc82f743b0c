#pragma once
// Detached Ed25519 signatures and SHA-256 over streamed bytes (libsodium).
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkora::crypto {

// Standard base64 (with padding) of a signature or a key; an empty result when `text` is not
// exactly that or decodes to another length than `size`.
std::string base64_decode(std::string_view text, std::size_t size);
std::string base64_encode(std::string_view bytes);

// True when `signature_b64` (base64 of 64 bytes, surrounding blanks allowed) is a valid Ed25519
// signature of `message` under `public_key_b64` (base64 of 32 bytes).
bool verify_detached(std::string_view message, std::string_view signature_b64, std::string_view public_key_b64);

// SHA-256 fed in pieces.
class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    // 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string hex();

private:
    alignas(64) std::array<unsigned char, 128> state_{};
};

// Digest of a whole file read in blocks, or "" when it cannot be read.
std::string sha256_file(const std::filesystem::path& path);

} // namespace velkora::crypto
