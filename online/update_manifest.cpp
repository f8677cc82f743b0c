/*
 * Decides whether a release entry is acceptable, working only on the values passed in.
 * version_code turns a version text into one comparable number, and both release checks require a
 * code above the caller's current one, a download URL under the given origin and a lower-case
 * SHA-256. A missing or wrongly typed field gives false. signature_valid works on the raw manifest
 * bytes and neither release check calls it, so a caller that needs both has to combine them.
 */
#include "online/update_manifest.h"

#include <cmath>
#include <regex>

#include "platform/crypto/signature.h"

#ifndef VELKORA_VERSION
#define VELKORA_VERSION ""
#endif
#ifndef VELKORA_RELEASE_PUBLIC_KEY
#define VELKORA_RELEASE_PUBLIC_KEY ""
#endif

namespace velkora::update {

using json = nlohmann::json;

namespace {

// Reals read from the file: a finite number, its integer part.
bool whole_part(const json& v, double& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    out = std::trunc(d);
    return true;
}

// A finite real equal to its integer part.
bool integral(const json& v, double& out) {
    return whole_part(v, out) && out == v.get<double>();
}

bool hex_digest(const json& v) {
    static const std::regex re("[0-9a-f]{64}");
    return v.is_string() && std::regex_match(v.get_ref<const std::string&>(), re);
}

} // namespace

// For "1.4.12-beta" the text before the dash gives 1, 4 and 12, so 10000 + 400 + 12 = 10412. "1.4"
// and "1.4.x" give 0.
long long version_code(std::string_view text) {
    const std::string_view head = text.substr(0, text.find('-'));
    long long parts[3];
    int n = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = head.find('.', start);
        const std::string_view part = head.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Testing n first stops a fourth part from being written past the array. The nine-digit
        // limit keeps each part below 1000000000, so neither the loop nor the final sum can
        // overflow.
        if (n == 3 || part.empty() || part.size() > 9) return 0;
        long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return 0;
            value = value * 10 + (c - '0');
        }
        parts[n++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (n != 3) return 0;
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

std::string current_version() {
    return VELKORA_VERSION;
}

long long current_code() {
    return version_code(current_version());
}

bool valid_android_release(const json& info, long long current, const std::string& origin) {
    if (!info.is_object() || origin.empty()) return false;
    double code = 0;
    // A missing "code" becomes a null value, which whole_part refuses. Fractions are cut before
    // comparing: with current 10412, a code of 10412.9 counts as 10412 and is refused.
    if (!whole_part(info.value("code", json()), code) || code <= static_cast<double>(current)) return false;
    if (!hex_digest(info.value("sha256", json()))) return false;
    const json url = info.value("url", json());
    if (!url.is_string()) return false;
    const std::string& u = url.get_ref<const std::string&>();
    const std::string prefix = origin + "/game/downloads/Velkora-Ravu-The-Game-Android-";
    if (u.compare(0, prefix.size(), prefix) != 0) return false;
    static const std::regex tail("[0-9.]+\\.apk");
    // After the fixed prefix only digits and dots may come before ".apk", so no slash or query can
    // slip in.
    return std::regex_match(u.substr(prefix.size()), tail);
}

bool valid_windows_release(const json& info, long long current, const std::string& origin) {
    if (!info.is_object() || origin.empty()) return false;
    const json version = info.value("version", json());
    static const std::regex form("([0-9]+\\.[0-9]+\\.[0-9]+)(-beta)?");
    std::smatch m;
    if (!version.is_string() || !std::regex_match(version.get_ref<const std::string&>(), m, form)) return false;
    double code = 0;
    if (!integral(info.value("code", json()), code)) return false;
    // Version, code and URL must agree: "1.4.12-beta" needs code 10412 and a file name ending in
    // "1.4.12.zip", because m[1] leaves out the suffix.
    if (code <= static_cast<double>(current) || code != static_cast<double>(version_code(version.get<std::string>())))
        return false;
    const json url = info.value("url", json());
    if (!url.is_string() ||
        url.get<std::string>() != origin + "/game/downloads/Velkora-Ravu-The-Game-Windows-" + m[1].str() + ".zip")
        return false;
    if (!hex_digest(info.value("sha256", json()))) return false;
    double bytes = 0;
    return integral(info.value("bytes", json()), bytes) && bytes >= 1 && bytes <= WINDOWS_MAX_BYTES;
}

std::string release_public_key() {
    return VELKORA_RELEASE_PUBLIC_KEY;
}

bool signature_valid(std::string_view manifest, std::string_view signature_file) {
    return signature_valid(manifest, signature_file, release_public_key());
}

bool signature_valid(std::string_view manifest, std::string_view signature_file, std::string_view public_key) {
    if (signature_file.size() > static_cast<std::size_t>(SIGNATURE_MAX_BYTES) || public_key.empty()) return false;
    return crypto::verify_detached(manifest, signature_file, public_key);
}

} // namespace velkora::update
