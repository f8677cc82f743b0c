#pragma once
// The shell's side of the self-update: the updater of the platform (Android or Windows), its
// offer modal, its toasts and reports. Windows and Android builds create it at start-up; on
// other platforms it exists only in the update test modes, over stand-ins of the platform layers.
#include <QPointer>
#include <memory>
#include <string>

#include "online/updater_shell.h"

class QLabel;
class QWidget;

namespace velkora {

class GameUpdate;
class GameUpdateBridge;
class Main;
class MenuButton;
class SystemBrowser;
class UpdateHost;
class WindowsUpdate;

class ShellUpdater : public UpdaterShell {
public:
    enum class Kind { Android, Windows };

    // The platform's updater, or null where none is made (Linux outside the update test modes).
    static std::unique_ptr<ShellUpdater> create(Main& game);
    ShellUpdater(Main& game, Kind kind, std::unique_ptr<GameUpdateBridge> bridge,
                 std::unique_ptr<SystemBrowser> browser, std::unique_ptr<UpdateHost> host);
    ~ShellUpdater() override;

    // The Part's setup: the start-up check (Android) or the start-up line (Windows).
    void setup();
    void tick(double dt);
    // The settings' "VÉRIFIER LES MISES À JOUR": clears `offered`, then a manual check.
    void check_now();
    bool offered() const;
    void set_offered(bool value);
    // A check or a download under way (the test captures wait for it).
    bool busy() const;
    Kind kind() const { return kind_; }
    GameUpdate* android() const { return android_; }
    WindowsUpdate* windows() const { return windows_; }

    // UpdaterShell
    bool match_running() const override;
    bool modal_open() const override;
    bool terms_accepted() const override;
    bool network_in_use() const override;
    void toast(const std::string& text) override;
    void open_offer(const UpdateOffer& offer) override;
    void refresh_offer(const UpdateOffer& offer) override;
    bool offer_open() const override;
    void close_modal() override;
    void open_report(const std::string& message) override;
    void save_preferences() override;

    // The test modes press the offer's main button once it is up ("-ready").
    bool press_when_offered = false;

private:
    Main& game_;
    Kind kind_;
    std::unique_ptr<GameUpdateBridge> bridge_;
    std::unique_ptr<SystemBrowser> browser_;
    std::unique_ptr<UpdateHost> host_;
    GameUpdate* android_ = nullptr;
    WindowsUpdate* windows_ = nullptr;
    QPointer<QWidget> offer_modal_;
    QPointer<QLabel> status_;
    QPointer<MenuButton> main_, second_;
    bool pressed_ = false;
};

} // namespace velkora
