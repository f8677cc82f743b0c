#pragma once
// The gear model ids a club record or an outfit may name, by model category; the first id of each
// list is the default.
#include <string>
#include <vector>

namespace velkora {

class MODELS {
public:
    static const std::vector<std::string>& ids(const std::string& category); // empty for an unknown one
    static bool valid(const std::string& category, const std::string& id);
    static std::string first(const std::string& category);
    static const std::vector<std::string> CATEGORIES; // mask_model, loader_model, marker_model
};

} // namespace velkora
