// The settings modal "RÉGLAGES": effects volume, menu music, the screen mode or the Android home
// shortcut, and the play time.
#include <QLabel>
#include <QPointer>
#include <QSlider>

#include "platform/android/android_bridge.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "screens/mobile_profiles.h"
#include "shell/action_tag.h"
#include "shell/android_home.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/updater_ui.h"

namespace velkora {

namespace {

QString percent(int v) {
    return QStringLiteral("%1 %").arg(v);
}

// Empty when the online services or their play-time part are absent; the label is still made and
// simply shows nothing.
QString playtime_text(Main& game) {
    return game.online && game.online->playtime ? QString::fromStdString(game.online->playtime->description())
                                                : QString();
}

} // namespace

// Builds the modal from the game's current values. A control's handler changes the game first,
// passes the levels on to the audio if there is one, and saves last, so what is saved is the new
// value.
void MobileProfiles::settings(Main& game) {
    QWidget* p = game.mobile_modal(QStringLiteral("RÉGLAGES"));
    p->setObjectName(QStringLiteral("SettingsModal"));
    // The handlers below run long after this call has returned, so they capture this pointer by
    // value.
    Main* g = &game;
    // During a match the way back is the pause.
    if (game.sim) ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { g->pause_menu(); });
    // A failed save of the preferences is told once per opening.
    auto told = std::make_shared<bool>(false);
    // Copies of this lambda sit in the slider's and the music button's handlers. The shared flag
    // makes them count as one: a drag whose saves keep failing shows a single toast. The save
    // comes first in the test, so it is tried again each time even once the flag is set.
    auto save = [g, told] {
        if (g->save_preferences() || *told) return;
        *told = true;
        g->toast("Impossible d’enregistrer tes réglages sur cet appareil.");
    };

    game.label(p, QStringLiteral("VOLUME DES EFFETS"), QRectF(18, 84, 390, 28), 19, Main::TEXT, true);
    auto* slider = new QSlider(Qt::Horizontal, p);
    slider->setObjectName(QStringLiteral("VolumeSlider"));
    slider->setRange(0, 100);
    // Rounded, not cut: 0.29 * 100 is a hair under 29 in a double, and a plain cast would put the
    // slider on 28.
    slider->setValue(static_cast<int>(std::lround(game.volume * 100)));
    Logical::set_style(
        slider,
        QStringLiteral("QSlider::groove:horizontal { height: {10}px; background: #dce8ee; border-radius: "
                       "{5}px; } QSlider::sub-page:horizontal { background: #2477a5; border-radius: "
                       "{5}px; } QSlider::handle:horizontal { width: {30}px; margin: -{10}px 0; "
                       "background: #ffd047; border: {2}px solid #997d2a; border-radius: {15}px; }"));
    Logical::place(slider, QRectF(18, 118, 300, 46));
    slider->show();
    QLabel* number = game.label(p, percent(slider->value()), QRectF(330, 124, 78, 32), 20, Main::TEXT, true);
    number->setObjectName(QStringLiteral("VolumeValue"));
    number->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QPointer<QLabel> shown(number);
    // Connected after setValue(), so opening the modal does not trigger a save. With the panel as
    // context, the connection ends when the panel is destroyed.
    QObject::connect(slider, &QSlider::valueChanged, p, [g, shown, save](int v) {
        g->volume = v / 100.0;
        // Muting follows the slider: 35 gives a volume of 0.35 and unmutes, 0 mutes.
        g->muted = v == 0;
        if (shown) shown->setText(percent(v));
        if (g->audio) g->audio->set_levels(g->volume, g->muted, g->music_enabled);
        save();
    });

    std::vector<MenuButton*> buttons;
    buttons.push_back(game.button(
        p,
        QStringLiteral("MUSIQUE : ") + (game.music_enabled ? QStringLiteral("OUI") : QStringLiteral("NON")),
        QRectF(18, 182, 390, 60),
        [g, save] {
            g->music_enabled = !g->music_enabled;
            if (g->audio) g->audio->set_levels(g->volume, g->muted, g->music_enabled);
            save();
            // Opens the modal anew so that the caption shows the new state; deferred so that this
            // does not happen inside the pressed button's own handler. The new opening has its own
            // failure flag.
            g->defer([g] { settings(*g); });
        },
        true));
    // Android and Windows builds have an updater; its manual check reports what it finds.
    double y = 330;
    if (game.updater) {
        buttons.push_back(game.button(p, QStringLiteral("VÉRIFIER LES MISES À JOUR"), QRectF(18, 326, 390, 60),
                                      [g] {
                                          g->close_modal();
                                          if (g->updater) g->updater->check_now();
                                      }));
        // The update button takes 326 to 386, so the note moves from 330 down to 402 and the play
        // time, 70 below it, from 400 to 472.
        y = 402;
    }
    QLabel* info = game.paragraph(p, QStringLiteral("Tes réglages sont sauvegardés sur cet appareil."),
                                  QRectF(18, y, 390, 60), 16, Main::MUTED);
    info->setObjectName(QStringLiteral("SettingsInfo"));
    QPointer<QLabel> note(info);
    if (AndroidBridge::current()) {
        buttons.push_back(
            game.button(p, QStringLiteral("AJOUTER À L’ACCUEIL"), QRectF(18, 254, 390, 60), [note] {
                // The answer replaces the text of the note about saved settings, which is why the
                // note is built before this button.
                const std::string status = AndroidHome::request();
                if (note) note->setText(QString::fromStdString(status));
            }));
    } else {
        buttons.push_back(game.button(p, QStringLiteral("BASCULER LE PLEIN ÉCRAN"), QRectF(18, 254, 390, 60),
                                      [g] { g->toggle_fullscreen(); }));
    }
    QLabel* played = game.paragraph(p, playtime_text(game), QRectF(18, y + 70, 390, 60), 16, Main::TEXT);
    played->setObjectName(QStringLiteral("PlaytimeText"));
    QPointer<QLabel> clock(played);
    // Seconds since the last refresh of the play time. At 60 frames a second the text is rebuilt
    // about every 60th frame; what exceeds the second is dropped, which only shifts the next
    // refresh.
    auto since = std::make_shared<double>(0);
    QObject::connect(game.frames(), &FrameDriver::frame, played, [g, clock, since](double dt) {
        *since += dt;
        if (*since < 1.0 || !clock) return;
        *since = 0;
        clock->setText(playtime_text(*g));
    });
    buttons.push_back(game.button(
        p, QStringLiteral("TERMINÉ"), QRectF(18, 802, 390, 58),
        [g] { g->defer([g] { g->navigate_back(); }); }, true));
    // Done once at the end, so the buttons that depend on the platform or the updater get the same
    // size as the others.
    for (MenuButton* b : buttons)
        Logical::set_font_size(b, 22);
}

} // namespace velkora
