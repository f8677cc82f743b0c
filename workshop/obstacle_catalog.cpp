/*
 * Loads obstacle models from JSON and links obstacles to them by footprint. parse() filters the
 * file into `records`, candidates() ranks those by relative size error, and reconcile() uses the
 * ranking to write a status, a candidate list and sometimes a model's sizes into each obstacle.
 * apply_model() records an explicit choice, which a later reconcile() keeps while type and sizes
 * still match. The pointers that find() and candidates() return lead into `records`, so changing
 * that vector can leave them dangling.
 */
#include "workshop/obstacle_catalog.h"

#include <algorithm>
#include <cmath>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "platform/files/save_file.h"

namespace velkora {

namespace {
using json = nlohmann::json;

std::string text_of(const json& m, const char* key) {
    if (!m.is_object()) return "";
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : "";
}

double number_of(const json& m, const char* key, double fallback = 0.0) {
    if (!m.is_object()) return fallback;
    const auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<double>() : fallback;
}

std::optional<double> size_of(const json& m, const char* key) {
    const auto it = m.find(key);
    if (it == m.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// "cake" and "cylindre" count as one shape for matching; other types must be equal.
bool compatible(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto round = [](const std::string& t) { return t == "cake" || t == "cylindre"; };
    return round(a) && round(b);
}

bool same(double a, double b) {
    // The tolerance is absolute below 1 and relative from 1 up: at 20 a difference of up to 0.0002
    // still counts as equal.
    const double scale = std::max(std::abs(a), std::abs(b));
    return scale < 1 ? std::abs(a - b) <= 0.00001 : std::abs(a - b) <= 0.00001 * scale;
}

json read_file(const std::filesystem::path& file) {
    std::string text;
    if (!files::read_text(file, text, 2u << 20)) return json();
    // Exceptions are off, so malformed text gives a discarded value. Like the null from a failed
    // read, it is not an object, and parse() turns it into an empty list.
    return json::parse(text, nullptr, false);
}
} // namespace

ObstacleCatalog::ObstacleCatalog() : ObstacleCatalog(packed_dir() / "data" / "obstacles-rodudovuvo.json") {}

ObstacleCatalog::ObstacleCatalog(const std::filesystem::path& file) : records(parse(read_file(file))) {}

std::vector<ObstacleModel> ObstacleCatalog::parse(const json& file) {
    std::vector<ObstacleModel> out;
    if (!file.is_object() || !file.contains("models") || !file["models"].is_array()) return out;
    for (const json& m : file["models"]) {
        if (!m.is_object()) continue;
        ObstacleModel model;
        model.id = text_of(m, "id");
        model.name = text_of(m, "name");
        model.type = text_of(m, "type");
        model.w = size_of(m, "w");
        model.d = size_of(m, "d");
        model.h = size_of(m, "h");
        model.equivalent_group = text_of(m, "equivalent_group");
        model.axes = text_of(m, "axes");
        model.source_type = text_of(m, "source_type");
        const bool type_known = std::find(LayoutStore::TYPES.begin(), LayoutStore::TYPES.end(), model.type) !=
                                LayoutStore::TYPES.end();
        // A zero size would divide the size error by zero; an unknown type could not be saved.
        const bool sizes_sound =
            (!model.w || *model.w > 0) && (!model.d || *model.d > 0) && (!model.h || *model.h > 0);
        if (model.id.empty() || !type_known || !sizes_sound) continue;
        if (model.name.empty()) model.name = model.id;
        out.push_back(std::move(model));
    }
    return out;
}

const ObstacleModel* ObstacleCatalog::find(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (const ObstacleModel& m : records)
        if (m.id == id) return &m;
    return nullptr;
}

std::vector<ModelCandidate> ObstacleCatalog::candidates(const json& ob) const {
    std::vector<ModelCandidate> out;
    const std::string type = text_of(ob, "type");
    const double w = number_of(ob, "w"), d = number_of(ob, "d");
    for (const ObstacleModel& m : records) {
        // Only width and depth are compared, so a model with an unknown height can still be a
        // candidate.
        if (!compatible(m.type, type) || !m.w || !m.d) continue;
        const double wm = *m.w, dm = *m.d;
        // The worse of the two relative errors counts, tried in both orientations. For a 1.1 by 2
        // obstacle and a 2 by 1 model, direct is max(0.45, 1) = 1 and turned is max(0.1, 0) = 0.1,
        // so the match is turned with error 0.1. A tie, as with a square model, counts as not
        // turned.
        const double direct = std::max(std::abs(w - wm) / wm, std::abs(d - dm) / dm);
        const double turned = std::max(std::abs(w - dm) / dm, std::abs(d - wm) / wm);
        const double error = std::min(direct, turned);
        if (error <= CANDIDATE_ERROR) out.push_back({&m, error, turned < direct});
    }
    // The stable sort keeps models with equal errors in file order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ModelCandidate& a, const ModelCandidate& b) { return a.error < b.error; });
    return out;
}

void ObstacleCatalog::apply_model(json& ob, const ObstacleModel& m, bool quarter_turn) const {
    if (!m.complete() || !ob.is_object()) return;
    ob["type"] = m.type;
    ob["w"] = *m.w;
    ob["d"] = *m.d;
    ob["h"] = *m.h;
    if (quarter_turn) {
        // fmod keeps the sign of its input, hence the correction below: 300 becomes 30, while -200
        // gives -110 and then 250.
        double a = std::fmod(number_of(ob, "angle") + 90.0, 360.0);
        if (a < 0) a += 360.0;
        ob["angle"] = a;
    }
    ob["catalog_id"] = m.id;
    ob["catalog_status"] = "selected";
    ob["catalog_candidates"] = json::array({m.id});
}

ObstacleCatalog::Counts ObstacleCatalog::reconcile(json& obstacles, bool calibrated) const {
    Counts counts;
    if (!obstacles.is_array()) return counts;
    for (json& ob : obstacles) {
        if (!ob.is_object()) continue;
        const ObstacleModel* chosen = find(text_of(ob, "catalog_id"));
        // An explicit choice survives only while the obstacle still has the model's type and
        // sizes. After an edit to any of them it is matched afresh and loses its catalog_id.
        if (text_of(ob, "catalog_status") == "selected" && chosen && chosen->complete() &&
            chosen->type == text_of(ob, "type") && same(number_of(ob, "w"), *chosen->w) &&
            same(number_of(ob, "d"), *chosen->d) && same(number_of(ob, "h"), *chosen->h)) {
            ++counts.adjusted;
            continue;
        }
        const auto found = candidates(ob);
        json ids = json::array();
        for (const ModelCandidate& c : found)
            ids.push_back(c.model->id);
        ob["catalog_candidates"] = ids;
        ob["catalog_status"] = "review";
        ob.erase("catalog_id");
        if (found.empty()) {
            ++counts.review;
            continue;
        }
        const ModelCandidate& best = found.front();
        // A runner-up less than 0.1 behind makes the match ambiguous: errors 0.02 and 0.09 differ
        // by 0.07. Two models of the same non-empty equivalent_group do not count as rivals.
        const bool ambiguous = found.size() > 1 && found[1].error - best.error < AMBIGUITY &&
                               !(!best.model->equivalent_group.empty() &&
                                 best.model->equivalent_group == found[1].model->equivalent_group);
        const bool safe = calibrated && best.error <= SAFE_ERROR && !ambiguous &&
                          (best.model->axes == "explicit" || best.model->axes == "shape_inferred");
        if (safe) {
            // The model is tried on a copy, because its sizes and turn may push the obstacle
            // outside the field; `ob` then keeps its detected values and goes to review.
            json proposal = ob;
            if (best.model->complete()) apply_model(proposal, *best.model, best.turned);
            const double a = number_of(proposal, "angle") * M_PI / 180.0;
            const double pw = number_of(proposal, "w"), pd = number_of(proposal, "d");
            // Half extents of the rotated footprint's bounding box. A 2 by 1 obstacle at 90
            // degrees gives hw = 0.5 and hd = 1.
            const double hw = (std::abs(std::cos(a)) * pw + std::abs(std::sin(a)) * pd) / 2;
            const double hd = (std::abs(std::sin(a)) * pw + std::abs(std::cos(a)) * pd) / 2;
            const double x = number_of(proposal, "x"), y = number_of(proposal, "y");
            if (x - hw >= 0 && x + hw <= 36 && y - hd >= 0 && y + hd <= 45) {
                // The detected sizes must be stored before the loop below overwrites them.
                ob["detected_size"] =
                    json::array({number_of(ob, "w"), number_of(ob, "d"), number_of(ob, "h")});
                // Only these keys are copied: apply_model() also marked the proposal "selected",
                // which is reserved for an explicit choice.
                for (const char* key : {"type", "w", "d", "h", "angle"})
                    if (proposal.contains(key)) ob[key] = proposal[key];
                ob["catalog_id"] = best.model->id;
                ob["catalog_status"] = "suggested";
                ++counts.adjusted;
                continue;
            }
        }
        ++counts.review;
    }
    return counts;
}

std::string ObstacleCatalog::description(const json& ob) const {
    if (const ObstacleModel* m = find(text_of(ob, "catalog_id")))
        return m->name + " · " +
               (text_of(ob, "catalog_status") == "selected" ? "choisi" : "cotes rapprochées");
    const auto it = ob.is_object() ? ob.find("catalog_candidates") : ob.end();
    // Without a linked model, the text depends on how many candidates the last reconcile() left;
    // no list counts as zero.
    const std::size_t n = it != ob.end() && it->is_array() ? it->size() : 0;
    if (n > 1) return "Modèle ambigu · choisir ci-dessus";
    if (n == 1) return "Modèle proposé · à confirmer";
    if (text_of(ob, "catalog_status") == "review") return "Modèle non identifié · à vérifier";
    return "Dimensions personnalisées";
}

std::string ObstacleCatalog::entry(const ObstacleModel& m, bool* enabled) {
    std::string text = m.name;
    if (m.source_type == "layout_reviewed") text += " · plan";
    if (m.axes == "inferred") text += " *";
    if (!m.complete()) text += " · cotes incomplètes";
    if (enabled) *enabled = m.complete();
    return text;
}

} // namespace velkora
