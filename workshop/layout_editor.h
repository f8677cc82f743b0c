#pragma once
// The layout workshop's model under the page widgets: the edited layout, its undo and redo
// lists, the placing tools and the symmetry switch, every change of the inspector, the checked
// save into the personal library and the JSON export and import. It has no widgets; the page
// (LayoutEditorPage) shows it, and the shell is reached through `Host`.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <nlohmann/json.hpp>

#include "engine/vec.h"
#include "workshop/obstacle_catalog.h"
#include "workshop/plan/layout_import.h"

namespace velkora {

class Main;
class MatchData;
class ImportTask;

class LayoutEditor {
public:
    using json = nlohmann::json;
    static constexpr std::size_t UNDO_LIMIT = 40;
    static constexpr std::size_t MAX_OBSTACLES = 100;

    // What the model needs of the shell.
    struct Host {
        const MatchData* data = nullptr;                           // rules and roster for the path check
        std::function<bool()> can_edit_official;                   // the account may edit official layouts
        std::function<void(std::function<void()>)> refresh_access; // asks again; runs its callback at the end
        std::function<void()> draw_frame;                          // draws one frame (the save's message)
        std::function<void(const std::string& id)> saved; // reload, select the layout, save preferences
        std::filesystem::path library;                    // the personal library ("" : the default path)
        std::filesystem::path user_folder;                // holds "layout-references"
    };

    struct Tool {
        const char* key;
        const char* label;
    };
    static const std::vector<Tool> TOOLS;             // "select" first, then the eight placing tools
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
    static constexpr const char* LOCKED =
        "Terrain partagé verrouillé : connecte le compte propriétaire avec Internet.";
    static constexpr const char* BLOCKED =
        "Un départ est bloqué. Dégage un passage des deux bases vers le centre.";
    static constexpr const char* CHECKING = "Vérification des chemins vers les obstacles…";
    static constexpr const char* SAVED =
        "Terrain enregistré dans MES LAYOUTS. Tu peux le choisir et lancer un match.";

    explicit LayoutEditor(Host host);
    ~LayoutEditor();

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
    // The obstacle's catalogue line.
    std::string description(const json& obstacle) const { return catalog.description(obstacle); }
    // The model list: 0 is "choose a model" and does nothing, k the k-th model of the catalogue.
    void choose_model(int entry);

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

    // ---- Plan import (images, PDF pages, JSON) ----
    static constexpr int MAX_SIDE = 1800;                  // analysed size of the longer side
    static constexpr std::uintmax_t MAX_JSON = 2u << 20;   // a layout file
    static constexpr std::uintmax_t MAX_IMAGE = 64u << 20; // an image file
    static constexpr long long MAX_PIXELS = 100'000'000;   // declared in the image's header
    static constexpr int MAX_FOUND = 98;                   // obstacles besides the two bases
    static constexpr double PLAN_OPACITY = 0.32;
    static constexpr const char* CANCELLED = "Import annulé. Ton terrain est conservé.";
    static constexpr const char* UNREADABLE = "Cette image ne peut pas être ouverte.";
    static constexpr const char* TOO_FEW =
        "Pas assez d’obstacles reconnus. Ton terrain est conservé. Utilise AJUSTER "
        "LE CADRAGE avec un plan lisible en rouge et bleu.";
    static constexpr const char* TOO_MANY =
        "Trop d’obstacles reconnus. Ton terrain est conservé. Utilise AJUSTER LE "
        "CADRAGE avec un plan lisible en rouge et bleu.";
    static constexpr const char* BAD_CORNERS = "Coins invalides. Recommence dans l’ordre indiqué.";

    ObstacleCatalog catalog;
    bool android = false;       // PDF pages are refused (set from the platform, tests may change it)
    int pdf_page = 1;           // the page field
    int pdf_timeout_ms = 60000; // the PDF reader is killed after this
    std::string pdf_program;    // the PDF reader ("" : this system's)
    std::vector<std::string> pdf_arguments; // with pdf_program: its own arguments
    RgbImage import_source;                 // the last image opened, downscaled; empty before
    QImage plan_image;                      // behind the canvas, written at save
    double plan_opacity = 0;                // 0 : no background
    int stage = -1; // the running analysis' stage (ImportStage), -1 when none reported
    std::string stage_text() const;
    // Called when an import has been applied or a reference loaded (the background, the check box).
    std::function<void()> on_plan;

    // Reads one chosen file; images and PDF pages go on to a worker task.
    void import_file(const std::filesystem::path& path);
    // The running task has ended: its result is taken. Called once per frame; true when it took one.
    bool poll();
    bool task_running() const;
    // Stops the running task: the reader is killed, the analysis told to stop; nothing changes.
    void cancel_import();
    // The analysis after a manual framing (on the calling thread).
    bool calibrate(const std::vector<PlanPoint>& corners);
    bool apply_import(PlanDetection found);
    bool load_reference();
    void set_plan(const QImage& image);
    // A chosen or referenced image file, checked before decoding (regular file, size and pixel
    // caps), upright, its longer side brought to MAX_SIDE; empty when it cannot be read.
    static RgbImage read_image(const std::filesystem::path& path, bool downscale = true);

private:
    void set_message(const std::string& text);
    void after_access();
    void finish_save();
    void touched(); // undo-free inspector refresh of sizes: catalogue keys dropped, dirty, redraw

    void start_analysis(RgbImage image);
    void loaded(RgbImage image, const std::string& error);

    Host host_;
    std::uint64_t access_ticket_ = 0, tickets_ = 0;
    std::unique_ptr<ImportTask> task_;
};

} // namespace velkora
