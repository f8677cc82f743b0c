#pragma once
// The compatibility fingerprint both ends of a match compare: SHA-256 (64 lowercase hex
// digits) of the rules as sorted compact JSON, then the texts of the packed
// "data/catalogue.json" and "data/network-contract.json".
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class NetFingerprint {
public:
    // From the loaded rules and the two packed files (a missing file counts as empty text).
    static std::string compute(const json& rules);
    // From the three texts.
    static std::string digest(std::string_view rules_text, std::string_view catalogue_text,
                              std::string_view contract_text);
    // The rules as the fingerprint writes them: keys sorted, no indentation.
    static std::string rules_text(const json& rules);
    static std::string sha256_hex(std::string_view text);
};

} // namespace velkora
