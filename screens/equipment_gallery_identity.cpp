// The gallery's page for a player's shirt name and number.
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "ravu/player_style.h"
#include "screens/equipment_gallery.h"
#include "screens/equipment_stage.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "shell/touch_scroller.h"

namespace velkora {

using nlohmann::json;

namespace {
// The numbers in braces are not Qt style syntax, so this sheet has to go through
// Logical::set_style and not straight into setStyleSheet.
const char* FIELD_SHEET =
    "QLineEdit, QSpinBox { background: #ffffff; color: #18354b; border: {1}px solid #b1cbd8;"
    " border-radius: {14}px; padding-left: {14}px; padding-right: {8}px; }"
    "QLineEdit:focus, QSpinBox:focus { border-color: #ef8b46; }";

// The back of the figure toward the camera, where the name and number are printed.
constexpr double BACK_YAW = 0.15 * M_PI;
} // namespace

// Fills the scroller's content with the name and number fields, or with a single hint when no
// player is chosen. The fields start from preview_outfit, so an edit that is not saved yet
// survives a rebuild as long as that outfit does.
void EquipmentGallery::build_identity() {
    QWidget* content = scroll->content();
    scroll->set_content_size(QSizeF(WIDTH, grid_h_));
    // on_frame() turns the figure only while manual is false; without this the back would drift
    // away from the camera.
    manual = true;
    if (stage) stage->set_yaw(BACK_YAW);
    // A shirt name belongs to one player. Returning here leaves the fields of this page uncreated,
    // which is why the other identity methods test their pointers first.
    if (player_id.empty()) {
        QLabel* l = game.paragraph(
            content, QStringLiteral("Choisis un joueur en haut pour inscrire son nom et son numéro."),
            QRectF(20, 30, WIDTH - 40, 80), 17, Main::TEXT);
        l->setObjectName(QStringLiteral("IdentityHint"));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return;
    }
    // The name in the previewed look wins; the player's own "nom" is the fallback.
    const std::string name = jr::text(jr::at(preview_outfit, "shirt_name"),
                                      jr::text(jr::at(jr::at(game.ravu.players, player_id), "nom")));
    const json& n = jr::at(preview_outfit, "number");
    // A missing or non-integer number starts at 1, and the clamp further down brings a stored 1500
    // to 999.
    const int number = jr::integral(n) ? int(jr::int_part(n)) : 1;

    name_field = new QLineEdit(content);
    name_field->setObjectName(QStringLiteral("ShirtName"));
    name_field->setMaxLength(24);
    name_field->setPlaceholderText(QStringLiteral("Nom sur le maillot"));
    name_field->setText(QString::fromStdString(name).left(24));
    Logical::place(name_field, QRectF(0, 8, WIDTH, 52));
    Logical::set_style(name_field, QString::fromLatin1(FIELD_SHEET));
    Logical::set_font_size(name_field, 20);
    name_field->show();

    game.label(content, QStringLiteral("Numéro"), QRectF(4, 72, 120, 48), 18, Main::TEXT, true);
    number_field = new QSpinBox(content);
    number_field->setObjectName(QStringLiteral("ShirtNumber"));
    number_field->setRange(0, 999);
    number_field->setValue(std::clamp(number, 0, 999));
    number_field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    number_field->setAlignment(Qt::AlignCenter);
    Logical::place(number_field, QRectF(186, 72, 110, 48));
    Logical::set_style(number_field, QString::fromLatin1(FIELD_SHEET));
    Logical::set_font_size(number_field, 20);
    number_field->show();
    // Finger-sized steps on both sides of the number.
    QPointer<QSpinBox> field = number_field;
    // stepBy() stops at the range's ends, so "+" at 999 leaves 999. The QPointer turns null if the
    // field is deleted before the button.
    game.button(content, QStringLiteral("−"), QRectF(128, 72, 52, 48), [field] {
        if (field) field->stepBy(-1);
    });
    game.button(content, QStringLiteral("+"), QRectF(302, 72, 52, 48), [field] {
        if (field) field->stepBy(1);
    });

    reset_button = game.button(content, QStringLiteral("Reprendre l’équipement commun"),
                               QRectF(0, 134, WIDTH, 54), [this] { reset_identity(); });
    Logical::set_font_size(reset_button, 17);

    // Connected only after the fields are filled: setValue() emits valueChanged, which would
    // otherwise write the preview while the page is still being built.
    connect(name_field, &QLineEdit::textEdited, this, [this] { write_identity_preview(); });
    connect(number_field, &QSpinBox::valueChanged, this, [this] { write_identity_preview(); });
}

// Copies both fields into preview_outfit and re-dresses the figure at each edit. Nothing reaches
// the store until save_identity().
void EquipmentGallery::write_identity_preview() {
    if (!name_field || !number_field) return;
    preview_outfit["shirt_name"] = name_field->text().toStdString();
    preview_outfit["number"] = number_field->value();
    if (stage) stage->dress(preview_outfit, "identity");
}

void EquipmentGallery::save_identity() {
    if (player_id.empty() || !name_field || !number_field) return;
    // An error left by an earlier operation would otherwise be appended to this save's message.
    game.ravu.error.clear();
    if (!PlayerStyle::identity(game.ravu, player_id, name_field->text().toStdString(),
                               number_field->value())) {
        // The fields keep what was typed; the figure shows it as not saved.
        std::string text = "Nom et numéro non enregistrés.";
        if (!game.ravu.error.empty()) text += " " + game.ravu.error;
        say(text);
        return;
    }
    // Reads the stored outfit back, so the figure shows what was kept and not what was typed.
    const json fresh = game.ravu.outfit(player_id);
    preview_outfit["shirt_name"] = fresh.value("shirt_name", std::string());
    preview_outfit["number"] = fresh.value("number", 1);
    if (stage) stage->dress(preview_outfit, "identity");
    say("Nom et numéro enregistrés.");
}

// Returns the player to the common equipment. On failure the choices and the page stay as they
// are.
void EquipmentGallery::reset_identity() {
    if (player_id.empty()) return;
    if (!PlayerStyle::reset(game.ravu, player_id)) {
        if (!game.ravu.error.empty()) say(game.ravu.error);
        return;
    }
    // Cleared before populate(), so that the rebuild does not start from items tried on the old
    // look.
    preview_choices.clear();
    populate();
    say("Équipement commun rétabli.");
}

} // namespace velkora
