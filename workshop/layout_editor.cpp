/*
 * Edits one layout, held as JSON in draft, and carries it through checks, saving, export and
 * import. An edit such as set_type() first refuses what the state forbids, then gives the old
 * obstacle list to remember(), changes the list through modules() and reports with updated(). That
 * order matters, because undo() puts back whole lists. The selection is an index into the same
 * list, so it is cleared or found again when the list is replaced. A save of an official layout
 * first waits for the host's access check; finish_save() then validates, prepares, tests the paths
 * and writes.
 */
#include "workshop/layout_editor.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/data.h"
#include "engine/layout_shapes.h"
#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "platform/files/json_text.h"
#include "platform/files/save_file.h"
#include "workshop/import_task.h"

namespace velkora {

namespace {
using json = nlohmann::json;

// The static is set by the first call and returned unchanged afterwards, so the order in which
// globals are initialised does not matter.
std::chrono::steady_clock::time_point program_start() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}
// Started with the program, not with the first id.
const auto started_at = program_start();

// Reads a text without throwing: a value that is not an object, a missing key and a value that is
// not a string all give "".
std::string text_of(const json& m, const char* key) {
    if (!m.is_object()) return "";
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : "";
}

// The mirrored name counts too, since place() derives it without a check of its own:
// "obstacle-7-miroir" in the list also rules out "obstacle-7".
bool id_taken(const json& list, const std::string& id) {
    for (const json& m : list)
        if (text_of(m, "id") == id || text_of(m, "id") == id + "-miroir") return true;
    return false;
}

// The size and type changes make a chosen catalogue model no longer hold.
void drop_model(json& m) {
    m.erase("catalog_id");
    if (m.contains("catalog_candidates")) m["catalog_candidates"] = json::array();
}
} // namespace

const std::vector<LayoutEditor::Tool> LayoutEditor::TOOLS = {
    {"select", "Sélection / déplacer"},
    {"dorito", "Dorito"},
    {"snake", "Poutre snake"},
    {"box", "Maison"},
    {"cylindre", "Cylindre"},
    {"temple", "Temple"},
    {"cake", "Cake bas"},
    {"cross", "Croix"},
    {"wing", "Aile"},
};

const std::vector<std::string> LayoutEditor::CALL_CODES = {
    "",        "snake1",  "snake2",  "snake3",  "snake4",  "snake5",   "snake50",
    "dorito1", "dorito2", "dorito3", "dorito4", "dorito5", "dorito50",
};

// set_value() accepts these keys alone and clamps to these bounds, so a new numeric field needs a
// row here.
const std::vector<LayoutEditor::Range> LayoutEditor::RANGES = {
    {"w", "Largeur (m)", 0.3, 16.0, 0.01},
    {"d", "Profondeur (m)", 0.3, 18.0, 0.01},
    {"h", "Hauteur (m)", 0.25, 3.5, 0.01},
    {"angle", "Rotation (°)", -360.0, 360.0, 0.1},
};

std::string LayoutEditor::tool_label(const std::string& key) {
    for (const Tool& t : TOOLS)
        if (key == t.key) return t.label;
    return key;
}

// Splits at the first digit and raises the first letter: "snake50" becomes "snake 50", then "Snake
// 50". A code with no digit, or starting with one, comes back as it is.
std::string LayoutEditor::call_label(const std::string& code) {
    if (code.empty()) return "Auto";
    const auto digit = code.find_first_of("0123456789");
    if (digit == std::string::npos || digit == 0) return code;
    std::string out = code.substr(0, digit) + " " + code.substr(digit);
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

std::string LayoutEditor::call_of(const json& m, const std::string& side) {
    if (!m.is_object() || !m.contains("calls") || !m["calls"].is_object()) return "";
    const std::string code = text_of(m["calls"], side.c_str());
    return std::find(CALL_CODES.begin(), CALL_CODES.end(), code) != CALL_CODES.end() ? code : "";
}

LayoutEditor::LayoutEditor(Host host) : host_(std::move(host)) {
#ifdef Q_OS_ANDROID
    android = true;
#endif
    open(LayoutStore::blank());
}

// Starts a fresh session: a layout without an obstacle list gets the bases, and history, selection
// and plan image are dropped. No callback runs here.
void LayoutEditor::open(const json& initial) {
    draft = initial.is_object() ? initial : LayoutStore::blank();
    if (!draft.contains("modules") || !draft["modules"].is_array()) draft["modules"] = LayoutStore::bases();
    undo_stack.clear();
    redo_stack.clear();
    busy = dirty = mirror = framing_open = false;
    tool = "select";
    selected = -1;
    message = FIRST_NOTE;
    import_source = RgbImage();
    plan_image = QImage();
    plan_png.clear();
    plan_opacity = 0;
}

// The reference points into draft and is lost when draft is assigned anew. A value that is not an
// array is replaced by an empty list.
json& LayoutEditor::modules() {
    json& m = draft["modules"];
    if (!m.is_array()) m = json::array();
    return m;
}

int LayoutEditor::count() const {
    const auto it = draft.find("modules");
    return it != draft.end() && it->is_array() ? static_cast<int>(it->size()) : 0;
}

// The pointer leads into the list, so it must not be used after obstacles are added or removed. An
// index out of range gives null, which lets pick() store any number.
const json* LayoutEditor::selection() const {
    if (selected < 0 || selected >= count()) return nullptr;
    const json& m = draft["modules"][selected];
    return m.is_object() ? &m : nullptr;
}

bool LayoutEditor::base_selected() const {
    const json* m = selection();
    return m && LayoutStore::is_base(*m);
}

void LayoutEditor::set_message(const std::string& text) {
    message = text;
    if (on_message) on_message();
}

void LayoutEditor::note(const std::string& text) {
    set_message(text);
}

// Takes the list as it was before the change. With 40 entries stored, one more drops the oldest,
// and a new change ends what could be redone. Only obstacles are kept, not the layout's name.
void LayoutEditor::remember(const json& list) {
    undo_stack.push_back(list);
    if (undo_stack.size() > UNDO_LIMIT) undo_stack.erase(undo_stack.begin());
    redo_stack.clear();
}

void LayoutEditor::updated() {
    dirty = true;
    if (on_updated) on_updated();
}

// The number is the microseconds since the start, about 5000000 after five seconds, and counts up
// until the id is free, so two calls close together still differ once the first obstacle is in the
// list.
std::string LayoutEditor::new_id() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          program_start())
                        .count();
    long long n = us;
    while (id_taken(modules(), "obstacle-" + std::to_string(n)))
        ++n;
    return "obstacle-" + std::to_string(n);
}

void LayoutEditor::choose_tool(const std::string& key) {
    tool = key;
    selected = -1;
    if (on_updated) on_updated();
}

void LayoutEditor::pick(int index) {
    selected = index;
    if (on_updated) on_updated();
}

bool LayoutEditor::place(Vec2 p) {
    if (busy || framing_open || tool == "select" || count() >= static_cast<int>(MAX_OBSTACLES)) return false;
    json& list = modules();
    remember(list);
    json made = LayoutShapes::obstacle(tool, p);
    made["id"] = new_id();
    list.push_back(made);
    // Set before the mirrored copy is appended, so the selection is the obstacle just placed and
    // not its copy.
    selected = static_cast<int>(list.size()) - 1;
    const double y = made["y"].get<double>();
    // Near the centre line the copy would land almost on the obstacle itself: at 0.4 from the line
    // none is made, at 3 it is made at LENGTH - y.
    if (mirror && std::abs(y - field::HALF_Y) > 0.5) {
        json copy = made;
        copy["id"] = made["id"].get<std::string>() + "-miroir";
        copy["y"] = field::LENGTH - y;
        list.push_back(copy);
    }
    updated();
    return true;
}

// The list has already moved with the drag, so the state to return to has to come from the caller.
void LayoutEditor::drag_ended(const json& snapshot) {
    remember(snapshot);
    dirty = true;
    if (on_updated) on_updated();
}

bool LayoutEditor::undo() {
    if (busy || undo_stack.empty()) return false;
    redo_stack.push_back(modules());
    modules() = undo_stack.back();
    undo_stack.pop_back();
    // The index could now mean another obstacle, or none.
    selected = -1;
    updated();
    return true;
}

bool LayoutEditor::redo() {
    if (busy || redo_stack.empty()) return false;
    // Pushed by hand, as remember() would empty the redo list that is being read.
    undo_stack.push_back(modules());
    if (undo_stack.size() > UNDO_LIMIT) undo_stack.erase(undo_stack.begin());
    modules() = redo_stack.back();
    redo_stack.pop_back();
    selected = -1;
    updated();
    return true;
}

bool LayoutEditor::duplicate() {
    const json* m = selection();
    if (!m || LayoutStore::is_base(*m) || count() >= static_cast<int>(MAX_OBSTACLES)) return false;
    // A copy by value, since m points into the list and push_back may move its elements.
    json copy = *m;
    json& list = modules();
    remember(list);
    copy["id"] = new_id();
    copy["y"] = field::LENGTH - copy.value("y", field::HALF_Y);
    // Reflection across the centre line turns the angle round, brought into 0 to 360: 30 gives
    // -30, then 330.
    double angle = std::fmod(-copy.value("angle", 0.0), 360.0);
    if (angle < 0) angle += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which is the same as 0.
    if (angle >= 360.0) angle = 0.0;
    copy["angle"] = angle == 0.0 ? 0.0 : angle; // no −0
    list.push_back(copy);
    updated();
    return true;
}

bool LayoutEditor::remove() {
    if (busy || !selection() || base_selected()) return false;
    json& list = modules();
    remember(list);
    list.erase(list.begin() + selected);
    selected = -1;
    updated();
    return true;
}

// Marks the draft as changed but adds no undo step and calls nothing back.
void LayoutEditor::rename(const std::string& name) {
    draft["nom"] = name;
    dirty = true;
}

void LayoutEditor::set_type(const std::string& type) {
    if (!selection() || base_selected()) return;
    remember(modules());
    json& m = modules()[selected];
    m["type"] = type;
    drop_model(m);
    updated();
}

// Bases, unknown keys and values that are not finite are ignored before anything is remembered;
// the rest is clamped, so a width of 20 is stored as 16.
void LayoutEditor::set_value(const std::string& key, double value) {
    if (!selection() || base_selected() || !std::isfinite(value)) return;
    const Range* range = nullptr;
    for (const Range& r : RANGES)
        if (key == r.key) range = &r;
    if (!range) return;
    remember(modules());
    json& m = modules()[selected];
    m[key] = std::clamp(value, range->min, range->max);
    drop_model(m);
    dirty = true;
    // Redraws the canvas only; on_updated would rebuild the inspector while its field is in use.
    if (on_redraw) on_redraw();
}

void LayoutEditor::set_call(const std::string& side, const std::string& code) {
    if (!selection() || base_selected() || (side != "0" && side != "1")) return;
    if (std::find(CALL_CODES.begin(), CALL_CODES.end(), code) == CALL_CODES.end()) return;
    remember(modules());
    json& m = modules()[selected];
    if (!m.contains("calls") || !m["calls"].is_object()) m["calls"] = json::object();
    m["calls"][side] = code;
    dirty = true;
}

// Entries count from 1 and records from 0, so entry 1 is records[0]. An incomplete model is
// ignored.
void LayoutEditor::choose_model(int entry) {
    if (entry <= 0 || entry > static_cast<int>(catalog.records.size())) return;
    if (!selection() || base_selected()) return;
    const ObstacleModel& model = catalog.records[entry - 1];
    if (!model.complete()) return;
    remember(modules());
    catalog.apply_model(modules()[selected], model);
    updated();
}

// ---- Save ----

void LayoutEditor::save(const std::string& name) {
    if (busy || framing_open) return;
    if (LayoutStore::is_official(draft)) {
        busy = true;
        // Each check has its own number, stored before the call so that an immediate answer finds
        // it. If check 1 times out and a new save starts check 2, a late answer to 1 sees 2 and
        // returns.
        const std::uint64_t ticket = access_ticket_ = ++tickets_;
        if (!host_.refresh_access) {
            access_ticket_ = 0;
            busy = false;
            set_message(LOCKED);
            return;
        }
        host_.refresh_access([this, ticket, name] {
            if (access_ticket_ != ticket) return; // timed out meanwhile
            access_ticket_ = 0;
            busy = false;
            // Asked after the refresh, so the answer reflects the renewed access.
            if (!(host_.can_edit_official && host_.can_edit_official())) {
                set_message(LOCKED);
                return;
            }
            draft["nom"] = name;
            finish_save();
        });
        return;
    }
    draft["nom"] = name;
    finish_save();
}

// Does nothing when no check is pending, for example when the answer came first. Clearing the
// ticket makes a later answer ineffective.
void LayoutEditor::access_timed_out() {
    if (access_ticket_ == 0) return;
    access_ticket_ = 0;
    busy = false;
    set_message(LOCKED);
}

bool LayoutEditor::paths_open(const MatchData& data, const json& prepared) {
    MatchData trial;
    trial.rules = data.rules;
    trial.roster = data.roster;
    trial.layouts = json::array({prepared});
    Simulation sim;
    if (!sim.setup(trial, 0, 1, 123)) return false;
    const Vec2 centre(field::WIDTH / 2, field::HALF_Y);
    for (const SimPlayer& p : sim.players) {
        // A negative x marks a player for whom no start spot was found; one such player is enough
        // to refuse the layout.
        if (p.pos.x < 0) return false;
        if (sim.path_between(p.pos, centre).empty()) return false;
    }
    return true;
}

void LayoutEditor::finish_save() {
    const auto problems = LayoutStore::validate(draft);
    if (!problems.empty()) {
        set_message("À corriger : " + problems.front());
        return;
    }
    set_message(CHECKING);
    busy = true;
    // The path check runs on this thread and holds up drawing, so the message needs a frame now.
    // busy is already set, which makes methods that test it refuse calls during that frame.
    if (host_.draw_frame) host_.draw_frame();
    json prepared = LayoutStore::prepare(draft);
    const bool open = host_.data && paths_open(*host_.data, prepared);
    busy = false;
    if (!open) {
        set_message(BLOCKED);
        return;
    }
    const bool may_edit = host_.can_edit_official && host_.can_edit_official();
    // An empty text means the layout was saved; otherwise it is the reason to show, and draft
    // stays as it was.
    const std::string refused = LayoutStore::save(prepared, host_.library, may_edit);
    if (!refused.empty()) {
        set_message(refused);
        return;
    }
    // The prepared layout replaces draft, so the selected obstacle is looked up again by its id
    // instead of trusting the old index.
    const json* chosen = selection();
    const std::string keep = chosen ? text_of(*chosen, "id") : "";
    draft = prepared;
    selected = -1;
    if (!keep.empty()) {
        const json& list = modules();
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (text_of(list[i], "id") == keep) selected = i;
    }
    if (on_updated) on_updated();
    dirty = false;
    if (!plan_png.empty()) {
        // A plan that cannot be written is passed over: the layout itself is saved.
        std::error_code ec;
        std::filesystem::create_directories(reference_path().parent_path(), ec);
        files::save_atomic(reference_path(), plan_png, files::BackupMode::None);
    }
    if (host_.saved) host_.saved(text_of(draft, "id"));
    set_message(SAVED);
}

// Hashing the id gives a file name of 64 hexadecimal digits, whatever characters the id holds. The
// same id leads back to the same image.
std::filesystem::path LayoutEditor::reference_path() const {
    const QByteArray id = QByteArray::fromStdString(text_of(draft, "id"));
    const QByteArray digest = QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex();
    return host_.user_folder / "layout-references" / (digest.toStdString() + ".png");
}

// ---- Export and import ----

std::string LayoutEditor::export_text(const std::string& name) {
    // The name goes into draft even when validation then fails and "" is returned.
    draft["nom"] = name;
    if (!LayoutStore::validate(draft).empty()) return "";
    return LayoutStore::prepare(draft).dump(1, '\t');
}

bool LayoutEditor::export_to(const std::filesystem::path& path, const std::string& name) {
    const std::string text = export_text(name);
    if (text.empty()) {
        set_message("Vérifie le terrain avant de l’exporter.");
        return false;
    }
    if (!files::save_atomic(path, text, files::BackupMode::None)) {
        set_message("Impossible d’exporter ici.");
        return false;
    }
    set_message("JSON exporté. Importe-le dans l’administration des terrains enregistrés pour le publier.");
    return true;
}

bool LayoutEditor::import_json(const std::filesystem::path& path) {
    if (busy) return false;
    std::string text;
    std::error_code ec;
    // A missing, irregular or unreadable file becomes empty text, so import_text() reports it like
    // any other bad content.
    if (!std::filesystem::is_regular_file(path, ec) || !files::read_text(path, text, MAX_JSON)) text.clear();
    return import_text(text);
}

bool LayoutEditor::import_text(const std::string& text) {
    if (busy) return false;
    const json layout = files::parse_json(text);
    // Text that does not parse is passed on as null, which leaves the refusal and its message to
    // validate().
    const auto problems = LayoutStore::validate(layout.is_discarded() ? json() : layout);
    if (!problems.empty()) {
        set_message(problems.front());
        return false;
    }
    // Must precede the new draft. Undo then brings back the former obstacles, but not the former
    // name or other fields.
    remember(modules());
    draft = LayoutStore::prepare(layout);
    // Without its id and official mark, the import is no longer tied to the layout it was exported
    // from.
    draft["id"] = "";
    draft.erase("official");
    selected = -1;
    updated();
    return true;
}

} // namespace velkora
