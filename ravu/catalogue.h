#pragma once
// The player and cosmetic catalogue: "data/catalogue.json" in the packed data folder.
// A Catalogue record holds `players` (CataloguePlayer list), `starter` (player ids; the first five
// are the default lineup and the starter aliases, the first seven the default collective) and
// `cosmetics` (group name -> CosmeticItem list).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkora {

using json = nlohmann::json;

class Catalogue {
public:
    static constexpr const char* FILE = "data/catalogue.json";

    // The packed catalogue, always with the three keys; French lines for what is wrong with it.
    static json read_packed(std::vector<std::string>* errors = nullptr);
    // What the club relies on: seven starter ids of catalogue players, and the groups "kits",
    // "masks" and "markers". Empty when the record is sound.
    static std::vector<std::string> check(const json& catalogue);
    // The catalogue player with that id, or null.
    static const json* player(const json& catalogue, const std::string& id);
    // The `cosmetics` group as a list (empty when missing).
    static const json& group(const json& catalogue, const std::string& name);
};

} // namespace velkora
