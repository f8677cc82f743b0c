/*
 * Answers which model ids belong to a category, with valid and first both built on the lists from
 * ids. The lists are function statics made on first use, so the references handed out stay good
 * for the rest of normal execution.
 */
#include "engine/gear_models.h"

#include <algorithm>

namespace velkora {

// These names must match the comparisons in ids, or a category listed here would get the empty
// list.
const std::vector<std::string> MODELS::CATEGORIES = {"mask_model", "loader_model", "marker_model"};

const std::vector<std::string>& MODELS::ids(const std::string& category) {
    static const std::vector<std::string> masks = {
        "contour",        "panorama",       "aero",          "flex",         "sentinel",
        "shade",          "dyon_v5",        "dyon_v4_elite", "dyon_v4",      "dyon_v3",
        "jett_proflux",   "jett_proflux_x", "jett_proguard", "jett_flux8",   "jett_premia",
        "hex_slr",        "hex_klr",        "hex_hustle",    "hex_skull",    "vortex_profile2",
        "vortex_profile", "vortex_grille2", "vortex_grille", "bunker_crown", "empyr_evs",
        "empyr_eflux"};
    static const std::vector<std::string> loaders = {"flow", "compact", "stream"};
    static const std::vector<std::string> markers = {"vector", "arc", "edge", "pulse", "apex", "scout"};
    // Static so that an unknown category can also be answered by reference.
    static const std::vector<std::string> none;
    if (category == "mask_model") return masks;
    if (category == "loader_model") return loaders;
    if (category == "marker_model") return markers;
    return none;
}

bool MODELS::valid(const std::string& category, const std::string& id) {
    const auto& list = ids(category);
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The empty check is needed because front() on an empty list is undefined.
std::string MODELS::first(const std::string& category) {
    const auto& list = ids(category);
    return list.empty() ? std::string() : list.front();
}

} // namespace velkora
