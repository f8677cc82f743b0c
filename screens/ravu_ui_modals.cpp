// The club screen's team modals: a new team slot and the active team's name.
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/ravu.h"
#include "screens/ravu_ui.h"
#include "shell/main.h"
#include "shell/menu_button.h"

namespace velkora {

namespace {

// Builds the input that both team modals share, placed and already visible. The parent owns it, so
// it goes away with the modal; the button callbacks therefore hold it through a QPointer.
QLineEdit* name_field(Main& game, QWidget* parent, const QRectF& rect) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("TeamName"));
    // Qt applies this limit to text set from code as well as to typed text, so a stored name of
    // more than 24 characters appears cut in the rename modal.
    field->setMaxLength(RavuUi::NAME_LIMIT);
    field->setFont(game.font);
    Logical::set_font_size(field, 20);
    Logical::set_style(field,
                       QStringLiteral("QLineEdit { background: #ffffff; color: #18354b; border: {1}px solid "
                                      "#b1cbd8; border-radius: {14}px; padding-left: {12}px; }"));
    Logical::place(field, rect);
    // Qt keeps a child added to an already visible parent hidden until it is shown.
    field->show();
    return field;
}

} // namespace

// The modal opens in both cases. With three teams it holds only an explanation and a way back;
// with fewer it holds the name field and the create button.
void RavuUi::new_team() {
    QWidget* p = game.mobile_modal(QStringLiteral("NOUVELLE ÉQUIPE"));
    p->setObjectName(QStringLiteral("NewTeamModal"));
    Main* g = &game;
    if (ravu.teams.size() >= 3) {
        game.paragraph(
            p,
            QStringLiteral("Tes trois places sont déjà occupées. Tu peux choisir ou renommer une équipe "
                           "depuis le sélecteur. Toutes tes équipes et leurs joueurs sont conservés."),
            QRectF(18, 84, 390, 120), 17, Main::TEXT);
        game.button(p, QStringLiteral("RETOUR"), QRectF(18, 800, 390, 58), [g] { g->close_modal(); });
        return;
    }
    game.paragraph(
        p,
        QStringLiteral("Trois équipes maximum. Tes autres équipes, leurs joueurs et leurs saisons sont "
                       "conservés."),
        QRectF(18, 84, 390, 80), 17, Main::TEXT);
    QLineEdit* field = name_field(game, p, QRectF(18, 176, 390, 56));
    field->setPlaceholderText(QStringLiteral("Nom de ton équipe"));
    field->setFocus();
    QPointer<RavuUi> self(this);
    QPointer<QLineEdit> input(field);
    // A refusal leaves the modal open with the typed name, so the player can correct it and press
    // again. On success the modal closes first, then the screen is rebuilt to include the new
    // team, provided it still exists.
    game.button(
        p, QStringLiteral("CRÉER"), QRectF(18, 736, 390, 58),
        [g, self, input] {
            if (!input) return;
            if (!g->ravu.create_team(input->text().toStdString())) {
                g->toast(g->ravu.error);
                return;
            }
            g->close_modal();
            if (self) self->rebuild();
        },
        true);
    game.button(p, QStringLiteral("ANNULER"), QRectF(18, 802, 390, 58), [g] { g->close_modal(); });
}

// Renames the active team only: the field starts from the name in the club's current state, and
// the result goes back through the club's rename.
void RavuUi::edit_name() {
    QWidget* p = game.mobile_modal(QStringLiteral("NOM DE L’ÉQUIPE"));
    p->setObjectName(QStringLiteral("RenameModal"));
    game.paragraph(p, QStringLiteral("Un nom pour identifier ton collectif dans la ligue et ton palmarès."),
                   QRectF(18, 84, 390, 60), 17, Main::TEXT);
    QLineEdit* field = name_field(game, p, QRectF(18, 156, 390, 56));
    field->setText(QString::fromStdString(jr::text(jr::at(ravu.state, "name"))));
    field->setFocus();
    Main* g = &game;
    QPointer<RavuUi> self(this);
    QPointer<QLineEdit> input(field);
    game.button(
        p, QStringLiteral("ENREGISTRER"), QRectF(18, 736, 390, 58),
        [g, self, input] {
            if (!input) return;
            // Outer spaces are dropped before the test, so "  Lions  " is saved as "Lions" and a
            // name made only of spaces counts as empty.
            const std::string name = jr::trim(input->text().toStdString());
            if (name.empty()) return; // nothing to save: the modal stays as it is
            // Cleared first so that a message left by an earlier operation cannot be shown as the
            // reason for this failure; with no new message the general text is used.
            g->ravu.error.clear();
            if (!g->ravu.rename(name)) {
                // A failed save: the modal stays open with the club's message.
                g->toast(g->ravu.error.empty() ? "Impossible d’enregistrer le nom de l’équipe."
                                               : g->ravu.error);
                return;
            }
            g->close_modal();
            if (self) self->rebuild();
        },
        true);
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 802, 390, 58), [g] { g->close_modal(); });
}

} // namespace velkora
