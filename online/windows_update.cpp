/*
 * Takes a Windows update from the release check to the start of a separate updater program. check
 * stores an acceptable entry in release, tick opens the offer when the player is free, and the
 * main button leads to download and then, once package_ready is set, to install. The flags
 * checking, downloading, package_ready and installing hold the state, and offer mirrors it for the
 * modal even while that is closed. Digests are compared after the download and again just before
 * the updater starts. Failures in download or install go through fail, which puts the main button
 * back to a retry.
 */
#include "online/windows_update.h"

#include <fstream>
#include <regex>
#include <system_error>

#include "online/net_settings.h"
#include "online/release_fetch.h"
#include "online/update_manifest.h"
#include "platform/crypto/signature.h"
#include "platform/net/http_client.h"

namespace velkora {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* READY = "Prête. Le jeu se fermera normalement puis se relancera.";
constexpr const char* BAD_ARCHIVE = "Le fichier reçu n’est pas valide. Réessaie.";
constexpr const char* BAD_UPDATER = "L’outil de mise à jour n’est pas valide. Réinstalle le dossier Windows complet.";

// A string is returned without quotes; another JSON value gives its JSON text, so 3 becomes "3".
std::string text_of(const json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// The digest named by the build file, or "" when the file is not a JSON object with one.
std::string build_digest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // With exceptions turned off, bad JSON yields a discarded value, which is not an object and so
    // ends in "".
    const json b = json::parse(in, nullptr, false);
    if (!b.is_object()) return {};
    const json d = b.value("sha256", json());
    static const std::regex re("[0-9a-f]{64}");
    return d.is_string() && std::regex_match(d.get_ref<const std::string&>(), re) ? d.get<std::string>() : std::string();
}

} // namespace

WindowsUpdate::WindowsUpdate(UpdaterShell& shell, UpdateHost& host, fs::path updater_build, QObject* parent)
    : QObject(parent), origin(NetSettings::game_api_origin()), current_code(update::current_code()), shell_(shell),
      host_(host), updater_build_(std::move(updater_build)), http_(new HttpClient(this)) {}

WindowsUpdate::~WindowsUpdate() {
    // A download may still be open when the object is destroyed. The other paths that close file_
    // set it to null or reopen it, so it is not closed twice.
    if (file_) std::fclose(file_);
}

fs::path WindowsUpdate::updates_folder() const {
    return host_.user_data_folder() / "updates";
}

void WindowsUpdate::setup(bool test_mode, bool test_data) {
    const bool exported = host_.exported();
    const bool on = enabled(exported, test_mode, test_data);
    std::printf("WINDOWS_UPDATE_STARTUP exported=%s enabled=%s\n", exported ? "true" : "false", on ? "true" : "false");
    std::fflush(stdout);
    if (on) check(false);
}

void WindowsUpdate::check(bool manual) {
    // A current_code of 0 means the version text was not in X.Y.Z form; no release could be
    // compared with it, so no check is made.
    if (checking || downloading || current_code <= 0) return;
    checking = true;
    fetch_release(*http_, origin, timeout_ms, this, [this, manual](const ReleaseFetch& f) {
        checking = false;
        switch (f.outcome) {
        case ReleaseFetch::Outcome::NotStarted:
            return report(manual, "Vérification indisponible. Tu peux continuer à jouer.");
        case ReleaseFetch::Outcome::NoAnswer:
            return report(manual, "Vérification indisponible. Réessaie plus tard.");
        case ReleaseFetch::Outcome::Invalid:
            return report(manual, "Vérification Windows indisponible. Tu peux continuer à jouer.");
        case ReleaseFetch::Outcome::Ok:
            break;
        }
        const json entry = f.manifest.value("windows", json());
        if (!entry.is_object()) return report(manual, "Vérification Windows indisponible. Tu peux continuer à jouer.");
        if (!update::valid_windows_release(entry, current_code, origin)) {
            // The entry was refused, and its code only picks the message. With current 10412, an
            // entry at 10412 means the game is up to date, while 10500 with a bad digest means the
            // information is invalid. A code that is not a number counts as 0.
            const json code = entry.value("code", json(0));
            const double c = code.is_number() ? code.get<double>() : 0.0;
            return report(manual, c > static_cast<double>(current_code)
                                      ? "Informations de mise à jour invalides. Réessaie plus tard."
                                      : "Tu utilises la dernière version disponible.");
        }
        // The archive on disk belongs to the previous entry, so a different one needs a new
        // download. An identical entry keeps a finished package usable.
        if (entry != release) {
            release = entry;
            package_ready = false;
        }
        // Lets tick show the offer again after the player put it off; an automatic check leaves a
        // dismissed offer closed.
        if (manual) offered = false;
    }, public_key);
}

// Automatic checks stay silent; only a check the player asked for shows its result.
void WindowsUpdate::report(bool manual, const std::string& text) {
    if (manual) shell_.toast(text);
}

void WindowsUpdate::tick(double dt) {
    // The offer waits here until the match, other modal or network session is over and the terms
    // are accepted. offered then keeps it from reopening on each tick.
    if (!checking && !release.empty() && !offered && !shell_.match_running() && !shell_.modal_open() &&
        shell_.terms_accepted() && !shell_.network_in_use())
        open_offer();
    if (!downloading) return;
    progress_elapsed_ += dt;
    // The small margin absorbs rounding in the summed steps: ten steps of 0.1 add up to slightly
    // less than 1.0.
    if (progress_elapsed_ + 1e-9 < PROGRESS_PERIOD) return;
    progress_elapsed_ = 0;
    progress();
}

// Builds the modal from the current flags, so it is right whether nothing, a running download or a
// finished package is behind it.
void WindowsUpdate::open_offer() {
    offered = true;
    offer = UpdateOffer{};
    offer.title = "MISE À JOUR WINDOWS";
    offer.paragraph = "Version " + text_of(release.value("version", json(""))) +
                      " disponible. Télécharge-la ici, puis relance le jeu pour l’installer. Tes équipes et "
                      "sauvegardes sont conservées.";
    if (package_ready) offer.status = READY;
    offer.main = {package_ready ? "INSTALLER ET RELANCER" : "TÉLÉCHARGER LA MISE À JOUR", !downloading && !installing};
    offer.second = {downloading ? "CONTINUER À JOUER" : "PLUS TARD", true};
    if (downloading) offer.status = "Téléchargement…";
    shell_.open_offer(offer);
}

void WindowsUpdate::refresh() {
    if (shell_.offer_open()) shell_.refresh_offer(offer);
}

// fail clears package_ready, so a retry downloads again even when it was the installation that
// failed.
void WindowsUpdate::press_main() {
    if (package_ready) install();
    else download();
}

void WindowsUpdate::press_later() {
    if (shell_.offer_open()) shell_.close_modal();
}

// Returns to the idle state but keeps release, which the retry needs. The message is stored even
// if the modal is closed; refresh only redraws an open one.
void WindowsUpdate::fail(const std::string& message) {
    downloading = false;
    installing = false;
    package_ready = false;
    offer.status = message;
    offer.main = {"RÉESSAYER", true};
    offer.second = {"PLUS TARD", true};
    refresh();
}

void WindowsUpdate::download() {
    if (downloading || release.empty()) return;
    if (!host_.installed()) return fail("Disponible dans la version Windows installée.");
    const fs::path folder = updates_folder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) return fail("Impossible de créer le dossier de téléchargement.");
    archive_path = folder / ARCHIVE;
    if (file_) std::fclose(file_);
    // Opening for writing empties an earlier archive of the same name, so package_ready must not
    // stay true once the new download is running.
    file_ = std::fopen(archive_path.string().c_str(), "wb");
    if (!file_) return fail("Téléchargement indisponible. Réessaie plus tard.");
    digest_ = std::make_unique<crypto::Sha256>();
    write_failed_ = false;
    received = 0;

    HttpRequest req;
    req.url = QUrl(QString::fromStdString(release.value("url", "")));
    req.timeout_ms = download_timeout_ms;
    // The limit is the size the entry declares, which valid_windows_release has already held
    // between 1 and 262144000.
    req.max_bytes = static_cast<qint64>(release.value("bytes", 0.0));
    // Each chunk is counted, hashed and written as it arrives, so the archive need not be held in
    // memory. After a short write, write_failed_ makes finish_download reject the file.
    req.sink = [this](const char* data, qint64 size) {
        received += size;
        digest_->add(data, static_cast<std::size_t>(size));
        if (std::fwrite(data, 1, static_cast<std::size_t>(size), file_) != static_cast<std::size_t>(size)) {
            write_failed_ = true;
            return false;
        }
        return true;
    };
    const bool started = http_->send(req, [this](const HttpResponse& r) {
        finish_download(r.answered(), r.status);
    }, this);
    if (!started) {
        std::fclose(file_);
        // Cleared so that neither the destructor nor the next download closes the same handle
        // again.
        file_ = nullptr;
        std::error_code rm;
        fs::remove(archive_path, rm);
        return fail("Téléchargement indisponible. Réessaie plus tard.");
    }
    downloading = true;
    package_ready = false;
    progress_elapsed_ = 0;
    offer.status = "Téléchargement…";
    offer.main = {package_ready ? "INSTALLER ET RELANCER" : "TÉLÉCHARGER LA MISE À JOUR", false};
    offer.second = {"CONTINUER À JOUER", true};
    refresh();
}

void WindowsUpdate::progress() {
    const double bytes = release.value("bytes", 1.0);
    // With 78643200 of 262144000 bytes received this gives 30. The fraction is cut off and the
    // result is held between 0 and 100.
    long long n = bytes > 0 ? static_cast<long long>(static_cast<double>(received) * 100.0 / bytes) : 0;
    n = std::clamp(n, 0LL, 100LL);
    offer.status = "Téléchargement : " + std::to_string(n) + " %";
    refresh();
}

void WindowsUpdate::finish_download(bool answered, int status) {
    // The result of fclose counts as well, since buffered data may fail to reach the disk only at
    // this point. Closing also comes before the removals below, as Windows may refuse to delete an
    // open file.
    const bool closed = file_ && std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code ec;
    if (!answered || status != 200 || !closed || write_failed_) {
        fs::remove(archive_path, ec);
        return fail("Téléchargement interrompu. Le jeu reste utilisable.");
    }
    // The digest was built up from the same chunks that were written, so the file need not be read
    // again here.
    if (digest_->hex() != release.value("sha256", "")) {
        fs::remove(archive_path, ec);
        return fail(BAD_ARCHIVE);
    }
    downloading = false;
    package_ready = true;
    offer.status = READY;
    offer.main = {"INSTALLER ET RELANCER", true};
    offer.second = {"PLUS TARD", true};
    if (shell_.offer_open()) shell_.refresh_offer(offer);
    else offered = false;
}

void WindowsUpdate::install() {
    // Checked again on the press, because a match or network session may have begun since the
    // download finished. These cases return without a message.
    if (shell_.match_running() || shell_.network_in_use() || !package_ready || downloading || installing) return;
    const fs::path exe_folder = host_.executable_folder();
    const fs::path original = exe_folder / UPDATER_EXE;
    std::error_code ec;
    // The running program must have the expected name and the updater must lie beside it, as this
    // folder becomes the job's target.
    if (host_.executable_name() != GAME_EXE || !fs::is_regular_file(original, ec))
        return fail("L’outil de mise à jour manque. Réinstalle le dossier Windows complet.");
    const std::string expected = build_digest(updater_build_);
    // The shipped updater must match the digest in the build file. An empty digest is refused on
    // its own, so a missing or unreadable build file stops the installation.
    if (expected.empty() || crypto::sha256_file(original) != expected) return fail(BAD_UPDATER);
    const fs::path folder = updates_folder();
    const fs::path copy = folder / UPDATER_EXE;
    // The updater is started from the updates folder, not from the folder it is given as target. A
    // copy left by an earlier attempt is overwritten.
    fs::copy_file(original, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail("Impossible de préparer l’installation. Réessaie.");
    const fs::path job_path = folder / JOB;
    const json job = {{"target", exe_folder.string()},
                      {"archive", archive_path.string()},
                      {"sha256", release.value("sha256", "")},
                      {"version", text_of(release.value("version", json("")))},
                      {"pid", host_.process_id()},
                      {"restart", true},
                      {"safe_graphics", host_.safe_graphics()}};
    {
        std::ofstream out(job_path, std::ios::binary | std::ios::trunc);
        if (!out) return fail("Impossible de préparer l’installation.");
        out << job.dump(1, '\t');
        // Closed explicitly so that a failed flush shows in the stream state; the destructor would
        // hide it and the updater could get a cut-off job file.
        out.close();
        if (!out) return fail("Impossible de préparer l’installation.");
    }
    // Optional hook placed before the last digest checks, so a change it makes to the copy or the
    // archive is still caught.
    if (prepared) prepared();
    // The copy that runs and the archive it is given are checked again now, as they lie in a
    // folder the user can write to.
    if (crypto::sha256_file(copy) != expected) return fail(BAD_UPDATER);
    if (crypto::sha256_file(archive_path) != release.value("sha256", "")) {
        fs::remove(archive_path, ec);
        return fail(BAD_ARCHIVE);
    }
    // Saved before the updater starts, while the game is certain to be still running.
    shell_.save_preferences();
    if (!host_.start_detached(copy, {job_path.string()})) return fail("Installation indisponible. Le jeu reste ouvert.");
    // Set only after a successful start, so a failed one leaves the game open with a retry. From
    // here install returns early, and quitting comes last, once the modal shows the disabled
    // button.
    installing = true;
    offer.main.enabled = false;
    refresh();
    host_.quit();
}

} // namespace velkora
