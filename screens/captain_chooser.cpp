/*
 * Builds the modal that sets the captain's picture and leads three routes to
 * CaptainAvatar::choose(): a photo from the device, an empty object for the automatic image, or a
 * player id. The photo route is asynchronous: show() starts the picker, the path comes back
 * through a callback, and import_photo() either stores the choice or hands over to show_error(),
 * whose way back is show() again. Button steps that replace or close the modal go through later().
 * The picker sits in one replaceable slot shared by all openings.
 */
#include "screens/captain_chooser.h"

#include <QFileDialog>
#include <QLabel>
#include <QPointer>

#include "platform/qt/logical.h"
#include "ravu/json_rules.h"
#include "shell/action_tag.h"
#include "shell/captain_avatar.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/picture_view.h"
#include "shell/portrait_atlas.h"
#include "shell/scroll_list.h"

namespace velkora {

using nlohmann::json;

const QString CaptainChooser::FILTER = QStringLiteral("Photo du capitaine (*.png *.jpg *.jpeg *.webp)");

namespace {

// The modal's own button runs this: the modal it belongs to is replaced one step later.
void later(Main& game, std::function<void()> fn) {
    game.defer(std::move(fn));
}

} // namespace

// open() returns before the user has picked, so the dialog is on the heap and the callback is
// moved into the connection, which keeps it until the dialog is destroyed.
void CaptainChooser::system_file_picker(Main& game, std::function<void(const QString&)> chosen) {
    // Name filters of Qt's file dialog match in any case unless asked otherwise.
    auto* dialog = new QFileDialog(game.window(), QStringLiteral("IMAGE DU CAPITAINE"), QString(),
                                   CaptainChooser::FILTER);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setAttribute(Qt::WA_DeleteOnClose, true); // discarded after a choice or a cancel
    if (game.window()) dialog->resize(game.window()->size() * 0.8);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) {
                         if (!path.isEmpty()) chosen(path);
                     });
    dialog->open();
}

// The slot is a function-local static, filled with the default on the first call. It is returned
// by reference, so assigning to the result changes the picker for later openings.
CaptainChooser::FilePicker& CaptainChooser::file_picker() {
    static FilePicker picker = system_file_picker;
    return picker;
}

void CaptainChooser::install(Main& game) {
    Main* g = &game;
    game.openers["captain_image"] = [g](const json&) { show(*g); };
    ActionTag::set(&game, QStringLiteral("qa:captain-image"), [g] { show(*g); });
}

void CaptainChooser::show(Main& game) {
    QWidget* p = game.mobile_modal(QStringLiteral("IMAGE DU CAPITAINE"));
    p->setObjectName(QStringLiteral("CaptainChooser"));
    Main* g = &game;
    game.paragraph(p,
                   QStringLiteral("Choisis une image pour ce collectif. La photo de ta fiche Team reste "
                                  "inchangée."),
                   QRectF(18, 78, 390, 52), 16);
    game.button(
        p, QStringLiteral("CHOISIR UNE PHOTO"), QRectF(18, 140, 390, 66),
        [g] {
            // The file dialog can outlast this click, so Main is held by a weak pointer and tested
            // twice: when the path arrives and again when the deferred step runs.
            QPointer<Main> self(g);
            file_picker()(*g, [self](const QString& path) {
                if (self)
                    later(*self, [self, path] {
                        if (self) import_photo(*self, path);
                    });
            });
        },
        true);
    game.button(p, QStringLiteral("IMAGE AUTOMATIQUE"), QRectF(18, 218, 390, 60), [g] {
        later(*g, [g] {
            CaptainAvatar::choose(*g, json::object());
            g->close_modal();
        });
    });

    // The active team's owned players that have a record, in owned order.
    ScrollList* list = ScrollList::create(game, p, 296, 480);
    const Ravu& club = game.ravu;
    // find() on the const club adds nothing to the state: a missing or non-array "owned" just
    // leaves the list without rows.
    const auto owned = club.state.find("owned");
    if (owned != club.state.end() && owned->is_array()) {
        for (const json& e : *owned) {
            if (!e.is_string()) continue;
            const std::string id = e.get<std::string>();
            // Both tests come before the lookup below, because operator[] on a const json must not
            // be given an absent key.
            if (!club.owns(id) || !club.known(id)) continue;
            const json& record = club.players[id];
            const QString name = QString::fromStdString(jr::text(jr::at(record, "nom")));
            // The id is captured by value because the click comes after the loop has ended. The
            // button has no text of its own, only child widgets, hence the accessible name set
            // below.
            auto* row = game.button(list, QString(), QRectF(0, 0, ScrollList::WIDTH, ROW_H), [g, id] {
                later(*g, [g, id] {
                    CaptainAvatar::choose(*g, {{"player", id}});
                    g->close_modal();
                });
            });
            row->setAccessibleName(name);
            row->setObjectName(QStringLiteral("CaptainPlayer"));
            auto* face = new PictureView(row);
            face->setObjectName(QStringLiteral("CaptainPlayerPortrait"));
            face->set_radius(10);
            face->set_image(PortraitAtlas::tile(record));
            // (76 - 60) / 2 = 8, so the portrait has 8 units at left, top and bottom. It ends at
            // 68, and the name starts 14 further on, at 82.
            Logical::place(face, QRectF(8, (ROW_H - PORTRAIT) / 2, PORTRAIT, PORTRAIT));
            face->show();
            game.label(row, name, QRectF(82, 0, ScrollList::WIDTH - 96, ROW_H), 18, Main::TEXT, true)
                ->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
            list->add(row, ROW_H);
        }
    }
    game.button(p, QStringLiteral("RETOUR"), QRectF(18, 792, 390, 64),
                [g] { later(*g, [g] { g->close_modal(); }); });
}

void CaptainChooser::import_photo(Main& game, const QString& path) {
    const json choice = CaptainAvatar::import_image(path.toStdString());
    // An empty result is a refusal and must stop here: an empty object passed to choose() stands
    // for the automatic image.
    if (choice.empty()) {
        show_error(game);
        return;
    }
    CaptainAvatar::choose(game, choice);
    game.close_modal();
}

void CaptainChooser::show_error(Main& game) {
    QWidget* p = game.modal_base(QStringLiteral("PHOTO NON CHARGÉE"), 340);
    p->setObjectName(QStringLiteral("CaptainPhotoError"));
    Main* g = &game;
    // The back action and the button both rebuild the chooser, so another file can be tried. Only
    // the button, which lies inside this modal, defers the step.
    ActionTag::set(game.modal, QStringLiteral("back_action"), [g] { show(*g); });
    game.paragraph(p, QStringLiteral("Choisis une image PNG, JPEG ou WebP de moins de 15 Mo."),
                   QRectF(36, 96, 588, 90), 26);
    MenuButton* back = game.button(
        p, QStringLiteral("RETOUR"), QRectF(36, 222, 588, 88), [g] { later(*g, [g] { show(*g); }); }, true);
    Logical::set_font_size(back, 28);
}

} // namespace velkora
