// The inspector of the workshop page: rebuilt from scratch whenever the selection, the tool or
// the obstacle list changes.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QStandardItemModel>

#include "engine/layout_store.h"
#include "platform/qt/logical.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"
#include "workshop/editor_style.h"
#include "workshop/editor_views.h"
#include "workshop/layout_editor_page.h"
#include "workshop/layout_reference.h"

namespace velkora {

namespace {
// Panel width in layout units. Controls start at x = 16 and span 372, which leaves 16 on the
// right: 16 + 372 + 16 = 404.
constexpr double W = 404;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

std::string text_of(const nlohmann::json& m, const char* key) {
    // A missing key and a value of another type both give an empty string, so a malformed record
    // does not throw here.
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : "";
}

double number_of(const nlohmann::json& m, const char* key) {
    // Accepts integers and floats alike. The 0.0 fallback is later clamped by the spin box to its
    // own range.
    const auto it = m.find(key);
    return it != m.end() && it->is_number() ? it->get<double>() : 0.0;
}
} // namespace

QWidget* LayoutEditorPage::obstacle_preview(QWidget* parent, const QRectF& rect) {
    auto* view = place_view<ObstaclePreview>(parent, rect, model_->tool);
    view->setObjectName(QStringLiteral("ObstaclePreview"));
    return view;
}

// Stacks the controls downwards with a running y, then derives the panel's height from it. The
// panel is created at y = 0 with a provisional height of 100 and gets its real rectangle at the
// end of whichever branch ran.
void LayoutEditorPage::rebuild_inspector() {
    if (!body_) return;
    if (inspector_) {
        // Hidden at once so that it does not show beside its replacement, but deleted later: a
        // signal handler of one of its controls may still be running when the rebuild happens.
        inspector_->hide();
        inspector_->deleteLater();
    }
    Main& g = game_;
    LayoutEditor& m = *model_;
    QWidget* content = body_->content();
    KitPanel* box = g.panel(content, QRectF(23, 0, W, 100), Main::PANEL);
    box->setObjectName(QStringLiteral("Inspector"));
    inspector_ = box;
    // Corner framing replaces the whole obstacle inspector and takes its own exit.
    // framing_inspector advances y from 14 to 262, so the height becomes 268.
    if (m.framing_open) {
        double y = 14;
        framing_inspector(box, y);
        inspector_height_ = y + 6;
        Logical::place(box, QRectF(23, INSPECTOR_Y, W, inspector_height_));
        box->show();
        layout_body();
        return;
    }
    g.label(box, QStringLiteral("OBSTACLE SÉLECTIONNÉ"), QRectF(16, 14, 372, 24), 17, Main::TEAL, true);
    g.label(box, QString::number(m.count()) + QStringLiteral(" obstacles · cases de 1,5 × 1,5 m"),
            QRectF(16, 40, 372, 20), 14, Main::MUTED);
    double y = 70;
    // Captures y by reference and moves it past the text plus a gap of 8. With a placing tool
    // active, y runs 70, 102, 342, 436, giving a panel height of 442.
    auto paragraph = [&](const QString& text, double height) {
        QLabel* l = g.paragraph(box, text, QRectF(16, y, 372, height), 15, Main::TEXT);
        l->setWordWrap(true);
        y += height + 8;
    };
    const nlohmann::json* sel = m.selection();
    // A selection takes precedence over the tool: the tool preview appears just when nothing is
    // selected.
    if (!sel && m.tool != "select") {
        g.label(box, qs(LayoutEditor::tool_label(m.tool)).toUpper(), QRectF(16, y, 372, 26), 19, Main::TEXT,
                true);
        y += 32;
        obstacle_preview(box, QRectF((W - 285) / 2, y, 285, 230));
        y += 240;
        paragraph(QStringLiteral("Déplace la souris sur le terrain pour voir son emplacement. Clique pour le "
                                 "poser.\n\nAprès la pose, règle sa taille et sa rotation ici."),
                  86);
    } else if (!sel) {
        paragraph(
            QStringLiteral("Choisis un obstacle sur le terrain pour régler sa taille, sa hauteur et son "
                           "orientation.\n\nLe glisser-déposer suit un réglage fin au centimètre."),
            104);
    } else if (LayoutStore::is_base(*sel)) {
        paragraph(QStringLiteral("Base de départ fixe. Chaque camp conserve ses cinq places de départ."), 44);
    } else {
        // The fields below are read from a copy, so they do not depend on the model's record
        // staying where the pointer found it.
        const nlohmann::json ob = *sel;
        QComboBox* type = combo(box, QRectF(16, y, 372, 40));
        type->setObjectName(QStringLiteral("TypeList"));
        for (const std::string& t : LayoutStore::TYPES)
            type->addItem(qs(LayoutEditor::tool_label(t)), qs(t));
        // findData returns -1 for an unknown type, which max turns into the first row.
        type->setCurrentIndex(std::max(0, type->findData(qs(text_of(ob, "type")))));
        // activated fires on a user's choice and not on setCurrentIndex, so filling the list does
        // not write back to the model.
        connect(type, &QComboBox::activated, this,
                [this, type](int i) { model_->set_type(type->itemData(i).toString().toStdString()); });
        y += 48;
        // The maker's models; a model with a missing size is listed but cannot be chosen.
        QComboBox* models = combo(box, QRectF(16, y, 372, 40));
        models->setObjectName(QStringLiteral("ModelList"));
        // This prompt takes row 0, so the first catalogue record is row 1. choose_model receives
        // the raw row number, prompt included.
        models->addItem(QStringLiteral("Rodudovuvo · choisir un modèle"));
        auto* entries = qobject_cast<QStandardItemModel*>(models->model());
        const std::string chosen = text_of(ob, "catalog_id");
        for (const ObstacleModel& model : m.catalog.records) {
            bool enabled = true;
            models->addItem(qs(ObstacleCatalog::entry(model, &enabled)), qs(model.id));
            // Rows are disabled through the item model, since QComboBox has no call for it. A
            // disabled model can still be shown as current if the obstacle already carries its id.
            if (!enabled && entries) entries->item(models->count() - 1)->setEnabled(false);
            if (!chosen.empty() && model.id == chosen) models->setCurrentIndex(models->count() - 1);
        }
        connect(models, &QComboBox::activated, this, [this](int i) { model_->choose_model(i); });
        const QString hint = QStringLiteral(
            "Catalogue Rodudovuvo et fiches distributeurs. Les références de plan ne sont pas des cotes "
            "fabricant certifiées. Les modèles marqués * ont des axes interprétés.");
        models->setToolTip(hint);
        y += 44;
        QLabel* note = g.paragraph(box, hint, QRectF(16, y, 372, 46), 11, Main::MUTED);
        note->setWordWrap(true);
        y += 52;
        for (const LayoutEditor::Range& r : LayoutEditor::RANGES) {
            g.label(box, QString::fromUtf8(r.label), QRectF(16, y + 9, 200, 22), 15, Main::TEXT);
            auto* spin = new QDoubleSpinBox(box);
            spin->setObjectName(QStringLiteral("Value_") + QString::fromLatin1(r.key));
            // Range and decimals come before setValue, which clamps and rounds to them: with Qt's
            // default maximum of 99.99, a value of 180 would be cut.
            spin->setRange(r.min, r.max);
            spin->setSingleStep(r.step);
            // A step of 0.01 shows two decimals, a step of 0.1 shows one.
            spin->setDecimals(r.step < 0.05 ? 2 : 1);
            // Typing reports a value when the entry is finished, not at each keystroke, so
            // entering 2.5 does not first send 2 to the model.
            spin->setKeyboardTracking(false);
            spin->setValue(number_of(ob, r.key));
            spin->setFont(g.font);
            Logical::set_font_size(spin, 15);
            Logical::set_style(spin, editor_style::FIELD);
            Logical::place(spin, QRectF(228, y, 160, 40));
            const std::string key = r.key;
            // Connected after setValue because valueChanged also fires on changes made by code;
            // the other order could write the initial value back to the model.
            connect(spin, &QDoubleSpinBox::valueChanged, this,
                    [this, key](double v) { model_->set_value(key, v); });
            spin->show();
            y += 46;
        }
        QLabel* line = g.label(box, qs(m.description(ob)), QRectF(16, y + 2, 372, 22), 14, Main::MUTED);
        line->setObjectName(QStringLiteral("ModelDescription"));
        y += 30;
        MenuButton* dup = g.button(box, QStringLiteral("DUPLIQUER EN FACE"), QRectF(16, y, 226, 44),
                                   [this] { model_->duplicate(); });
        MenuButton* del =
            g.button(box, QStringLiteral("SUPPRIMER"), QRectF(250, y, 138, 44), [this] { model_->remove(); });
        Logical::set_font_size(dup, 14);
        Logical::set_font_size(del, 14);
        y += 54;
        g.label(box, QStringLiteral("Codes vocaux · camps bas / haut"), QRectF(16, y, 372, 22), 15,
                Main::TEXT, true);
        y += 28;
        const char* sides[2] = {"0", "1"};
        // The two lists share the row: the first spans 16 to 198, the second 206 to 388. The
        // strings "0" and "1" are the keys under which the model looks up and stores each side's
        // call.
        for (int k = 0; k < 2; ++k) {
            QComboBox* calls = combo(box, QRectF(16 + k * 190, y, 182, 40));
            calls->setObjectName(QStringLiteral("Calls_") + QString::fromLatin1(sides[k]));
            for (const std::string& code : LayoutEditor::CALL_CODES)
                calls->addItem(qs(LayoutEditor::call_label(code)), qs(code));
            // A call missing from the list selects the first row, without altering the record.
            calls->setCurrentIndex(std::max(0, calls->findData(qs(LayoutEditor::call_of(ob, sides[k])))));
            const std::string side = sides[k];
            connect(calls, &QComboBox::activated, this, [this, calls, side](int i) {
                model_->set_call(side, calls->itemData(i).toString().toStdString());
            });
        }
        y += 48;
    }
    // The height is stored before layout_body runs, as in the framing exit above; keep that order
    // when adding a branch.
    inspector_height_ = y + 6;
    Logical::place(box, QRectF(23, INSPECTOR_Y, W, inspector_height_));
    box->show();
    layout_body();
}

// y comes in as the top edge and goes out below the last button, which lets the caller size the
// panel.
void LayoutEditorPage::framing_inspector(QWidget* box, double& y) {
    Main& g = game_;
    g.label(box, QStringLiteral("ORIENTE TON PLAN"), QRectF(16, y, 372, 24), 17, Main::TEAL, true);
    y += 32;
    QLabel* l = g.paragraph(
        box,
        QStringLiteral("Clique les quatre coins sur l’image. Tu peux utiliser une vue de dessus ou "
                       "une vue en perspective.\n\nLe cadrage exclut les logos et les marges du "
                       "document."),
        QRectF(16, y, 372, 104), 15, Main::TEXT);
    l->setWordWrap(true);
    y += 112;
    MenuButton* again =
        g.button(box, QStringLiteral("RECOMMENCER LES COINS"), QRectF(16, y, 372, 44), [this] {
            // The view is looked up at click time, not captured, so the button does nothing if
            // there is no LayoutReference by then.
            if (auto* view = qobject_cast<LayoutReference*>(framing_view_.data())) view->clear();
        });
    Logical::set_font_size(again, 15);
    y += 52;
    MenuButton* cancel = g.button(box, QStringLiteral("ANNULER L’IMPORT"), QRectF(16, y, 372, 44),
                                  [this] { close_framing(true); });
    Logical::set_font_size(cancel, 15);
    y += 52;
}

} // namespace velkora
