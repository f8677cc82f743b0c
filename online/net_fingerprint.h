#pragma once
// The compatibility fingerprint both ends of a match compare: SHA-256 (64 lowercase hex
// digits) of the rules as sorted compact JSON, then the texts of the packed
// "data/catalogue.json" and "data/network-contract.json". A catalogue in force that differs from
// the packed one (a remote configuration) is covered too, after the packed text.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class NetFingerprint {
public:
    // From the loaded rules and the two packed files (a missing file counts as empty text), and
    // the catalogue in force when it is not the packed one (null: the packed one).
    static std::string compute(const json& rules, const json& catalogue_in_force = nullptr);
    // From the three texts.
    static std::string digest(std::string_view rules_text, std::string_view catalogue_text,
                              std::string_view contract_text);
    // The rules as the fingerprint writes them: keys sorted, no indentation.
    static std::string rules_text(const json& rules);
    static std::string sha256_hex(std::string_view text);
};

} // namespace velkora
