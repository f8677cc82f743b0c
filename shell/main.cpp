/*
 * Builds the window, brings the game up in a fixed order and passes each frame on to the services
 * and the game. The constructor makes only the window, the canvas and the frame connections;
 * `start` then takes the folder lock, loads the data, sets up the services and shows the menu.
 * Frames may already arrive while `start` is unfinished or after it has failed, so `on_frame`
 * tests each service pointer and `data_failed_`. `quit` ends the frames and posts the exit to the
 * event loop.
 */
#include "shell/main.h"
#include "shell/tap_script.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLockFile>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "engine/storage.h"
#include "online/net_settings.h"
#include "platform/qt/canvas.h"
#include "platform/qt/fonts.h"
#include "platform/qt/logical.h"
#include "shell/command_line.h"
#include "platform/render/render_view.h"
#include "platform/android/android_bridge.h"
#include "shell/android_home.h"
#include "shell/diagnostics.h"
#include "shell/network_loop.h"
#include "shell/windows_render.h"
#include "shell/updater_ui.h"
#include "shell/match_stand_in.h"
#include "shell/match/match_warmup.h"
#include "shell/match/point_end_cue.h"
#include "shell/silent_audio.h"

// Resources of a static library are registered by hand.
static void init_shell_resources() {
    // The macro declares an external function and so cannot be used inside a namespace, which is
    // why this helper stands before `velkora` opens.
    Q_INIT_RESOURCE(icons);
}

namespace velkora {

const QColor Main::BG = KitPalette::BG;
const QColor Main::PANEL = KitPalette::PANEL;
const QColor Main::TEXT = KitPalette::TEXT;
const QColor Main::MUTED = KitPalette::MUTED;
const QColor Main::TEAL = KitPalette::TEAL;
const QColor Main::GOLD = KitPalette::GOLD;
const QColor Main::CORAL = KitPalette::CORAL;

namespace {
// The lengths in braces are logical pixels; `apply_theme` passes the text through
// `Logical::expand` with the canvas scale.
const char* THEME = R"(
QLabel, QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QCheckBox {
    color: #21333b; selection-color: #21333b;
}
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox {
    background: #f4fbff; border: {1}px solid #b1cbd8; border-radius: {10}px;
    padding-left: {10}px; padding-right: {10}px;
}
QComboBox QAbstractItemView { background: #f4fbff; color: #21333b; }
QCheckBox::indicator { width: {28}px; height: {28}px; }
QCheckBox::indicator:checked { image: url(:/velkora/check-on.svg); }
QCheckBox::indicator:unchecked { image: url(:/velkora/check-off.svg); }
)";
} // namespace

Main::Main(Options options) : options_(std::move(options)) {
    init_shell_resources();
    frames_ = new FrameDriver(this, options_.clock);
    window_ = new QWidget(nullptr);
    window_->setWindowTitle(QStringLiteral("Velkora Ravu — The Game"));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_ = new Canvas(window_);
    layout->addWidget(canvas_);
    // A portrait window of 450 x 900 logical pixels, smaller when the screen is.
    QSize size(450, 900);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // The smaller ratio keeps the 1:2 shape: on an available area of 1280 x 720, k is min(1,
        // 2.84, 0.8) = 0.8 and the window becomes 360 x 720.
        const double k = std::min({1.0, avail.width() / 450.0, avail.height() / 900.0});
        size = QSize(static_cast<int>(450 * k), static_cast<int>(900 * k));
    }
    window_->resize(size);
#if !defined(Q_OS_ANDROID)
    window_->setMinimumSize(360, 640);
#endif
    // Keys are seen before the controls, as the game's input callback.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    // The style sheet and the font hold already scaled pixels, so they must be made again whenever
    // the scale changes.
    connect(canvas_, &Canvas::rescaled, this, [this](double) { apply_theme(); });
    // The network tick node is connected first: every frame it runs before the main object.
    network_loop_ = new NetworkLoop(this);
    connect(frames_, &FrameDriver::frame, network_loop_, &NetworkLoop::frame);
    connect(frames_, &FrameDriver::frame, this, &Main::on_frame);
    // A default that can be replaced after construction, as the member is public.
    match_screen_factory = &MatchStandIn::build;
    point_end_cue = std::make_unique<PointEndCue>();
    point_end_cue->setup(*this);
    match_warmup = std::make_unique<MatchWarmup>();
    TapScript::install(*this);
}

bool Main::warmup_active() const {
    return match_warmup && match_warmup->active;
}

Main::~Main() {
    // Exit: every audio player still alive is unpaused, stopped and drops its stream.
    if (audio) audio->release();
    // The window has no parent, so Qt does not delete it with the main object. Its canvas and the
    // pages inside go with it, while the members declared in this class are still alive.
    delete window_;
}

void Main::apply_theme() {
    const double s = canvas_->scale();
    canvas_->setStyleSheet(Logical::expand(QString::fromUtf8(THEME), s));
    QFont f = font;
    // At scale 0.8 the 20 px font becomes 16 px; the floor of 1 is there because Qt rejects a
    // pixel size of zero.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(20 * s))));
    canvas_->setFont(f);
}

bool Main::start() {
    // A repeated call does no work and reports only whether the data loaded.
    if (started_) return !data_failed_;
    started_ = true;
    // Comes before the window is shown and before any game file is loaded, so a start that only
    // delivers a link leaves no trace on screen.
    if (hand_over_to_running_game()) {
        quit(0);
        return false;
    }
    // 1. Diagnostic marker.
    // The graphics adapter's name is asked only where the marker is printed.
    if (Diagnostics::enabled())
        WindowsRender::marker("startup", std::string("version=") + VERSION +
                                             " renderer=" + render::gl_renderer_name().toStdString());
    // 2. The back request never quits (nothing to turn off on this platform).
    // 3. Fonts.
    font = Fonts::regular(20);
    bold = Fonts::bold(20);
    // 4. Theme, inherited by every page.
    QPalette pal = canvas_->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(0x60, 0x77, 0x80));
    canvas_->setPalette(pal);
    // Must follow the font assignments, because `apply_theme` copies `font`.
    apply_theme();
    canvas_->set_backdrop(menu_surface(BG));
    if (options_.show_window) window_->show();
    // The timer starts before the data is loaded: the error page also needs frames, since
    // `on_frame` counts them for its capture.
    if (options_.run_timer) frames_->start();

    // 5. Data files.
    if (!data.load_all()) {
        data_failed_ = true;
        show_startup_error();
        // A test run of a broken install captures the error page and fails instead of waiting.
        const CommandLine cl = CommandLine::parse(options_.args);
        // `read_switches` has not run yet at this point, so the two switches the error capture
        // needs are taken from the arguments here.
        if (cl.qa_given || cl.capture_given) {
            qa_mode = cl.qa_mode;
            capture_path = cl.capture_path;
        }
        return false;
    }
    // 6.
    touch_mode = true;
    // The fallback is 0.55 when the rules lack the section or the key. The reference is bound to a
    // temporary, whose life it extends to the end of this function.
    const json& vol =
        data.rules.is_object() && data.rules.contains("visuel") && data.rules["visuel"].is_object()
            ? data.rules["visuel"].value("volume_defaut", json(0.55))
            : json(0.55);
    // A value that is not a number leaves `volume` as it was. This stands before
    // `load_preferences`, since afterwards it would overwrite any volume set there.
    if (vol.is_number()) volume = std::clamp(vol.get<double>(), 0.0, 1.0);
    // 7.
    load_preferences();
    // 8. The club and the strategy book, beside the preferences file.
    const auto folder = profile_path().parent_path();
    ravu.setup((folder / "ravu.json").string());
    if (!ravu.catalogue_errors.empty()) {
        // A broken packed catalogue is a broken install, reported like the other data files.
        data.errors.insert(data.errors.end(), ravu.catalogue_errors.begin(), ravu.catalogue_errors.end());
        data_failed_ = true;
        show_startup_error();
        const CommandLine cl = CommandLine::parse(options_.args);
        if (cl.qa_given || cl.capture_given) {
            qa_mode = cl.qa_mode;
            capture_path = cl.capture_path;
        }
        return false;
    }
    if (!ravu.notice.empty()) {
        const std::string notice = ravu.notice;
        // Deferred because the menu is not built yet; the toast runs once control is back in the
        // event loop.
        defer([this, notice] { toast(notice); });
    }
    strategies.setup(folder / "strategies.json");
    // 9.
    if (!audio) audio = audio_factory ? audio_factory(*this) : std::make_unique<SilentAudio>();
    // 10.
    read_switches();
    // 11-15. Service nodes; the network tick runs first in every frame (on_frame).
    if (!online) online = std::make_unique<ServiceSet>();
    const bool test_data = Storage::test_data_active();
    // A service set put in before `start` is kept, and so is an owner it already has.
    if (!online->owner) online->owner = this;
    online->setup_online(folder);
    // `sim` is looked at on each call, so the answer follows matches that start and end later.
    if (online->client) online->client->match_exists = [this] { return sim != nullptr; };
    if (online->guard) online->guard->setup(online->client, &ravu, [this] { refresh_portraits(); });
    bind_online_services();
    // The flag is true only in an ordinary run, with neither a test mode nor test data;
    // `setup_liveops` below gets the same one.
    online->setup_playtime(folder, qa_mode.empty() && !test_data);
    online->setup_social(CommandLine::parse(options_.args).friend_links);
    online->setup_liveops(folder, qa_mode.empty() && !test_data);
    // 16.
    reload_layouts();
    // 17.
    if (qa_mode.empty()) {
        online->setup_configuration();
        online->setup_official_layouts();
    }
    // 18.
    show_menu();
    // 19. The updater. 20. Terms.
    updater = ShellUpdater::create(*this);
    if (updater) updater->setup();
    // At most one of the two prompts is queued: the shortcut offer waits for a start where the
    // terms are already accepted, and a test mode gets neither.
    if (!online->terms_accepted() && qa_mode.empty()) {
        defer([this] { online->show_terms(); });
    } else if (qa_mode.empty()) {
        defer([this] { offer_home_shortcut(); });
    }
    // 21.
    if (!qa_mode.empty()) run_test_mode();
    return true;
}

bool Main::hand_over_to_running_game() {
    const auto folder = Storage::folder();
    auto lock = std::make_unique<QLockFile>(QString::fromStdU16String((folder / LOCK_FILE).u16string()));
    // Stale only when its process is gone: a game may run for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // Keeping the lock object is what holds the folder; the lock is released when the main
        // object is destroyed.
        instance_lock_ = std::move(lock);
        return false;
    }
    // A second start without a link, or a folder where no lock can be made, runs as before.
    const CommandLine cl = CommandLine::parse(options_.args);
    // Only a lock held by another process, together with at least one link, leads to a hand-over;
    // any other lock error lets this start go on without a lock.
    if (cl.friend_links.empty() || lock->error() != QLockFile::LockFailedError) return false;
    GameSocial::hand_over(folder, cl.friend_links);
    return true;
}

void Main::read_switches() {
    const CommandLine cl = CommandLine::parse(options_.args);
    if (cl.qa_given) qa_mode = cl.qa_mode;
    if (cl.capture_given) capture_path = cl.capture_path;
    // `rfind` with position 0 is a prefix test, so "varaude" followed by anything matches too.
    if (qa_mode.rfind("varaude", 0) == 0) selected_layout = 1;
    if (cl.api_origin_given) {
        const std::string origin = NetSettings::checked_origin(cl.api_origin);
        // An empty result means the origin was refused; the one in place is then left alone and
        // printed.
        if (origin.empty()) {
            std::printf("Origine du jeu en ligne refusée : %s (https, ou http vers 127.0.0.1 ou ::1 "
                        "seulement). L’origine %s reste en place.\n",
                        cl.api_origin.c_str(), NetSettings::game_api_origin().c_str());
            std::fflush(stdout);
        } else {
            NetSettings::set_game_api_origin(origin);
        }
    }
}

void Main::show_startup_error() {
    QString text = QStringLiteral("Impossible de lancer Velkora Ravu — The Game\n");
    // The errors also go to standard output, so that a run without a visible window still reports
    // them.
    std::printf("Impossible de lancer Velkora Ravu — The Game\n\n");
    for (const std::string& line : data.errors) {
        text += QStringLiteral("\n") + QString::fromStdString(line);
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    // The error page: one label, asked in CORAL (the light look draws it in 4e626b).
    QLabel* l = label(canvas_->frame(), text, QRectF(24, 24, 402, 852), 24, CORAL);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setObjectName(QStringLiteral("StartupError"));
}

void Main::quit(int code) {
    exit_code_ = code;
    quit_requested_ = true;
    frames_->stop();
    emit quitting(code);
    if (QCoreApplication::instance()) {
        // Posted rather than called directly, because `start` can quit before the event loop runs,
        // and Qt ignores an exit requested then. The lambda holds only the code, so it still works
        // if the main object has gone.
        QTimer::singleShot(0, QCoreApplication::instance(), [code] { QCoreApplication::exit(code); });
    }
}

void Main::offer_home_shortcut() {
#if defined(Q_OS_ANDROID)
    QPointer<Main> self(this);
    QTimer::singleShot(1000, this, [self] {
        if (!self) return;
        std::printf("VELKORA_ANDROID_READY runtime=%s\n", AndroidBridge::current() ? "true" : "false");
        std::printf("VELKORA_HOME %s\n", AndroidHome::request(true).c_str());
        std::fflush(stdout);
    });
#endif
}

void Main::defer(Callback fn) {
    QTimer::singleShot(0, this, std::move(fn));
}

// The service ticks and polls run even while processing is off; only `process` obeys that flag. A
// loading overlay therefore pauses the game's own frame work but not the API client or the other
// services.
void Main::on_frame(double dt) {
    if (quit_requested_) return;
    if (check_capture_timeout()) return;
    if (online && online->client && !data_failed_) online->client->tick(dt);
    if (online && online->playtime && !data_failed_) online->playtime->tick(dt);
    if (online && online->liveops && !data_failed_) online->liveops->tick(dt);
    if (online && online->social && !data_failed_) online->social->tick(dt);
    if (data_failed_) {
        // The third frame on the error page triggers its capture. `captured` makes that happen
        // once, and the call is deferred so that it runs outside the frame handler.
        if ((!qa_mode.empty() || !capture_path.empty()) && !captured && ++qa_frames >= 3) {
            captured = true;
            defer([this] { capture(); });
        }
        return;
    }
    if (online && online->guard) online->guard->poll(dt);
    if (online && online->market) online->market->poll(dt);
    if (processing_) process(dt);
}

bool Main::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and sees the events of every object. The cast drops
    // receivers that are not widgets, such as the native window that gets a key first, and the
    // window test drops widgets of other windows.
    if (event->type() == QEvent::KeyPress && w && w->window() == window_) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Returning true stops the event, so a key the game consumes does not reach the focused
        // control.
        if (handle_key(k->key(), k->nativeScanCode(), k->modifiers(), k->isAutoRepeat())) return true;
    }
    return QObject::eventFilter(watched, event);
}

std::filesystem::path Main::profile_path() const {
    // `start` takes the parent of this path as the folder for the club, the strategy book and the
    // services, so moving the profile moves them as well.
    return Storage::folder() / "profil.json";
}
std::filesystem::path Main::music_path() const {
    return Storage::folder() / "menu-music.cfg";
}

} // namespace velkora
