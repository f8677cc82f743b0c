/*
 * Hashes the game rules, the catalogue and the contract into one digest by joining their texts in
 * a fixed order. compute gathers the texts, and digest joins and hashes them. The packed files go
 * in as text, not as parsed JSON, so even a change of spacing in them gives another digest.
 */
#include "online/net_fingerprint.h"

#include "engine/data.h"
#include "platform/files/save_file.h"
#include "ravu/catalogue.h"
#include "ravu/sha256.h"

namespace velkora {

namespace {
std::string packed_text(const char* relative) {
    std::string text;
    if (!files::read_text(packed_dir() / relative, text)) text.clear();
    return text;
}
} // namespace

std::string NetFingerprint::rules_text(const json& rules) {
    // nlohmann::json keeps object keys sorted; replace guards against any invalid UTF-8.
    return rules.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string NetFingerprint::sha256_hex(std::string_view text) {
    // The qualified name reaches the free function; unqualified, the method would call itself.
    return velkora::sha256_hex(text);
}

std::string NetFingerprint::digest(std::string_view rules, std::string_view catalogue,
                                   std::string_view contract) {
    std::string all;
    all.reserve(rules.size() + catalogue.size() + contract.size());
    all.append(rules).append(catalogue).append(contract);
    return sha256_hex(all);
}

std::string NetFingerprint::compute(const json& rules, const json& catalogue_in_force) {
    std::string catalogue = packed_text("data/catalogue.json");
    // Null or an equal catalogue adds nothing, so both give the same digest.
    if (catalogue_in_force.is_object() && catalogue_in_force != Catalogue::read_packed())
        catalogue += catalogue_in_force.dump(-1, ' ', false, json::error_handler_t::replace);
    return digest(rules_text(rules), catalogue, packed_text("data/network-contract.json"));
}

} // namespace velkora
