/*
 * Loads the packed catalogue, forces it into a fixed shape and looks up players and cosmetic
 * groups in it. Reading repairs missing keys first, then runs the content check, which itself uses
 * the player lookup. The lookups return pointers or references into the record they are given, so
 * they copy nothing.
 */
#include "ravu/catalogue.h"

#include <set>

#include "engine/data.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "ravu/json_rules.h"

namespace velkora {

json Catalogue::read_packed(std::vector<std::string>* errors) {
    json cat = json::object();
    std::string text;
    const auto file = MatchData::resolve(FILE);
    if (!files::read_text(file, text)) {
        if (errors) errors->push_back("Catalogue des joueurs introuvable : " + std::string(FILE));
    } else {
        cat = files::parse_json(text);
        if (cat.is_discarded() || !cat.is_object()) {
            if (errors) errors->push_back("Catalogue des joueurs illisible : " + std::string(FILE));
            cat = json::object();
        }
    }
    // Indexing with [] inserts a null for an absent key, so these tests cover both a missing key
    // and one of the wrong type.
    if (!cat["players"].is_array()) cat["players"] = json::array();
    if (!cat["starter"].is_array()) cat["starter"] = json::array();
    if (!cat["cosmetics"].is_object()) cat["cosmetics"] = json::object();
    // The content check runs only while the error list is empty; an unreadable file is thus
    // reported once, without further lines about its empty lists.
    if (errors && errors->empty())
        for (auto& line : check(cat))
            errors->push_back(line);
    return cat;
}

std::vector<std::string> Catalogue::check(const json& catalogue) {
    std::vector<std::string> lines;
    const auto& starter = jr::at(catalogue, "starter");
    // A set, so a starter id listed twice counts once towards the seven.
    std::set<std::string> distinct;
    if (starter.is_array())
        for (const auto& id : starter)
            if (id.is_string() && player(catalogue, id.get<std::string>()))
                distinct.insert(id.get<std::string>());
    const auto known = distinct.size();
    if (known < 7)
        lines.push_back("Catalogue des joueurs incomplet : il faut au moins sept joueurs de départ (" +
                        std::to_string(known) + " trouvés).");
    for (const char* g : {"kits", "masks", "markers"})
        if (!jr::at(jr::at(catalogue, "cosmetics"), g).is_array())
            lines.push_back("Catalogue des équipements incomplet : groupe « " + std::string(g) +
                            " » absent.");
    return lines;
}

const json* Catalogue::player(const json& catalogue, const std::string& id) {
    const auto& players = jr::at(catalogue, "players");
    if (!players.is_array()) return nullptr;
    // The pointer refers into the catalogue passed in and is usable only while that record lives
    // unchanged.
    for (const auto& p : players)
        if (p.is_object() && jr::at(p, "id").is_string() && p["id"].get_ref<const std::string&>() == id)
            return &p;
    return nullptr;
}

const json& Catalogue::group(const json& catalogue, const std::string& name) {
    // Static, because the function returns a reference that must outlive the call.
    static const json empty = json::array();
    const auto& g = jr::at(jr::at(catalogue, "cosmetics"), name);
    return g.is_array() ? g : empty;
}

} // namespace velkora
