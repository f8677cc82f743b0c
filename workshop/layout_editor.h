#pragma once
// The layout workshop's model under the page widgets: the edited layout, its undo and redo
// lists, the placing tools and the symmetry switch, every change of the inspector, the checked
// save into the personal library and the JSON export and import. It has no widgets; the page
// (LayoutEditorPage) shows it, and the shell is reached through `Host`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/vec.h"

namespace velkora {

class Main;
class MatchData;

class LayoutEditor {
public:
    using json = nlohmann::json;
    static constexpr std::size_t UNDO_LIMIT = 40;
    static constexpr std::size_t MAX_OBSTACLES = 100;

    // What the model needs of the shell.
    struct Host {
        const MatchData* data = nullptr;             // rules and roster for the path check
        std::function<bool()> can_edit_official;     // the account may edit official layouts
        std::function<void(std::function<void()>)> refresh_access; // asks again; runs its callback at the end
        std::function<void()> draw_frame;            // draws one frame (the save's message)
        std::function<void(const std::string& id)> saved; // reload, select the layout, save preferences
        std::filesystem::path library;               // the personal library ("" : the default path)
        std::filesystem::path user_folder;           // holds "layout-references"
    };

    struct Tool {
        const char* key;
        const char* label;
    };
    static const std::vector<Tool> TOOLS;            // "select" first, then the eight placing tools
    static const std::vector<std::string> CALL_CODES; // "" (Auto), snake1..5, snake50, dorito1..5, dorito50
    static std::string tool_label(const std::string& key);
    // "Auto", "Snake 1" … "Dorito 50".
    static std::string call_label(const std::string& code);
    // The stored code of a side when it is one of the thirteen, else "".
    static std::string call_of(const json& obstacle, const std::string& side);

    struct Range {
        const char* key;
        const char* label;
        double min, max, step;
    };
    static const std::vector<Range> RANGES; // w, d, h, angle

    static constexpr const char* FIRST_NOTE = "Choisis un obstacle, puis pose-le sur le terrain.";
    static constexpr const char* LOCKED = "Terrain partagé verrouillé : connecte le compte propriétaire avec Internet.";
    static constexpr const char* BLOCKED = "Un départ est bloqué. Dégage un passage des deux bases vers le centre.";
    static constexpr const char* CHECKING = "Vérification des chemins vers les obstacles…";
    static constexpr const char* SAVED = "Terrain enregistré dans MES LAYOUTS. Tu peux le choisir et lancer un match.";

    explicit LayoutEditor(Host host);

    // Registers the page as the main object's "editor" opener, and its test modes.
    static void install(Main& game);

    // ---- State ----
    json draft;
    std::vector<json> undo_stack, redo_stack;
    bool busy = false;
    bool dirty = false;
    bool mirror = false;
    bool framing_open = false;
    std::string tool = "select";
    int selected = -1;
    std::string message = FIRST_NOTE;
    std::string plan_png; // the plan image as PNG bytes, written beside the layout at save

    // Called by `updated()` (redraw the canvas, rebuild the inspector), by `redraw()` (the
    // canvas only) and whenever `message` changes.
    std::function<void()> on_updated, on_redraw, on_message;

    void open(const json& initial);
    json& modules();
    int count() const;
    const json* selection() const; // the selected obstacle, or null
    bool base_selected() const;

    // ---- Helpers of the import ----
    void note(const std::string& text);
    void remember(const json& list);
    void updated();

    // ---- Editing ----
    void choose_tool(const std::string& key);
    void pick(int index);
    bool place(Vec2 p);
    // A drag has ended; `snapshot` is the obstacle list as it was when it began.
    void drag_ended(const json& snapshot);
    bool undo();
    bool redo();
    bool duplicate();
    bool remove();
    void rename(const std::string& name);

    // ---- Inspector ----
    void set_type(const std::string& type);
    void set_value(const std::string& key, double value);
    void set_call(const std::string& side, const std::string& code);
    // The obstacle's catalogue line (no model of the catalogue is packed yet).
    static std::string description(const json& obstacle);

    // ---- Save, export, import ----
    // Runs the save's steps; with an official layout it waits for the access check, then goes on
    // by itself. `name` is the name field's text.
    void save(const std::string& name);
    bool waiting_for_access() const { return access_ticket_ != 0; }
    // The access check did not answer in time: the save stops as for a refusal.
    void access_timed_out();
    // Whether every player of a throw-away match on `prepared` has a start spot and a way to the centre.
    static bool paths_open(const MatchData& data, const json& prepared);
    // Tab-indented, keys sorted; empty when the layout does not validate.
    std::string export_text(const std::string& name);
    bool export_to(const std::filesystem::path& path, const std::string& name);
    // A layout exported as JSON, from a file or its text.
    bool import_json(const std::filesystem::path& path);
    bool import_text(const std::string& text);
    // The reference image path of the edited layout.
    std::filesystem::path reference_path() const;
    std::string new_id();

private:
    void set_message(const std::string& text);
    void after_access();
    void finish_save();
    void touched(); // undo-free inspector refresh of sizes: catalogue keys dropped, dirty, redraw

    Host host_;
    std::uint64_t access_ticket_ = 0, tickets_ = 0;
};

} // namespace velkora
