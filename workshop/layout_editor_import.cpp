// The editor's plan import: JSON layouts, images and PDF pages, the worker task that reads and
// analyses them, the analysis after a manual framing, the applied result and the reference image.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryFile>
#include <algorithm>
#include <thread>

#include "engine/data.h"
#include "engine/layout_store.h"
#include "platform/pdf/pdf_reader.h"
#include "workshop/import_task.h"
#include "workshop/layout_editor.h"
#include "workshop/plan/plan_files.h"

namespace velkora {

namespace fs = std::filesystem;

namespace {
// Gives an empty string when `m` is no object, the key is absent or the value is not a string, so
// a draft with odd content does not make the lookup throw.
std::string text_of(const json& m, const char* key) {
    if (!m.is_object()) return "";
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : "";
}

// The dot is dropped and the letters lowered: "Plan.PDF" gives "pdf", and a name without an
// extension gives "". The cast to unsigned char is needed because tolower() is undefined for
// negative char values.
std::string lower_extension(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext.empty() ? ext : ext.substr(1);
}

// Whether `path` lies inside `folder` once both are resolved.
bool inside(const fs::path& path, const fs::path& folder) {
    // Resolving both paths removes ".." and follows existing links, so a link that leads out of
    // the folder does not count as inside. A path that cannot be resolved answers false.
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(folder, ec);
    if (ec || b.empty()) return false;
    // Compares whole path components: /a/b holds /a/b/c but not /a/bc, which a plain text prefix
    // would accept. The folder itself passes too.
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

// Cuts after decoding to UTF-16, because a cut by bytes could split the two bytes of an accented
// letter.
std::string first_characters(const std::string& text, int n) {
    return QString::fromUtf8(text.data(), int(text.size())).left(n).toStdString();
}
} // namespace

LayoutEditor::~LayoutEditor() {
    task_.reset(); // asks the worker to stop, kills a reader and waits for the thread
}

// Stays true after a cancel until poll() has joined the thread and taken the task.
bool LayoutEditor::task_running() const {
    return task_ != nullptr;
}

std::string LayoutEditor::stage_text() const {
    switch (stage) {
    case int(ImportStage::framing):
        return "Cadrage du plan";
    case int(ImportStage::rectification):
        return "Redressement du plan";
    case int(ImportStage::orientation):
        return "Orientation du plan";
    case int(ImportStage::detection):
        return "Détection des obstacles";
    case int(ImportStage::matching):
        return "Recherche d’un plan enregistré";
    default:
        return "";
    }
}

// Each refusal gives an empty image, which the callers test for. The checks go from cheap to
// costly: file kind, byte size, format, declared dimensions, then decoding. The worker threads
// call this, so it must not use the editor's state.
RgbImage LayoutEditor::read_image(const fs::path& path, bool downscale) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size == 0 || size > MAX_IMAGE) return {};
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.read(qint64(size));
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // EXIF orientation
    // The reader has only a buffer, no file name, so the format comes from the content: a text
    // file renamed to .png is refused here.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg" && format != "webp") return {};
    // The header's size, before anything is decoded.
    const QSize declared = reader.size();
    // The cast makes the product 64 bits wide: 50000 x 50000 is 2,500,000,000, which does not fit
    // a 32-bit int. An image whose header gives no size is refused as well.
    if (!declared.isValid() || declared.isEmpty() ||
        static_cast<long long>(declared.width()) * declared.height() > MAX_PIXELS)
        return {};
    const QImage decoded = reader.read();
    if (decoded.isNull()) return {};
    QImage flat = decoded;
    if (decoded.hasAlphaChannel()) { // transparency over white paper
        flat = QImage(decoded.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, decoded);
    }
    RgbImage image = from_qimage(flat);
    const int longer = std::max(image.width, image.height);
    // Both sides are scaled by the same factor: if MAX_SIDE were 2000, a 4000 x 3000 image would
    // have k = 0.5 and become 2000 x 1500. The lower bound of 1 keeps a very thin image from
    // losing its short side to rounding.
    if (downscale && longer > MAX_SIDE) {
        const double k = double(MAX_SIDE) / longer;
        image = resize_bilinear(image, std::max(1, int(std::lround(image.width * k))),
                                std::max(1, int(std::lround(image.height * k))));
    }
    return image;
}

// JSON is handled within the call; an image or a PDF page goes to a worker thread, whose result
// poll() collects later.
void LayoutEditor::import_file(const fs::path& path) {
    if (busy || framing_open) return;
    const std::string ext = lower_extension(path);
    if (ext == "json") {
        import_json(path);
        return;
    }
    if (ext == "pdf" && android) {
        note("Sur Android, importe une image JPEG/PNG ou un terrain depuis ton club.");
        return;
    }
    // The task stays local until its thread has started, so the early returns below drop it and
    // leave `busy` and `task_` as they were.
    auto task = std::make_unique<ImportTask>(ImportTask::load);
    ImportTask* t = task.get();
    if (ext == "pdf") {
        note("Lecture de la page " + std::to_string(pdf_page) + " du PDF…");
        PdfReaderCommand reader = PdfReader::installed();
        // A configured program replaces the installed reader together with its arguments and
        // script flag, so the two commands are not mixed.
        if (!pdf_program.empty()) {
            reader.program = QString::fromStdString(pdf_program);
            reader.arguments.clear();
            for (const std::string& a : pdf_arguments)
                reader.arguments << QString::fromStdString(a);
            reader.script = false;
        }
        if (reader.program.isEmpty()) {
            note("Lecteur PDF absent de l’installation. Les images restent disponibles.");
            return;
        }
        // A unique file of the system's temporary folder, made here so that no other can take its name.
        QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/zvk-pdf-XXXXXX.png"));
        // The worker may still need the file when this object leaves its scope, so automatic
        // removal is turned off and the worker calls drop_temporary() at its end.
        temporary.setAutoRemove(false);
        if (!temporary.open()) {
            note("PDF non importé : dossier temporaire indisponible");
            return;
        }
        t->temporary = temporary.fileName();
        temporary.close();
        const QString source = QString::fromStdString(path.string());
        // The worker gets copies of the settings, so a later change of `pdf_page` does not reach
        // it. Its pointer `t` stays valid when the unique_ptr moves into `task_`, since the task
        // itself does not move.
        const int page = pdf_page, timeout = pdf_timeout_ms;
        t->thread = std::thread([t, reader, source, page, timeout] {
            const PdfReadOutcome out =
                PdfReader::run(reader, source, t->temporary, page, timeout, &t->cancel);
            // A cancelled run leaves neither error nor image.
            if (out.timed_out)
                t->error =
                    "PDF non importé : lecture interrompue après " + std::to_string(timeout / 1000) + " s";
            else if (!out.cancelled && out.exit_code != 0)
                t->error = "PDF non importé : " + first_characters(out.output, 260);
            else if (!out.cancelled)
                t->image = read_image(t->temporary.toStdString());
            t->drop_temporary();
            // Set last: poll() joins the thread once it sees this flag, so by then only the
            // thread's exit is left to wait for.
            t->done = true;
        });
    } else {
        const fs::path file = path;
        t->thread = std::thread([t, file] {
            t->image = read_image(file);
            t->done = true;
        });
    }
    busy = true;
    stage = -1;
    task_ = std::move(task);
}

// Called by poll() when a load task has ended. An error text wins over the image. A good image
// starts a second task, so one import passes through a load and then an analysis.
void LayoutEditor::loaded(RgbImage image, const std::string& error) {
    if (!error.empty()) {
        note(error);
        return;
    }
    if (image.empty()) {
        note(UNREADABLE);
        return;
    }
    start_analysis(std::move(image));
}

void LayoutEditor::start_analysis(RgbImage image) {
    // Kept after the analysis, even if that finds too few obstacles, because calibrate() rectifies
    // this same image with the corners the user gives.
    import_source = std::move(image);
    if (on_plan) on_plan(); // "AJUSTER LE CADRAGE" shows from now on
    busy = true;
    stage = -1;
    note("Analyse du terrain, orientation et création des obstacles…");
    auto task = std::make_unique<ImportTask>(ImportTask::analyse);
    ImportTask* t = task.get();
    const RgbImage* source = &import_source; // not touched on this thread while the task runs
    t->thread = std::thread([t, source] {
        ImportControl control;
        control.cancel = &t->cancel;
        // The worker writes its stage into the task only; poll() copies it to the editor.
        control.progress = [t](ImportStage s) { t->stage = int(s); };
        t->found = LayoutImport::automatic(*source, control);
        t->done = true;
    });
    task_ = std::move(task);
}

// True means that a task ended in this call, not that the import is complete: after a good load,
// the analysis is already running on return.
bool LayoutEditor::poll() {
    if (!task_) return false;
    stage = task_->stage;
    if (!task_->done) return false;
    // `task_` is emptied and `busy` cleared before the result is handled, because loaded() can
    // store the analysis task there and set `busy` again.
    std::unique_ptr<ImportTask> t = std::move(task_);
    t->thread.join();
    busy = false;
    stage = -1;
    if (t->cancel) return true; // cancelled: the message is already shown, nothing changes
    if (t->kind == ImportTask::load)
        loaded(std::move(t->image), t->error);
    else if (!t->found.cancelled)
        apply_import(std::move(t->found));
    return true;
}

// Only raises the flag and does not wait, so `busy` stays true until poll() sees the worker's end.
// A second call does nothing.
void LayoutEditor::cancel_import() {
    if (!task_ || task_->cancel) return;
    task_->cancel = true;
    note(CANCELLED);
}

// Works on the calling thread, unlike the automatic analysis. Returns true only if the plan was
// applied; otherwise the modules and `framing_open` stay as they were, and the user can try other
// corners.
bool LayoutEditor::calibrate(const std::vector<PlanPoint>& corners) {
    if (busy || import_source.empty()) return false;
    busy = true;
    note("Redressement du plan et détection des obstacles…");
    // The steps below hold up the event loop, so the message is painted now; otherwise it would be
    // replaced before it was ever seen.
    if (host_.draw_frame) host_.draw_frame();
    std::optional<RgbImage> plan = LayoutImport::rectify(import_source, corners);
    if (!plan) {
        busy = false;
        note(BAD_CORNERS);
        return false;
    }
    PlanDetection found;
    for (const DetectedObstacle& o : LayoutPlanDetector::detect(*plan).modules)
        found.modules.push_back(o.to_json());
    found = LayoutImport::match_known(*plan, std::move(found));
    // Moved only now, since detect() and match_known() still read the plan.
    found.image = std::move(*plan);
    found.catalog_calibrated = true;
    busy = false;
    return apply_import(std::move(found));
}

// Last step of both the automatic and the manual way. Fewer than 4 or more than MAX_FOUND
// obstacles change nothing but the message; a value that is not an array counts as 0.
bool LayoutEditor::apply_import(PlanDetection found) {
    const int n = found.modules.is_array() ? static_cast<int>(found.modules.size()) : 0;
    if (n < 4) {
        note(TOO_FEW);
        return false;
    }
    if (n > MAX_FOUND) {
        note(TOO_MANY);
        return false;
    }
    set_plan(to_qimage(found.image));
    // Must come before the assignment to modules() below, which discards the old list.
    remember(modules());
    // Comes before the loop that moves the entries out of `found.modules`. The bases are put in
    // front of the obstacles, and `n` does not count them.
    const ObstacleCatalog::Counts counts = catalog.reconcile(found.modules, found.catalog_calibrated);
    json list = LayoutStore::bases();
    for (json& m : found.modules)
        list.push_back(std::move(m));
    modules() = std::move(list);
    draft["image_fingerprint"] = found.image_fingerprint;
    plan_opacity = PLAN_OPACITY;
    // The old index referred to the list just replaced.
    selected = -1;
    tool = "select";
    // Cleared before on_plan(), where the page removes its framing view if this is false.
    framing_open = false;
    std::string text = std::to_string(n) + " obstacles créés · " + std::to_string(counts.adjusted) +
                       " aux cotes du catalogue · " + std::to_string(counts.review) +
                       " à vérifier. Choisis un obstacle pour confirmer son modèle Rodudovuvo. Le plan en "
                       "transparence aide à comparer.";
    if (!found.known_name.empty())
        text = "Plan validé retrouvé : " + found.known_name +
               ". Géométrie et modèles du terrain enregistré repris ; vérifie avant d’enregistrer.";
    if (!found.orientation_certain)
        text += " Sens du plan incertain : vérifie les deux bandes avec AJUSTER LE CADRAGE.";
    if (on_plan) on_plan();
    updated();
    note(text);
    return true;
}

// Keeps the plan as pixels and as PNG bytes. The bytes are cleared first, so a null image or a
// failed encoding does not leave those of the earlier plan.
void LayoutEditor::set_plan(const QImage& image) {
    plan_image = image;
    plan_png.clear();
    if (image.isNull()) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "PNG")) plan_png = bytes.toStdString();
}

// The file at reference_path() comes first; the draft's "source_reference" is tried only when that
// is missing. On false the current plan is untouched.
bool LayoutEditor::load_reference() {
    std::error_code ec;
    fs::path source = reference_path();
    if (!fs::is_regular_file(source, ec)) {
        source.clear();
        const std::string named = text_of(draft, "source_reference");
        const fs::path given(named);
        // Only a file of the packed folder by a relative path, or a regular file of the user's
        // folder: a network share or a device is never opened.
        if (!named.empty() && given.is_relative() && !given.has_root_name()) {
            bool climbs = false;
            for (const fs::path& part : given)
                climbs = climbs || part == "..";
            // "plans/a.png" can pass and "../a.png" cannot. inside() also refuses a link within
            // the packed folder that leads out of it.
            if (!climbs && inside(packed_dir() / given, packed_dir())) source = packed_dir() / given;
        } else if (!named.empty() && given.is_absolute() && !host_.user_folder.empty() &&
                   inside(given, host_.user_folder)) {
            source = given;
        }
    }
    if (source.empty() || !fs::is_regular_file(source, ec)) return false;
    // The false keeps the picture at its full size instead of reducing it to MAX_SIDE; the limits
    // on bytes and pixels still hold.
    const RgbImage image = read_image(source, false);
    if (image.empty()) return false;
    set_plan(to_qimage(image));
    plan_opacity = PLAN_OPACITY;
    if (on_plan) on_plan();
    if (on_redraw) on_redraw();
    return true;
}

} // namespace velkora
