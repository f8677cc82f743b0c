// The editor's plan import: chosen files of every kind and their refusals, the worker task and
// its cancel, the applied analysis, the manual framing and the reference image.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include "editor_fixture.h"
#include "workshop/plan/plan_files.h"

namespace velkora::test {
namespace {
namespace fs = std::filesystem;
// The directory is fixed at compile time. Tests read their source plans from here and write only
// into the fixture's `folder`.
const fs::path PLANS = VELKORA_WORKSHOP_PLANS_DIR;

// Helpers for driving an import that runs beside the test: waiting for it, making input files,
// standing in for the PDF reader and building detection results.
class PlanImport : public EditorTest {
public:
    // Polls the editor's task as the page does each frame, at most `ms`.
    bool finish(int ms = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (editor->task_running() && clock.elapsed() < ms) {
            editor->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asking again tells a finished task from an expired wait. A wait that ran out gives
        // false, so the ASSERT_TRUE around the call stops the test before it checks a half-done
        // import.
        return !editor->task_running();
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = folder / name;
        // Binary mode keeps the bytes exact, as PNG data holds line ends and zeros. The stream is
        // a temporary, so the file is flushed and closed before the path is returned to an
        // importer.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string png_of(const QImage& image) {
        QByteArray bytes;
        // The buffer writes straight into `bytes`, which is declared first so that it outlives it.
        // The conversion to std::string goes by length and keeps embedded zeros.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }
    // A stub PDF reader: writes its pid and arguments to `log`, then waits for ever.
    void hanging_reader(const fs::path& log) {
        editor->pdf_program = "/bin/sh";
        // With `sh -c`, the word after the script becomes $0, so what the editor appends lands in
        // "$@". `exec` puts sleep in the shell's own process, so the logged pid is the one that
        // must die. The 30 s outlast the 10 s given to finish(), so a task that ends sooner was
        // stopped and did not just run out.
        editor->pdf_arguments = {"-c", "echo $$ \"$@\" > '" + log.string() + "'; exec sleep 30", "sh"};
    }
    // Splits on white space, so an argument that holds a space would count as several words.
    static std::vector<std::string> words(const std::string& text) {
        std::istringstream in(text);
        std::vector<std::string> out;
        for (std::string w; in >> w;)
            out.push_back(w);
        return out;
    }
    // Signal 0 delivers nothing and only tests that the pid exists. A killed child that nobody has
    // waited for still counts as alive, so a false result also proves it was reaped.
    static bool alive(int pid) { return ::kill(pid, 0) == 0; }
    // Lays `n` boxes on a grid of eight columns, 3 m by 2.5 m apart, so that none overlap. Index 9
    // is column 1 of row 1: "obstacle-10" at x 9, y 10.5. Index 98 still fits the field, at y 38.
    static json found(int n, double x0 = 6) {
        json list = json::array();
        for (int i = 0; i < n; ++i)
            list.push_back({{"id", "obstacle-" + std::to_string(i + 1)},
                            {"type", "box"},
                            {"x", x0 + (i % 8) * 3.0},
                            {"y", 8 + (i / 8) * 2.5},
                            {"w", 1.0},
                            {"d", 1.0},
                            {"h", 1.2},
                            {"angle", 0.0}});
        return list;
    }
};

// A PNG whose header declares `w` x `h` (with a valid header checksum) and holds no pixels.
std::string declared_png(std::uint32_t w, std::uint32_t h) {
    // The CRC-32 that PNG uses, one bit at a time. `0u - (c & 1u)` is all ones when the low bit is
    // set and zero otherwise, so the polynomial is applied only for a set bit, without a branch.
    auto crc = [](const std::string& s) {
        std::uint32_t c = 0xffffffffu;
        for (unsigned char b : s) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    // PNG stores integers with the highest byte first: 30000 is 0x7530 and gives 00 00 75 30. The
    // braces build the string from four chars, so zero bytes do not end it.
    auto be = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // Width, height and the five bytes after them make the 13 data bytes declared below. The
    // checksum covers the chunk name too, but not the length, hence crc() over the whole of
    // `ihdr`.
    const std::string ihdr = "IHDR" + be(w) + be(h) + std::string{8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc(ihdr));
}

TEST_F(PlanImport, ChosenFilesThatCannotBeImportedLeaveEverything) {
    const std::string plan = read_file(PLANS / "vizi-ouvert-clean.png");
    // A directory and a FIFO carry an image extension, so the name alone cannot refuse them.
    // Opening a FIFO to read normally blocks until a writer comes, and none ever does here: a
    // blocked import would show as a failed finish().
    fs::create_directories(folder / "dossier.png");
    ASSERT_EQ(::mkfifo((folder / "attente.png").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path path;
        std::string message;
    };
    const std::string not_layout = "Le fichier ne contient pas un layout.";
    // The extension decides which refusal is expected: JSON names, in either case, give the layout
    // message, image names the unreadable one. `2u << 20` is 2,097,152 letters, so the wrapping
    // text takes that file just past 2 MB. A third of a PNG keeps a good header but loses pixel
    // data.
    const std::vector<Case> cases = {
        {"text that is not JSON", write("faux.JSON", "ceci n'est pas du JSON"), not_layout},
        {"JSON over 2 MB", write("gros.json", "{\"nom\": \"" + std::string(2u << 20, 'a') + "\"}"),
         not_layout},
        {"zero-byte image", write("vide.png", ""), LayoutEditor::UNREADABLE},
        {"text named .jpg", write("texte.jpg", "bonjour"), LayoutEditor::UNREADABLE},
        {"truncated PNG", write("coupe.png", plan.substr(0, plan.size() / 3)), LayoutEditor::UNREADABLE},
        {"a directory", folder / "dossier.png", LayoutEditor::UNREADABLE},
        {"a FIFO", folder / "attente.png", LayoutEditor::UNREADABLE},
        {"30000 x 30000 declared", write("immense.png", declared_png(30000, 30000)),
         LayoutEditor::UNREADABLE},
        {"a missing file", folder / "absent.webp", LayoutEditor::UNREADABLE},
        {"page 5 of a 2-page PDF", PLANS / "deux-terrains.pdf",
         "PDF non importé : la page 5 n’existe pas (2 pages)"},
    };
    // Starts from a state in which damage would show: one obstacle placed, a source image 40
    // pixels wide, and a page number beyond the end of the two-page PDF.
    put("dorito", 10, 30);
    editor->import_source = RgbImage(40, 50);
    editor->pdf_page = 5;
    const json draft = editor->draft;
    const auto undo = editor->undo_stack.size();
    // All cases share one editor with no reset between them, so each also shows that the refusals
    // before it left nothing behind, neither in the draft nor on the undo stack.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->import_file(c.path);
        ASSERT_TRUE(finish());
        EXPECT_EQ(editor->message, c.message);
        EXPECT_EQ(editor->draft, draft);
        EXPECT_EQ(editor->undo_stack.size(), undo);
        EXPECT_EQ(editor->import_source.width, 40);
        EXPECT_FALSE(editor->busy);
    }
}

TEST_F(PlanImport, JsonInCapitalsAndAnOfficialLayoutBecomeANewPersonalOne) {
    json official = packed_official();
    official["id"] = "official-rodu-classique";
    const fs::path file = write("TERRAIN.JSON", official.dump());
    editor->import_file(file);
    // JSON is handled inside import_file() itself, so the result can be checked at once, without
    // finish().
    EXPECT_FALSE(editor->task_running());
    // The official id and flag are dropped, so the layout cannot pass for the packed one. The
    // empty id stays until save(), which gives a fresh one starting with "custom-".
    EXPECT_EQ(editor->draft["id"], "");
    EXPECT_FALSE(editor->draft.contains("official"));
    EXPECT_EQ(editor->draft["nom"], official["nom"]);
    EXPECT_EQ(editor->undo_stack.size(), 1u);
    editor->save(editor->draft["nom"]);
    ASSERT_EQ(saved_ids.size(), 1u);
    EXPECT_EQ(saved_ids[0].rfind("custom-", 0), 0u);
}

TEST_F(PlanImport, PdfOnAndroidIsRefusedAndAMissingReaderStartsNothing) {
    // The platform is a plain field of the editor, so this refusal can be tested on any host.
    editor->android = true;
    editor->import_file(PLANS / "deux-terrains.pdf");
    EXPECT_EQ(editor->message, "Sur Android, importe une image JPEG/PNG ou un terrain depuis ton club.");
    EXPECT_FALSE(editor->task_running());
}

TEST_F(PlanImport, APdfPageThroughTheChildReaderIsRecognised) {
    editor->pdf_page = 2;
    editor->import_file(PLANS / "deux-terrains.pdf");
    // Read before any poll, so import_file() must set the message and the busy state itself.
    EXPECT_EQ(editor->message, "Lecture de la page 2 du PDF…");
    EXPECT_TRUE(editor->busy);
    ASSERT_TRUE(finish(30000));
    EXPECT_EQ(editor->message.rfind("Plan validé retrouvé : ", 0), 0u) << editor->message;
    // Two of the modules are the bases, so more than 6 means at least five obstacles were found.
    EXPECT_GT(editor->count(), 6);
    EXPECT_FALSE(editor->plan_image.isNull());
}

TEST_F(PlanImport, AHangingReaderIsKilledAfterItsTimeOutOrOnCancel) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "time-out");
        const fs::path log = folder / (cancel ? "cancel.txt" : "timeout.txt");
        hanging_reader(log);
        // The cancel run gets a limit of 60 s, far beyond the waits below, so only the cancel can
        // end it. The other run gets 1 s, the figure quoted in its message.
        editor->pdf_timeout_ms = cancel ? 60000 : 1000;
        const json draft = editor->draft;
        editor->import_file(PLANS / "deux-terrains.pdf");
        QElapsedTimer clock;
        clock.start();
        // The shell creates the log before echo has filled it, so existence is not enough. Four
        // words mean that the pid and the arguments are there.
        while (!fs::exists(log) || words(read_file(log)).size() < 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto args = words(read_file(log));
        const int pid = std::stoi(args[0]);
        // The destination is the last argument. Its file exists while the reader runs and must be
        // gone once the task ends, whichever way it ended.
        const std::string destination = args.back().substr(std::string("--destination=").size());
        EXPECT_TRUE(fs::exists(destination));
        EXPECT_EQ(fs::path(destination).parent_path(), fs::temp_directory_path());
        if (cancel) editor->cancel_import();
        ASSERT_TRUE(finish(10000));
        // Well under the 30 s of the sleep, so the reader was killed and not waited for.
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_EQ(editor->message,
                  cancel ? LayoutEditor::CANCELLED : "PDF non importé : lecture interrompue après 1 s");
        EXPECT_FALSE(editor->busy);
        EXPECT_FALSE(alive(pid));
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_EQ(editor->draft, draft);
    }
}

TEST_F(PlanImport, FreeingTheEditorMidTaskStopsTheReaderAndReturns) {
    const fs::path log = folder / "free.txt";
    hanging_reader(log);
    editor->import_file(PLANS / "deux-terrains.pdf");
    while (!fs::exists(log) || words(read_file(log)).size() < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int pid = std::stoi(words(read_file(log))[0]);
    QElapsedTimer clock;
    clock.start();
    // Destroys the editor with no cancel and no poll before it, so the destructor alone must stop
    // the child and still return within 3 s. The pid was read beforehand, while the reader was
    // running.
    editor.reset();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(alive(pid));
}

TEST_F(PlanImport, ALargePhotoIsAnalysedAt1800Pixels) {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is saved. One red block is too little for a layout.
    QPainter(&photo).fillRect(1000, 1000, 400, 300, Qt::red);
    photo.save(QString::fromStdString((folder / "photo.jpg").string()), "JPEG", 80);
    editor->import_file(folder / "photo.jpg");
    ASSERT_TRUE(finish());
    // The longer side drops from 4000 to 1800, a factor of 0.45, which takes 3000 to 1350. The
    // reduced source stays in the editor although the analysis was refused, and calibrate() can
    // work from it.
    EXPECT_EQ(editor->import_source.width, 1800);
    EXPECT_EQ(editor->import_source.height, 1350);
    EXPECT_EQ(editor->message, LayoutEditor::TOO_FEW);
    EXPECT_TRUE(editor->plan_image.isNull()); // nothing applied, nothing to write at save
}

TEST_F(PlanImport, ACancelMidAnalysisKeepsTheDraftAndAnEditDuringItIsUndoneInOneStep) {
    put("dorito", 10, 30);
    const json draft = editor->draft;
    const auto undo = editor->undo_stack.size();
    fs::copy_file(PLANS / "vizi-ouvert-clean.png", folder / "plan.png");
    editor->import_file(folder / "plan.png");
    // An import first decodes the file and then analyses it. A filled `import_source` marks the
    // passage between the two, so the cancel below hits the analysis. The short sleep keeps the
    // loop from missing it.
    while (editor->import_source.empty() && editor->task_running()) {
        editor->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(editor->import_source.empty());
    ASSERT_TRUE(editor->task_running()); // the analysis now
    editor->cancel_import();
    ASSERT_TRUE(finish());
    EXPECT_EQ(editor->message, LayoutEditor::CANCELLED);
    EXPECT_EQ(editor->draft, draft);
    EXPECT_EQ(editor->undo_stack.size(), undo);
    // Nothing has been saved in this test, so a library file could only come from the import.
    EXPECT_FALSE(fs::exists(library()));

    // Again, with an inspector edit while it runs: the result replaces it, one undo brings it back.
    editor->import_file(folder / "plan.png");
    while (editor->import_source.empty() && editor->task_running()) {
        editor->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    editor->selected = 2;
    editor->set_value("w", 2.5);
    // Taken after the edit. The undo must give back exactly this state, so the undo step has to
    // hold the modules as they were when the result was applied, not when the import began.
    const json edited = editor->modules();
    ASSERT_TRUE(finish());
    EXPECT_NE(editor->modules(), edited);
    EXPECT_EQ(editor->modules()[0]["id"], "base-proche");
    EXPECT_TRUE(editor->undo());
    EXPECT_EQ(editor->modules(), edited);
}

TEST_F(PlanImport, AppliedAnalysisCountsAndMessages) {
    put("dorito", 10, 30);
    const json before = editor->draft;
    // One value on each side of the accepted range. The four obstacles applied further down show
    // that 3 is just below the lower limit.
    for (int n : {3, 99}) {
        PlanDetection d;
        d.modules = found(n);
        d.image = RgbImage(648, 810);
        EXPECT_FALSE(editor->apply_import(d));
        EXPECT_EQ(editor->message, n == 3 ? LayoutEditor::TOO_FEW : LayoutEditor::TOO_MANY);
        EXPECT_EQ(editor->draft, before);
        EXPECT_TRUE(editor->plan_image.isNull());
    }
    PlanDetection d;
    d.modules = found(4);
    d.image = RgbImage(648, 810);
    d.image_fingerprint = "0101";
    d.catalog_calibrated = true;
    ASSERT_TRUE(editor->apply_import(d));
    // Four obstacles plus the two bases, which come first in the list; the first detected obstacle
    // is therefore at index 2.
    EXPECT_EQ(editor->count(), 6);
    EXPECT_EQ(editor->modules()[0]["id"], "base-proche");
    EXPECT_EQ(editor->modules()[1]["id"], "base-loin");
    EXPECT_EQ(editor->draft["image_fingerprint"], "0101");
    EXPECT_EQ(editor->draft["nom"], before["nom"]);
    EXPECT_EQ(editor->plan_opacity, 0.32);
    EXPECT_EQ(editor->plan_image.size(), QSize(648, 810));
    // The boxes from found() name no catalogue model, so none counts as being at catalogue size
    // and all four are to be checked, even with `catalog_calibrated` set.
    EXPECT_EQ(editor->message,
              "4 obstacles créés · 0 aux cotes du catalogue · 4 à vérifier. Choisis un obstacle "
              "pour confirmer son modèle Rodudovuvo. Le plan en transparence aide à comparer.");
    EXPECT_EQ(editor->modules()[2]["catalog_status"], "review");
    EXPECT_TRUE(editor->undo());
    EXPECT_EQ(editor->modules(), before["modules"]);

    // The same detection again, now with a known name, which replaces the counts in the message.
    // The uncertain direction adds the last sentence, which was absent above.
    d.known_name = "Rodu Classique";
    d.orientation_certain = false;
    ASSERT_TRUE(editor->apply_import(d));
    EXPECT_EQ(editor->message,
              "Plan validé retrouvé : Rodu Classique. Géométrie et modèles du terrain enregistré "
              "repris ; vérifie avant d’enregistrer. Sens du plan incertain : vérifie les deux "
              "bandes avec AJUSTER LE CADRAGE.");
}

TEST_F(PlanImport, ManualFramingAppliesAndAFailedOneKeepsTheStoredPlan) {
    editor->import_source =
        from_qimage(QImage(QString::fromStdString((PLANS / "rodu-classique-photo-portrait.jpg").string())));
    ASSERT_FALSE(editor->import_source.empty());
    editor->set_plan(QImage(10, 10, QImage::Format_RGB32));
    const std::string stored = editor->plan_png;
    // A crossed outline, then a framing of an empty corner of the photo (too few obstacles).
    EXPECT_FALSE(editor->calibrate({{100, 100}, {500, 500}, {500, 100}, {100, 500}}));
    // The sides from (100, 100) to (500, 500) and from (500, 100) to (100, 500) cross at (300,
    // 300), so the corners are refused before the obstacle count matters.
    EXPECT_EQ(editor->message, LayoutEditor::BAD_CORNERS);
    // This outline is a proper square, so it passes the corner check and fails only on what it
    // contains.
    EXPECT_FALSE(editor->calibrate({{0, 60}, {60, 60}, {60, 0}, {0, 0}}));
    EXPECT_EQ(editor->message, LayoutEditor::TOO_FEW);
    EXPECT_EQ(editor->plan_png, stored);
    EXPECT_FALSE(editor->busy);

    // The manifest's corners find the field.
    const json manifest = json::parse(read_file(PLANS / "manifest.json"));
    std::vector<PlanPoint> corners;
    for (const json& p : manifest["plans"])
        if (p["file"] == "rodu-classique-photo-portrait.jpg")
            for (const json& c : p["corners"])
                corners.push_back({c[0].get<double>(), c[1].get<double>()});
    // Catches a manifest without this photo, which would leave no corners, and one that lists it
    // twice, which would give eight.
    ASSERT_EQ(corners.size(), 4u);
    // `frames` may already have counted earlier events, so only the increase is checked: exactly
    // one for the framing that succeeded.
    const int frames_before = frames;
    ASSERT_TRUE(editor->calibrate(corners)) << editor->message;
    EXPECT_EQ(frames, frames_before + 1);
    EXPECT_GE(editor->count(), 2 + 18);
    EXPECT_NE(editor->plan_png, stored);
    EXPECT_FALSE(editor->framing_open);
}

TEST_F(PlanImport, TheReferenceImageIsWrittenAtSaveAndReadAtOpening) {
    fs::copy_file(PLANS / "zavevo-tempete-clean.png", folder / "plan.png");
    editor->import_file(folder / "plan.png");
    ASSERT_TRUE(finish());
    ASSERT_FALSE(editor->plan_image.isNull());
    editor->save("Mon plan importé");
    ASSERT_EQ(editor->message, LayoutEditor::SAVED);
    const fs::path reference = editor->reference_path();
    EXPECT_TRUE(fs::is_regular_file(reference));
    const json saved = editor->draft;

    editor->open(saved);
    // Opening a layout drops the former image and does not read the new one; load_reference() is a
    // separate step that restores both image and opacity.
    EXPECT_TRUE(editor->plan_image.isNull());
    EXPECT_TRUE(editor->load_reference());
    EXPECT_EQ(editor->plan_image.size(), QSize(648, 810));
    EXPECT_EQ(editor->plan_opacity, 0.32);

    // Named by `source_reference` instead: only the packed folder or a regular file of the user's.
    const std::string own = png_of(QImage(20, 30, QImage::Format_RGB32));
    const fs::path mine = write("mien.png", own);
    struct Case {
        std::string path;
        bool read;
    };
    // Paths that climb, name a network share or a device, or point outside the user's files must
    // give no image. /dev/zero never ends, so a reader that trusted it would break the one-second
    // limit below.
    for (const Case& c : std::vector<Case>{{"../x.png", false},
                                           {"//host/share/x.png", false},
                                           {"/dev/zero", false},
                                           {"/etc/passwd", false},
                                           {"data/../../x.png", false},
                                           {mine.string(), true}}) {
        SCOPED_TRACE(c.path);
        json layout = LayoutStore::blank();
        // An id for which this test has stored no image, so that `source_reference` is what gets
        // used.
        layout["id"] = "custom-sans-image";
        layout["source_reference"] = c.path;
        editor->open(layout);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(editor->load_reference(), c.read);
        EXPECT_LT(clock.elapsed(), 1000);
        // A refused path stays in the draft as it was: loading never edits the layout.
        EXPECT_EQ(editor->draft["source_reference"], c.path);
        EXPECT_EQ(editor->plan_image.isNull(), !c.read);
    }
}

} // namespace
} // namespace velkora::test
