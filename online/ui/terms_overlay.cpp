// The welcome overlay of a first start and the terms document above it.
#include <QCheckBox>
#include <QLabel>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "online/game_terms.h"
#include "online/ui/overlay_layer.h"
#include "platform/files/save_file.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/kit_label.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"

namespace velkora {

namespace {

const QColor NIGHT(0x09, 0x1c, 0x29);
const QColor PAPER(0xf4, 0xfb, 0xff);
const QColor HAZE(0xc9, 0xdc, 0xe6);

QLabel* ink(QLabel* l, const QColor& c) {
    // Plain text keeps any markup characters in the wording literal. The label is returned so that
    // calls can be chained.
    KitLabel::set_label_ink(l, c);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

void GameTerms::show(Main& game) {
    // Nothing appears once the terms are accepted, nor when qa_mode is set.
    if (accepted() || !game.qa_mode.empty()) return;
    welcome(game);
}

void GameTerms::welcome(Main& game) {
    // A second call while the welcome is up does nothing, so overlays don't pile up.
    if (!game.canvas()->layers(QString::fromLatin1(WELCOME_GROUP)).empty()) return;
    OverlayLayer* layer = OverlayLayer::add(game, WELCOME_LAYER, QString::fromLatin1(WELCOME_GROUP), NIGHT);
    layer->setObjectName(QStringLiteral("GameWelcome"));
    QWidget* f = layer->frame();
    QLabel* title = ink(game.label(f, QStringLiteral("BIENVENUE DANS DAV UZUZ"), QRectF(24, 96, 402, 92), 32,
                                   Main::TEXT, true),
                        PAPER);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    QLabel* text = ink(game.paragraph(f,
                                      QStringLiteral("Bêta gratuite en développement.\n\n"
                                                     "Tes parties hors ligne restent disponibles sans compte. Un "
                                                     "compte gratuit permet de retrouver tes amis et de "
                                                     "sauvegarder ton équipe sur le serveur.\n\n"
                                                     "Lis les conditions d’utilisation et les informations sur "
                                                     "tes données avant de commencer."),
                                      QRectF(36, 210, 378, 300), 19),
                       HAZE);
    text->setObjectName(QStringLiteral("WelcomeText"));
    Main* g = &game;
    // The document opens as its own layer and the welcome stays underneath, so the state of the
    // check box is kept while reading.
    game.button(f, QStringLiteral("LIRE LES CONDITIONS"), QRectF(36, 530, 378, 60), [g] { show_document(*g); });

    auto* box = new QCheckBox(QStringLiteral("J’accepte les conditions du jeu"), f);
    box->setObjectName(QStringLiteral("WelcomeAccept"));
    box->setFont(game.bold);
    box->setCursor(Qt::PointingHandCursor);
    // The braced numbers are not valid style sheet syntax, so this text has to go through
    // Logical::set_style and not directly to setStyleSheet.
    Logical::set_style(box, QStringLiteral("QCheckBox { color: #f4fbff; spacing: {12}px; }"
                                           "QCheckBox::indicator { width: {30}px; height: {30}px; }"));
    Logical::set_font_size(box, 19);
    Logical::place(box, QRectF(40, 612, 374, 48));
    box->show();

    QPointer<OverlayLayer> self(layer);
    MenuButton* play = game.button(
        f, QStringLiteral("ACCEPTER ET JOUER"), QRectF(36, 680, 378, 72),
        [self, g] {
            // The overlay stays when the file could not be saved.
            if (!self || !accept()) return;
            self->close();
            // Deferred, so the shortcut offer does not run inside this button's own callback. It
            // captures g alone and needs nothing from the closed overlay.
            g->defer([g] { g->offer_home_shortcut(); });
        },
        true);
    play->setObjectName(QStringLiteral("WelcomePlay"));
    // The disabled look starts as a copy of the normal box, so shape and border width stay the
    // same and just the colours and shadow change when the button is enabled.
    StyleBox off = play->box(MenuButton::Normal);
    off.fill = QColor(0xdc, 0xe8, 0xee);
    off.border = QColor(0xbd, 0xd0, 0xda);
    off.shadow = Qt::transparent;
    off.shadow_size = 0;
    play->set_box(MenuButton::Disabled, off);
    play->set_font_color(MenuButton::Disabled, QColor(0x51, 0x6b, 0x79));
    // The box starts unticked, so the button must start disabled to match. The signal keeps the
    // two in step both ways: removing the tick disables the button again.
    play->setEnabled(false);
    QObject::connect(box, &QCheckBox::toggled, play, [play](bool on) { play->setEnabled(on); });
    game.button(f, QStringLiteral("QUITTER"), QRectF(36, 772, 378, 60), [g] { g->quit(0); });
}

void GameTerms::show_document(Main& game) {
    OverlayLayer* layer = OverlayLayer::add(game, DOCUMENT_LAYER, QString::fromLatin1(DOCUMENT_GROUP), NIGHT);
    layer->setObjectName(QStringLiteral("GameDocument"));
    QWidget* f = layer->frame();
    ink(game.label(f, QStringLiteral("CONDITIONS DU JEU"), QRectF(24, 28, 402, 48), 30, Main::TEXT, true), PAPER)
        ->setAlignment(Qt::AlignCenter);
    TouchScroller* scroll = game.touch_scroller(f, QRectF(24, 92, 402, 696));
    scroll->setObjectName(QStringLiteral("DocumentScroll"));
    // Always the packed copy; a missing or broken file leaves the area empty.
    std::string text;
    // Reading is capped at 1,048,576 bytes. With exceptions off, a syntax error gives a discarded
    // value instead of throwing; that value and the null of a failed read both fail the
    // is_object() test below.
    const nlohmann::json doc = files::read_text(packed_dir() / "data" / "game-terms.json", text, 1 << 20)
                                   ? nlohmann::json::parse(text, nullptr, false)
                                   : nlohmann::json();
    // The running top of the next paragraph. Entries that are not strings leave it unchanged, so
    // they cause no gap.
    double y = 0;
    if (doc.is_object() && doc.contains("paragraphs") && doc["paragraphs"].is_array()) {
        QFont measure = game.font;
        for (const nlohmann::json& p : doc["paragraphs"]) {
            if (!p.is_string()) continue;
            const QString s = QString::fromStdString(p.get<std::string>());
            // The height of 40 is provisional: the label is placed again once its text has been
            // measured.
            QLabel* l = ink(game.paragraph(scroll->content(), s, QRectF(0, y, 390, 40), 17), HAZE);
            // Height of the wrapped text at the logical width.
            measure.setPixelSize(17);
            const QFontMetrics m(measure);
            // The very tall rectangle lets the text wrap at 390 without a height limit. Six units
            // are added as slack, and 18 separate the paragraphs: a text measuring 60 gives h =
            // 66, and the next one starts 84 lower.
            const double h =
                m.boundingRect(QRect(0, 0, 390, 100000), Qt::TextWordWrap, s).height() + 6;
            Logical::place(l, QRectF(0, y, 390, h));
            y += h + 18;
        }
    }
    // The height must be set after the loop, when the total is known. It includes the gap after
    // the last paragraph and is 0 when nothing was loaded.
    scroll->set_content_size(QSizeF(402, std::max(0.0, y)));
    // The button may outlive the layer's closing by another route, so it checks the pointer first.
    QPointer<OverlayLayer> self(layer);
    game.button(f, QStringLiteral("RETOUR"), QRectF(36, 808, 378, 64), [self] {
        if (self) self->close();
    });
}

} // namespace velkora
