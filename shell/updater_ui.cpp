/*
 * Joins the game shell to the one updater it holds, Android or Windows. The constructor fills only
 * one of the two updater pointers, so most methods test both and act on the one that is set.
 * Control runs both ways: setup, ticks, checks and button presses go down to the updater, and it
 * gets the UpdaterShell interface to ask about the game's state and to show its offer. open_offer
 * builds the modal and remembers it, and refresh_offer writes into it only while that same modal
 * is the game's current one.
 */
#include "shell/updater_ui.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <cstdio>

#include "engine/data.h"
#include "engine/storage.h"
#include "online/game_update.h"
#include "online/windows_update.h"
#include "platform/android/game_update_bridge.h"
#include "platform/windows/update_host.h"
#include "shell/action_tag.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {

// With 0 as the start position, rfind can match only at the front, so the rest of the string is
// not searched. A string shorter than `head` gives false.
bool starts_with(const std::string& s, const char* head) {
    return s.rfind(head, 0) == 0;
}

// Stand-ins of the platform layers for the update test modes on other platforms: the Android
// class answers as a download that becomes ready; the Windows host is an installed, unexported
// build that never starts a process.
class StandInBridge : public GameUpdateBridge {
public:
    std::string download(const std::string&, const std::string&, long long) override {
        // A new download begins the sequence again from "downloading".
        step_ = 0;
        return "started";
    }
    std::string status() override {
        static const char* steps[] = {"downloading", "checking", "ready"};
        // Three calls give "downloading", "checking" and "ready". The index is capped at 2, so
        // later calls keep answering "ready" until the next download.
        return steps[std::min(step_++, 2)];
    }
    std::string install() override { return "installing"; }

private:
    int step_ = 0;
};

class DesktopBrowser : public SystemBrowser {
public:
    void open_url(const std::string& url) override { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }
};

class StandInHost : public UpdateHost {
public:
    // Only a reference is kept, so the game must outlive this host.
    explicit StandInHost(Main& game) : game_(game) {}
    std::string executable_name() const override { return WindowsUpdate::GAME_EXE; }
    std::filesystem::path executable_folder() const override {
        return QCoreApplication::applicationDirPath().toStdString();
    }
    bool installed() const override { return true; }
    bool exported() const override { return false; }
    // The test data folder, so that a test run writes nothing in the user's own folder.
    std::filesystem::path user_data_folder() const override { return Storage::folder(); }
    long long process_id() const override { return QCoreApplication::applicationPid(); }
    bool safe_graphics() const override { return false; }
    bool start_detached(const std::filesystem::path&, const std::vector<std::string>&) override { return false; }
    void quit() override { game_.quit(0); }

private:
    Main& game_;
};

} // namespace

std::unique_ptr<ShellUpdater> ShellUpdater::create(Main& game) {
#if defined(__ANDROID__)
    return std::make_unique<ShellUpdater>(game, Kind::Android, make_game_update_bridge(), make_system_browser(),
                                          nullptr);
#elif defined(_WIN32)
    return std::make_unique<ShellUpdater>(game, Kind::Windows, nullptr, nullptr, make_update_host());
#else
    // Elsewhere the updater runs only in the update test modes, over stand-ins.
    const std::string& mode = game.qa_mode;
    // Only the front of the mode is tested, so "update-android-ready" picks the same updater as
    // "update-android".
    if (starts_with(mode, "update-android"))
        return std::make_unique<ShellUpdater>(game, Kind::Android, std::make_unique<StandInBridge>(),
                                              std::make_unique<DesktopBrowser>(), nullptr);
    if (starts_with(mode, "update-windows"))
        return std::make_unique<ShellUpdater>(game, Kind::Windows, nullptr, nullptr,
                                              std::make_unique<StandInHost>(game));
    return nullptr;
#endif
}

// Takes ownership of the platform layers. The Windows kind needs a host, which is dereferenced
// here; the Android kind passes on its bridge and browser as plain pointers.
ShellUpdater::ShellUpdater(Main& game, Kind kind, std::unique_ptr<GameUpdateBridge> bridge,
                           std::unique_ptr<SystemBrowser> browser, std::unique_ptr<UpdateHost> host)
    : game_(game), kind_(kind), bridge_(std::move(bridge)), browser_(std::move(browser)), host_(std::move(host)) {
    if (kind_ == Kind::Android) android_ = new GameUpdate(*this, bridge_.get(), browser_.get(), &game_);
    else windows_ = new WindowsUpdate(*this, *host_, packed_dir() / "windows-updater-build.json", &game_);
}

ShellUpdater::~ShellUpdater() {
    // Deleted in the body, before the members are destroyed, because the updaters hold pointers or
    // references to bridge_, browser_ and host_. The pointer that was not set is null, and
    // deleting it does nothing.
    delete android_;
    delete windows_;
}

void ShellUpdater::setup() {
    if (android_) android_->setup();
    if (windows_) windows_->setup(!game_.qa_mode.empty(), Storage::test_data_active());
    // The update test modes check at once, whatever the start-up rule says.
    if (starts_with(game_.qa_mode, "update-")) {
        // "-ready" has 6 characters: "update-android-ready" has 20, so the comparison starts at
        // 14. The length test comes first because the unsigned subtraction would wrap on a shorter
        // mode.
        press_when_offered = game_.qa_mode.size() > 6 &&
                             game_.qa_mode.compare(game_.qa_mode.size() - 6, 6, "-ready") == 0;
        // The argument is false here, where check_now passes true for a check asked for by hand.
        if (windows_) windows_->check(false);
        // The mode stays on the home page, where the offer comes up.
        ActionTag::set(&game_, QString::fromStdString("qa:" + game_.qa_mode), [] {});
    }
}

void ShellUpdater::tick(double dt) {
    // The updater runs before the test below, so an offer that it opens during this tick can be
    // pressed in the same call.
    if (android_) android_->tick(dt);
    if (windows_) windows_->tick(dt);
    if (press_when_offered && !pressed_ && offer_open()) {
        // Set once and not cleared again, so a test run presses the main button a single time even
        // if an offer comes up again.
        pressed_ = true;
        if (android_) android_->press_main();
        if (windows_) windows_->press_main();
    }
}

void ShellUpdater::check_now() {
    // Cleared before the check starts, so that a value set by the check itself is not wiped
    // afterwards.
    set_offered(false);
    if (android_) android_->check(true);
    if (windows_) windows_->check(true);
}

bool ShellUpdater::offered() const {
    // Relies on the constructor having made one of the two updaters.
    return android_ ? android_->offered : windows_->offered;
}

void ShellUpdater::set_offered(bool value) {
    if (android_) android_->offered = value;
    if (windows_) windows_->offered = value;
}

bool ShellUpdater::busy() const {
    // In a "-ready" mode this stays true until the install has been requested (Android) or the
    // package is ready (Windows), so the pauses between check, offer and press do not look idle.
    if (android_) return android_->checking || (press_when_offered && !android_->install_requested);
    return windows_->checking || windows_->downloading || (press_when_offered && !windows_->package_ready);
}

bool ShellUpdater::match_running() const {
    return game_.sim != nullptr;
}

bool ShellUpdater::modal_open() const {
    // Any modal counts, the updater's own offer included.
    return game_.menu_open || game_.modal;
}

bool ShellUpdater::terms_accepted() const {
    // No test mode shows the welcome overlay: the update modes stand for a device that accepted.
    if (starts_with(game_.qa_mode, "update-")) return true;
    // Without an online part the terms count as not accepted.
    return game_.online && game_.online->terms_accepted();
}

bool ShellUpdater::network_in_use() const {
    return game_.network_lobby || !game_.network_room_id.empty();
}

void ShellUpdater::toast(const std::string& text) {
    game_.toast(text);
}

void ShellUpdater::open_offer(const UpdateOffer& offer) {
    QWidget* p = game_.mobile_modal(QString::fromStdString(offer.title));
    // Remembered so that offer_open can tell this modal from one that replaces it.
    offer_modal_ = game_.modal;
    if (offer_modal_) offer_modal_->setObjectName(QStringLiteral("UpdateOffer"));
    QLabel* text = game_.paragraph(p, QString::fromStdString(offer.paragraph), QRectF(18, 96, 390, 190), 18);
    text->setObjectName(QStringLiteral("UpdateParagraph"));
    status_ = game_.paragraph(p, QString(), QRectF(18, 230, 390, 90), 17, Main::TEAL);
    status_->setObjectName(QStringLiteral("UpdateStatus"));
    // Both buttons are made without text; the refresh_offer call at the end fills in their labels
    // and enabled states.
    main_ = game_.button(p, QString(), QRectF(18, 720, 390, 64), [this] {
        if (android_) android_->press_main();
        if (windows_) windows_->press_main();
    }, true);
    main_->setObjectName(QStringLiteral("UpdateMain"));
    second_ = game_.button(p, QString(), QRectF(18, 792, 390, 64), [this] {
        if (android_) android_->press_later();
        if (windows_) windows_->press_later();
    });
    second_->setObjectName(QStringLiteral("UpdateSecond"));
    refresh_offer(offer);
}

void ShellUpdater::refresh_offer(const UpdateOffer& offer) {
    // A refresh that comes after the offer was closed or replaced is ignored.
    if (!offer_open()) return;
    if (status_) status_->setText(QString::fromStdString(offer.status));
    if (main_) {
        main_->setText(QString::fromStdString(offer.main.text));
        main_->setEnabled(offer.main.enabled);
    }
    if (second_) {
        second_->setText(QString::fromStdString(offer.second.text));
        second_->setEnabled(offer.second.enabled);
    }
}

bool ShellUpdater::offer_open() const {
    // offer_modal_ turns null by itself when the widget is destroyed. Testing it first keeps two
    // null pointers from counting as an open offer.
    return offer_modal_ && game_.modal == offer_modal_;
}

void ShellUpdater::close_modal() {
    game_.close_modal();
}

void ShellUpdater::open_report(const std::string& message) {
    // This modal is not stored in offer_modal_, so a later refresh_offer does not take it for the
    // offer.
    QWidget* p = game_.mobile_modal(QStringLiteral("MISES À JOUR"));
    game_.paragraph(p, QString::fromStdString(message), QRectF(18, 96, 390, 190), 18);
    game_.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64), [this] { game_.close_modal(); });
}

void ShellUpdater::save_preferences() {
    game_.save_preferences();
}

} // namespace velkora
