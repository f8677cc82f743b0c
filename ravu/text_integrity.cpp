/*
 * Refuses a text at the first control character, malformed sequence or telltale character pair.
 * decode turns the bytes into code points first, because the pair rule compares characters and not
 * bytes. valid then walks them once, looking at each one and its successor; an empty text passes.
 */
#include "ravu/text_integrity.h"

#include <vector>

namespace velkora {
namespace {

// Decodes UTF-8; a malformed sequence becomes U+FFFD, which the check refuses anyway.
std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte's high bits give the count of continuation bytes, or -1 when it can't
        // lead. C3 A9 gives 1, then (3 << 6) | 0x29 = E9.
        const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool bad = extra < 0 || i + static_cast<std::size_t>(extra) >= s.size();
        char32_t cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; !bad && k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) bad = true;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            // Skipping one byte only keeps a good character that follows a broken lead byte.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool control(char32_t c) {
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
    return c >= 0x7F && c <= 0x9F;
}

// U+00E9 is stored as C3 A9; misread byte by byte it becomes U+00C3 U+00A9, which the first case
// catches.
bool mojibake_pair(char32_t a, char32_t b) {
    switch (a) {
    case 0x00C3:
        return (b >= 0x80 && b <= 0xBF) || b == 0x0192 || b == 0x00C6;
    case 0x00C2:
        return b >= 0x80 && b <= 0xBF;
    case 0x00E2:
        return b == 0x20AC || (b >= 0x80 && b <= 0x9F);
    case 0x00F0:
        return b == 0x0178;
    default:
        return false;
    }
}

} // namespace

bool TextIntegrity::valid(std::string_view text) {
    const auto cps = decode(text);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == 0xFFFD || control(cps[i])) return false;
        if (i + 1 < cps.size() && mojibake_pair(cps[i], cps[i + 1])) return false;
    }
    return true;
}

} // namespace velkora
