/*
 * Builds the counted-paint switch and turns a player's ammunition state into what the match screen
 * shows and sends. The switch writes its state into the game and saves the preferences, while the
 * mode button only issues an order and leaves the simulation untouched. The button caption and the
 * card plate both start from Ammo::counted and Ammo::low, so they fall silent together when
 * counted paint is off. The card drawing takes its colour and outline from plate_colour, whose
 * invalid colour means that nothing is drawn.
 */
#include "shell/match/ammo_ui.h"

#include <QCheckBox>
#include <QPainter>
#include <QPointer>

#include "engine/ammunition.h"
#include "engine/rules.h"
#include "engine/simulation.h"
#include "platform/qt/logical.h"
#include "shell/main.h"
#include "shell/match/player_card.h"

namespace velkora {

QCheckBox* AmmoUi::option(Main& game, QWidget* parent, const QRectF& rect) {
    auto* box = new QCheckBox(QStringLiteral("GESTION DES BILLES"), parent);
    box->setObjectName(QStringLiteral("CountedPaint"));
    // Set before the toggled signal is connected below, so showing the current state does not
    // trigger a save.
    box->setChecked(game.match_counted);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFont(game.bold);
    box->setCursor(Qt::PointingHandCursor);
    // The figures come from the rules file: a full loader plus its pods.
    Rules rules;
    rules.read(game.data.rules);
    // For example, a loader of 200 with 2 pods of 140 gives 200 + 2 * 140 = 480.
    const int total = rules.loader + rules.pods * rules.capacite_pod;
    box->setAccessibleName(
        QStringLiteral("Gestion des billes : activer une réserve limitée à %1 billes par joueur").arg(total));
    box->setToolTip(QStringLiteral("%1 billes + %2 %3 de %4. Dernier pot : 5 billes/s. Les 30 dernières : "
                                   "tirs par deux. Désactivé : réserve illimitée.")
                        .arg(rules.loader)
                        .arg(rules.pods)
                        .arg(rules.pods == 1 ? QStringLiteral("pot") : QStringLiteral("pots"))
                        .arg(rules.capacite_pod));
    Logical::set_style(
        box, QStringLiteral("QCheckBox { color: #000000; background: #f4fbff; border: {1}px solid "
                            "#b1cbd8; border-radius: {16}px; padding-left: {14}px; spacing: {12}px; }"
                            "QCheckBox::indicator { width: {30}px; height: {30}px; }"));
    Logical::set_font_size(box, 20);
    Logical::place(box, rect);
    // The guarded pointer lets the handler notice that the game object has gone before the box.
    // The box is also the connection's context, so the handler goes away with it.
    QPointer<Main> self(&game);
    QObject::connect(box, &QCheckBox::toggled, box, [self](bool on) {
        if (!self) return;
        self->match_counted = on;
        self->save_preferences();
    });
    box->show();
    return box;
}

void AmmoUi::cycle(Main& game) {
    const Simulation* s = game.engine_sim();
    if (!s || game.selected < 0 || game.selected >= static_cast<int>(s->players.size())) return;
    const auto& mode = s->players[game.selected].ammo_mode;
    // A mode other than "max" or "eco" leads to "max", which closes the cycle after "pause".
    const char* next = mode == "max" ? "eco" : mode == "eco" ? "pause" : "max";
    game.give_order(game.selected, std::string("ammo_") + next);
}

// The order of the tests sets the priority: a paused player who is also low reads PAUSE, and a low
// one loses the mode name and the last-pod note.
QString AmmoUi::caption(const Simulation& sim, const SimPlayer& p) {
    if (!Ammo::counted(sim)) return {};
    if (p.ammo_mode == "pause") return QStringLiteral("BILLES · PAUSE");
    if (Ammo::low(sim, p)) return QStringLiteral("%1 BILLES · TIRS PAR DEUX").arg(p.ammo);
    QString text =
        QStringLiteral("BILLES · ") + (p.ammo_mode == "eco" ? QStringLiteral("ÉCO") : QStringLiteral("MAX"));
    if (p.pods <= 0) text += QStringLiteral(" · DERNIER POT");
    return text;
}

QColor AmmoUi::plate_colour(const Simulation& sim, const SimPlayer& p, bool* outline) {
    // Cleared before the early return, so a caller's flag is defined even when no colour comes
    // back.
    if (outline) *outline = false;
    if (!Ammo::counted(sim) || !p.alive) return {};
    const bool last = p.pods <= 0;
    if (outline) *outline = last;
    // Low wins over last pod for the colour, but the outline flag depends on the pods alone: a low
    // player with 0 pods gets orange and an outline.
    return Ammo::low(sim, p) ? QColor(0xff, 0x8a, 0x1f)
           : last            ? QColor(0xff, 0xe0, 0x4a)
                             : QColor(0xff, 0xff, 0xff);
}

QString AmmoUi::plate_text(const SimPlayer& p) {
    // 37 balls and 1 pod read "37 · 1P".
    return QStringLiteral("%1 · %2P").arg(p.ammo).arg(p.pods);
}

void AmmoUi::card(const PlayerCard& card, QPainter& p) {
    const Simulation* s = card.simulation();
    const SimPlayer* pl = card.player();
    if (!card.game() || !s || !pl || card.slot() < 0) return;
    bool last = false;
    const QColor ink = plate_colour(*s, *pl, &last);
    // This is the one test for counted paint being off or the player being out; both arrive as an
    // invalid colour.
    if (!ink.isValid()) return;
    const QSizeF size = card.logical_size();
    const double w = size.width(), h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF plate(4, h - 46, w - 8, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0b, 0x17, 0x1e, 225));
    p.drawRoundedRect(plate, 4, 4);
    QFont f = card.game()->bold;
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(plate, Qt::AlignCenter, plate_text(*pl));
    if (last) {
        // The 3 pixel pen is centred 3.5 pixels inside the card, so the stroke covers 2 to 5
        // pixels from the edge and is not clipped.
        p.setPen(QPen(ink, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3.5, 3.5, w - 7, h - 7), 6, 6);
    }
    p.restore();
}

} // namespace velkora
