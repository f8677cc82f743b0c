#pragma once
// The release manifest "release.json" of the game site and its signature: pure checks, no I/O.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora::update {

constexpr const char* MANIFEST_PATH = "/game/release.json";
constexpr const char* SIGNATURE_PATH = "/game/release.json.sig";
constexpr long long MANIFEST_MAX_BYTES = 32768;
constexpr long long SIGNATURE_MAX_BYTES = 256;
constexpr long long WINDOWS_MAX_BYTES = 262144000;

// X.Y.Z (text before the first "-") → X × 10000 + Y × 100 + Z; 0 for any other form.
long long version_code(std::string_view text);

// The game's own version text and its code (the build's project version).
std::string current_version();
long long current_code();

// The top-level Android entry, and the "windows" entry, against the current code; `origin` is
// the game API origin.
bool valid_android_release(const nlohmann::json& info, long long current, const std::string& origin);
bool valid_windows_release(const nlohmann::json& info, long long current, const std::string& origin);

// The manifest's exact bytes against its detached signature file, under `public_key` (base64);
// the default is the key the program was built with.
bool signature_valid(std::string_view manifest, std::string_view signature_file);
bool signature_valid(std::string_view manifest, std::string_view signature_file, std::string_view public_key);
std::string release_public_key();

} // namespace velkora::update
