/*
 * Hashes a text with OpenSSL's one-shot EVP digest and spells the bytes as hexadecimal text.
 */
#include "ravu/sha256.h"

#include <openssl/evp.h>

namespace velkora {

std::string sha256_hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An OpenSSL failure gives an empty string instead of a digest.
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

} // namespace velkora
