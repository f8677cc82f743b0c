/*
 * Validates start plans and keeps them in a JSON book, keyed first by layout and then by plan
 * index 0 to 2. setup() loads the book from disk or its backup, get_plan() reads from memory, and
 * put() changes memory and then saves. Both get_plan() and put() run the same validity check, so a
 * damaged entry in a loaded file reads as a blank plan.
 */
#include "engine/strategies.h"

#include <cmath>

#include "platform/files/json_text.h"
#include "platform/files/save_file.h"

namespace velkora {

using nlohmann::json;

json StrategyPlan::blank() {
    return {{"points", json::array({nullptr, nullptr, nullptr, nullptr, nullptr})},
            {"lanes", json::array({nullptr, nullptr, nullptr, nullptr, nullptr})},
            {"seats", json::array({0, 1, 2, 3, 4})},
            {"run", json::array({false, false, false, false, false})}};
}

namespace {
bool five(const json& plan, const char* key) {
    auto it = plan.find(key);
    return it != plan.end() && it->is_array() && it->size() == 5;
}
bool field_point_or_null(const json& v) {
    if (v.is_null()) return true;
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    const double x = v[0].get<double>(), y = v[1].get<double>();
    return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= 36 && y >= 0 && y <= 45;
}
} // namespace

// The four arrays are checked for shape first, so the loops below can index them by key without
// meeting a missing one.
bool StrategyPlan::valid(const json& plan) {
    if (!plan.is_object() || !five(plan, "points") || !five(plan, "lanes") || !five(plan, "seats") ||
        !five(plan, "run"))
        return false;
    // With five entries, each a whole number from 0 to 4, refusing repeats makes seats a
    // permutation. For example 0, 1, 2, 3, 3 fails at the second 3, while 4.0 counts as 4.
    bool seen[5] = {};
    for (const json& s : plan["seats"]) {
        if (!s.is_number()) return false;
        const double v = s.get<double>();
        if (!std::isfinite(v) || v != std::floor(v) || v < 0 || v > 4) return false;
        const int k = static_cast<int>(v);
        if (seen[k]) return false;
        seen[k] = true;
    }
    for (const json& r : plan["run"])
        if (!r.is_boolean()) return false;
    for (const char* key : {"points", "lanes"})
        for (const json& p : plan[key])
            if (!field_point_or_null(p)) return false;
    return true;
}

json StrategyBook::read_book(const std::filesystem::path& file) {
    std::string text;
    if (!files::read_text(file, text)) return nullptr;
    json parsed = files::parse_json(text);
    if (parsed.is_discarded() || !parsed.is_object()) return nullptr;
    return parsed;
}

std::string StrategyBook::layout_key(const json& layout) {
    if (!layout.is_object()) return "";
    if (auto it = layout.find("id"); it != layout.end() && !it->is_null()) {
        if (it->is_string()) {
            if (!it->get_ref<const std::string&>().empty()) return it->get<std::string>();
        } else {
            // An id that is not a string is used in its JSON form, so the number 7 gives the key
            // "7". An empty string id falls through to "nom".
            return it->dump();
        }
    }
    if (auto it = layout.find("nom"); it != layout.end() && it->is_string()) return it->get<std::string>();
    return "";
}

void StrategyBook::setup(const std::filesystem::path& file) {
    path = file;
    book = json::object();
    if (file.empty()) return;
    json main = read_book(file);
    if (main.is_object()) {
        book = std::move(main);
        return;
    }
    // The backup is read only when the main file gives no object; if both fail the book stays
    // empty.
    json backup = read_book(files::sibling(file, ".bak"));
    if (backup.is_object()) book = std::move(backup);
}

json StrategyBook::get_plan(const std::string& key, int index) const {
    if (index < 0 || index > 2) return StrategyPlan::blank();
    auto entry = book.find(key);
    if (entry == book.end() || !entry->is_object()) return StrategyPlan::blank();
    auto plan = entry->find(std::to_string(index));
    if (plan == entry->end() || !StrategyPlan::valid(*plan)) return StrategyPlan::blank();
    return *plan;
}

bool StrategyBook::put(const std::string& key, int index, const json& plan) {
    if (index < 0 || index > 2 || !StrategyPlan::valid(plan)) return false;
    // The whole book is copied before any change, so a failed save can put it back.
    json previous = book;
    // Indexing a missing key inserts null, which this line then turns into an object; an entry of
    // another type is replaced too.
    if (!book[key].is_object()) book[key] = json::object();
    book[key][std::to_string(index)] = plan;
    if (path.empty()) return true;
    // Write, flush, sync and close are all checked before the rename; the backup keeps the last
    // file that still read as a JSON object.
    const auto is_object = [](const std::string& current) {
        json parsed = files::parse_json(current);
        return !parsed.is_discarded() && parsed.is_object();
    };
    const files::SaveResult saved =
        files::save_atomic(path, book.dump(1, '\t'), files::BackupMode::WhenValid, is_object);
    if (!saved) {
        book = std::move(previous);
        return false;
    }
    return true;
}

} // namespace velkora
