/*
 * Creates a check box that makes one player the captain of the active team and keeps its tick
 * equal to the club state. A tick is only a request: the handler asks set_captain(), reports by
 * toast, sets the box again from captain_id() and lets the host refresh its markers. It works on
 * copies and weak links, since the host or the active team may have changed before the click.
 */
#include "screens/captain_ui.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "shell/main.h"

namespace velkora {

namespace {

// The host is the club screen, a QObject freed with its page: the button keeps a weak link.
QObject* host_object(CaptainHost& ui) {
    // A cross-cast: CaptainHost is not itself a QObject, so a host that does not also derive from
    // one gives null.
    return dynamic_cast<QObject*>(&ui);
}

} // namespace

QCheckBox* CaptainUi::choice(CaptainHost& ui, QWidget* parent, const std::string& player_id,
                             const QRectF& rect) {
    Main& game = ui.captain_game();
    auto* box = new QCheckBox(QStringLiteral("CAPITAINE DE L’ÉQUIPE"), parent);
    box->setObjectName(QStringLiteral("CaptainCheck"));
    box->setFocusPolicy(Qt::NoFocus);
    box->setFont(game.bold);
    box->setCursor(Qt::PointingHandCursor);
    // Set before the connection below, so the initial tick does not run the handler.
    box->setChecked(game.ravu.captain_id() == player_id);
    const bool unavailable =
        game.ravu.known(player_id) && jr::is_true(jr::at(game.ravu.players[player_id], "team_unavailable"));
    box->setEnabled(!unavailable);
    Logical::set_style(
        box, QStringLiteral("QCheckBox { color: #18354b; background: #f4fbff; border: {1}px solid "
                            "#b1cbd8; border-radius: {14}px; padding-left: {12}px; spacing: {10}px; }"
                            "QCheckBox:disabled { color: #516b79; background: #dce8ee; }"
                            "QCheckBox::indicator { width: {26}px; height: {26}px; }"));
    Logical::set_font_size(box, 17);
    Logical::place(box, rect);

    const std::string team = game.ravu.active_team; // the active team at creation
    QPointer<QObject> alive(host_object(ui));
    // A null link can mean that the host was never a QObject or that it has been destroyed. This
    // flag tells the two apart; an untracked host must outlive the box.
    const bool tracked = alive != nullptr;
    CaptainHost* host = &ui;
    QPointer<QCheckBox> self(box);
    // Capturing by value copies the string that player_id refers to, so the handler does not
    // depend on the caller's.
    QObject::connect(box, &QCheckBox::toggled, box, [=](bool on) {
        if (tracked && !alive) return;
        if (!self) return;
        Main& g = host->captain_game();
        if (g.ravu.active_team != team) {
            // A button of another team: it only unchecks itself.
            const QSignalBlocker quiet(self);
            self->setChecked(false);
            return;
        }
        if (on) {
            if (g.ravu.set_captain(player_id)) {
                const std::string name =
                    g.ravu.known(player_id) ? jr::text(jr::at(g.ravu.players[player_id], "nom")) : "";
                g.toast(name + " est capitaine.");
            } else {
                g.toast(g.ravu.error);
            }
        } else {
            // Unticking leaves the club as it is; the step below puts the tick back if this player
            // is still captain.
            g.toast("Pour changer de capitaine, coche un autre joueur.");
        }
        {
            // Without the blocker, setChecked() could emit toggled and enter this handler again.
            const QSignalBlocker quiet(self);
            self->setChecked(g.ravu.captain_id() == player_id);
        }
        host->refresh_captain_markers();
    });
    box->show();
    return box;
}

} // namespace velkora
