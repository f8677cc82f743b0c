/*
 * Builds the editor's widgets and ties them to one LayoutEditor, which holds the draft, the
 * selection and the state of an import. User actions go to that model, and it answers through four
 * callbacks that bring the canvas, the inspector, the message line and the plan picture up to
 * date. A timer polls the model's worker task, so its results reach the widgets on the interface
 * thread. The rows below the inspector have no fixed place: they are laid out again when the
 * message, the plan or the running task changes.
 */
#include "workshop/layout_editor_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

#include "engine/layout_store.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/layout_canvas.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/touch_scroller.h"
#include "workshop/editor_style.h"
#include "workshop/layout_reference.h"
#include "workshop/plan/plan_files.h"

namespace velkora {

namespace {
// Rows span 23 to 427 of the 450 logical units, which leaves 23 free on both sides.
constexpr double ROW_X = 23, ROW_W = 404;
constexpr double HEADER_H = 160;

} // namespace

LayoutEditorPage* LayoutEditorPage::setup(Main& game, const nlohmann::json& initial) {
    if (LayoutStore::is_official(initial) && !game.can_edit_official_layouts()) {
        game.show_layout_library();
        return nullptr;
    }
    game.canvas()->set_backdrop(game.menu_surface(Main::BG));
    auto* page = new LayoutEditorPage(game, game.scene_ui);
    // The model is opened before build(), which reads the draft's name and gives the canvas a
    // pointer to the module list.
    page->model().open(initial);
    page->build();
    game.editor = page;
    return page;
}

// Wires the model only; the widgets are made in build(), which is why refresh(), redraw(),
// show_message() and layout_body() first test whether theirs exist.
LayoutEditorPage::LayoutEditorPage(Main& game, QWidget* parent) : QWidget(parent), game_(game) {
    setObjectName(QStringLiteral("LayoutEditor"));
    Main* g = &game;
    QPointer<LayoutEditorPage> self(this);
    LayoutEditor::Host host;
    host.data = &game.data;
    host.can_edit_official = [g] { return g->can_edit_official_layouts(); };
    host.refresh_access = [g, self](std::function<void()> done) {
        // The answer about access may arrive after the page has gone. `done` comes from the model,
        // which dies with the page, so it runs only while the page exists. Without a connection
        // object it is called at once.
        auto guarded = [self, done] {
            if (self) done();
        };
        if (g->online)
            g->online->refresh_layout_access(guarded);
        else
            guarded();
    };
    host.draw_frame = [self] {
        if (!self) return;
        self->show_message();
        // repaint() paints within the call; update() would wait for the event loop, which
        // calibrate() is holding up.
        if (self->window()->isVisible()) self->window()->repaint();
    };
    host.saved = [g](const std::string& id) {
        g->reload_layouts();
        // The list has just been reloaded, so the saved layout is looked up by its id rather than
        // by its former index. If no entry has that id, the loop leaves the selection alone.
        const nlohmann::json& list = g->data.layouts;
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (Main::layout_id_text(list[i]) == id) g->selected_layout = i;
        g->save_preferences();
    };
    host.user_folder = LayoutStore::folder();
    model_ = std::make_unique<LayoutEditor>(std::move(host));
    model_->on_updated = [this] { refresh(); };
    model_->on_redraw = [this] { redraw(); };
    model_->on_message = [this] { show_message(); };
    model_->on_plan = [this] { plan_changed(); };
    ActionTag::set(this, QStringLiteral("leave"), [this] { leave(); });
}

LayoutEditorPage::~LayoutEditorPage() {
    // The callbacks hold a bare `this`. They are cleared before the model is destroyed, so that
    // nothing it does while stopping a task calls into a page that is being taken apart.
    model_->on_updated = model_->on_redraw = model_->on_message = model_->on_plan = nullptr;
    model_.reset(); // a running task is stopped and waited for here
}

QComboBox* LayoutEditorPage::combo(QWidget* parent, const QRectF& rect) {
    auto* box = new QComboBox(parent);
    box->setFont(game_.font);
    Logical::set_font_size(box, 15);
    Logical::set_style(box, editor_style::COMBO);
    Logical::place(box, rect);
    // A child made after its parent has been shown stays hidden until it is shown itself.
    box->show();
    return box;
}

// Runs once per page. A running `y` places the rows down to the import buttons; the rows whose
// place depends on the inspector or the message are left to layout_body().
void LayoutEditorPage::build() {
    Main& g = game_;
    KitPanel* back = g.panel(this, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    StyleBox flat = back->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    back->set_box(flat);
    Logical::place(this, QRectF(0, 0, 450, 900));
    show();

    // Header.
    g.label(back, QStringLiteral("ATELIER DE LAYOUTS"), QRectF(18, 16, 300, 36), 25, Main::TEAL, true);
    g.button(back, QStringLiteral("MENU"), QRectF(332, 12, 100, 42), [this] { leave(true); });
    name_ = new QLineEdit(back);
    name_->setObjectName(QStringLiteral("LayoutName"));
    name_->setMaxLength(42);
    name_->setFont(g.font);
    Logical::set_font_size(name_, 17);
    Logical::place(name_, QRectF(18, 60, 414, 40));
    name_->setText(QString::fromStdString(model_->draft.value("nom", std::string())));
    // textEdited comes from typing only, so the setText() after a JSON import does not mark the
    // draft as changed.
    connect(name_, &QLineEdit::textEdited, this, [this] { model_->dirty = true; });
    name_->show();
    g.button(back, QStringLiteral("VUE 3D"), QRectF(18, 108, 118, 44), [this] { open_preview(); });
    g.button(
        back, QStringLiteral("ENREGISTRER"), QRectF(144, 108, 162, 44), [this] { save(); }, true);
    g.button(back, QStringLiteral("LAYOUTS"), QRectF(314, 108, 118, 44), [this] { leave(); });
    // Must stay ahead of the body: findChildren() searches all descendants, so further down it
    // would also resize the buttons of the scrolling part.
    for (MenuButton* b : back->findChildren<MenuButton*>())
        Logical::set_font_size(b, 16);

    // Body.
    body_ = g.touch_scroller(back, QRectF(0, HEADER_H, 450, 900 - HEADER_H));
    QWidget* content = body_->content();
    double y = 8;
    tools_ = combo(content, QRectF(ROW_X, y, ROW_W, 44));
    tools_->setObjectName(QStringLiteral("ToolList"));
    for (const LayoutEditor::Tool& t : LayoutEditor::TOOLS)
        tools_->addItem(QString::fromUtf8(t.label), QString::fromLatin1(t.key));
    // activated comes only from a choice by the user, so refresh() can set the current entry
    // without choosing the tool a second time.
    connect(tools_, &QComboBox::activated, this,
            [this](int i) { model_->choose_tool(tools_->itemData(i).toString().toStdString()); });
    y += 52;

    // A dark backing so that the canvas's headings read on the light page.
    KitPanel* pitch =
        g.panel(content, QRectF(ROW_X, y, ROW_W, 480), QColor(0x16, 0x36, 0x3f), Qt::transparent);
    StyleBox dark;
    dark.fill = QColor(0x16, 0x36, 0x3f);
    dark.radius = 14;
    pitch->set_box(dark);
    pitch->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    canvas_ = new LayoutCanvas(content);
    Logical::place(canvas_, QRectF(ROW_X, y, ROW_W, 480));
    canvas_->show();
    connect(canvas_, &LayoutCanvas::picked, this, [this](int i) {
        model_->selected = i;
        rebuild_inspector();
    });
    connect(canvas_, &LayoutCanvas::placed, this, [this](QPointF p) {
        model_->place({p.x(), p.y()});
        redraw();
    });
    connect(canvas_, &LayoutCanvas::changed, this, [this] { model_->drag_ended(canvas_->snapshot); });
    y += 488;

    MenuButton* undo =
        g.button(content, QStringLiteral("ANNULER"), QRectF(ROW_X, y, 198, 44), [this] { model_->undo(); });
    MenuButton* redo = g.button(content, QStringLiteral("RÉTABLIR"), QRectF(ROW_X + 206, y, 198, 44),
                                [this] { model_->redo(); });
    Logical::set_font_size(undo, 16);
    Logical::set_font_size(redo, 16);
    y += 52;

    symmetry_ = new QCheckBox(QStringLiteral("Symétrie des deux camps"), content);
    symmetry_->setFont(g.font);
    Logical::set_font_size(symmetry_, 16);
    Logical::place(symmetry_, QRectF(ROW_X, y, ROW_W, 34));
    connect(symmetry_, &QCheckBox::toggled, this, [this](bool on) { model_->mirror = on; });
    symmetry_->show();
    y += 42;

    // Here y = 8 + 52 + 488 + 52 + 42 = 642. The row is 44 high and ends at 686, which is 12 above
    // INSPECTOR_Y (698). That constant has to follow when a row above is added or resized.
    MenuButton* import = g.button(
        content, QStringLiteral("IMPORTER PDF / IMAGE"), QRectF(ROW_X, y, 262, 44), [this] { open_file(); },
        true);
    Logical::set_font_size(import, 16);
    page_number_ = new QSpinBox(content);
    page_number_->setRange(1, 999);
    page_number_->setValue(1);
    page_number_->setPrefix(QStringLiteral("Page "));
    page_number_->setFont(g.font);
    Logical::set_font_size(page_number_, 16);
    Logical::set_style(page_number_, editor_style::FIELD);
    Logical::place(page_number_, QRectF(ROW_X + 270, y, 134, 44));
    page_number_->show();

    transparency_ = new QCheckBox(QStringLiteral("Plan en transparence"), content);
    transparency_->setFont(g.font);
    Logical::set_font_size(transparency_, 16);
    // Only the opacity changes. The plan picture is kept, so ticking the box again brings it back
    // without another import.
    connect(transparency_, &QCheckBox::toggled, this, [this](bool on) {
        model_->plan_opacity = on ? 0.45 : 0.0;
        canvas_->background_alpha = model_->plan_opacity;
        canvas_->update();
    });
    // Stays hidden until plan_changed() has a plan picture to show.
    transparency_->hide();
    progress_ = new QProgressBar(content);
    progress_->setObjectName(QStringLiteral("ImportProgress"));
    progress_->setRange(0, 5);
    progress_->setTextVisible(true);
    progress_->setFont(g.font);
    Logical::set_font_size(progress_, 13);
    progress_->hide();
    // This button and the message, framing and export rows are made at y = 0; layout_body() gives
    // them their real place.
    cancel_ = g.button(content, QStringLiteral("ANNULER L’IMPORT"), QRectF(ROW_X, 0, ROW_W, 44),
                       [this] { cancel_import(); });
    Logical::set_font_size(cancel_, 16);
    cancel_->hide();
    message_ = g.paragraph(content, QString(), QRectF(ROW_X, 0, ROW_W, 60), 15, Main::TEXT);
    message_->setObjectName(QStringLiteral("EditorMessage"));
    message_->setWordWrap(true);
    framing_ = g.button(content, QStringLiteral("AJUSTER LE CADRAGE"), QRectF(ROW_X, 0, ROW_W, 44),
                        [this] { manual_crop(); });
    framing_->hide(); // shown once a plan image has been imported
    export_ = g.button(content, QStringLiteral("EXPORTER LE TERRAIN JSON"), QRectF(ROW_X, 0, ROW_W, 48),
                       [this] { export_file(); });
    Logical::set_font_size(export_, 16);

    frames_ = new QTimer(this);
    connect(frames_, &QTimer::timeout, this, [this] { poll(); });
    // About 60 calls a second; poll() returns at once when no task is running.
    frames_->start(16);

    show_message();
    refresh();
    // Comes last because a picture found here leads to plan_changed(), which sets up the canvas
    // and the check box made above.
    model_->load_reference();
}

void LayoutEditorPage::refresh() {
    if (!canvas_) return;
    // The canvas works on the model's own list through this pointer, not on a copy, so the pointer
    // is set again at each refresh.
    canvas_->modules = &model_->modules();
    canvas_->selected = model_->selected;
    canvas_->tool = model_->tool;
    canvas_->update();
    if (tools_) {
        const int i = tools_->findData(QString::fromStdString(model_->tool));
        // A tool key missing from the list gives -1, and the list then keeps its current entry.
        if (i >= 0 && i != tools_->currentIndex()) tools_->setCurrentIndex(i);
    }
    rebuild_inspector();
}

// Leaves the tool list and the inspector alone, whereas refresh() builds the inspector anew.
void LayoutEditorPage::redraw() {
    if (!canvas_) return;
    canvas_->modules = &model_->modules();
    canvas_->selected = model_->selected;
    canvas_->update();
}

void LayoutEditorPage::show_message() {
    if (!message_) return;
    message_->setText(QString::fromStdString(model_->message));
    // The height of the message depends on its text, so the rows below it have to move.
    layout_body();
}

// Walks down from the end of the inspector with a running `y`, which moves on only for rows that
// are shown, and ends by setting the scrolling height, with 24 left free under the export button.
void LayoutEditorPage::layout_body() {
    if (!body_) return;
    double y = INSPECTOR_Y + inspector_height_ + 10;
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the page is not on screen, and the row would then lose its place.
    if (transparency_ && !transparency_->isHidden()) {
        Logical::place(transparency_, QRectF(ROW_X, y, ROW_W, 34));
        y += 42;
    }
    const bool running = model_->task_running();
    if (progress_) progress_->setVisible(running);
    if (cancel_) cancel_->setVisible(running);
    if (running) {
        Logical::place(progress_, QRectF(ROW_X, y, ROW_W, 24));
        y += 32;
    }
    // The message grows with its lines (the framing's list has eight).
    const QString text = message_->text();
    // An estimate, not a measurement: one line, plus one for each line break and for each full 50
    // characters. A text of 200 characters without breaks counts as 1 + 4 = 5 lines, so 100 high;
    // one of 120 counts as 3, and its 60 is raised to 64.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1 + int(text.size()) / 50;
    const double h = std::max(64.0, 20.0 * lines);
    Logical::place(message_, QRectF(ROW_X, y, ROW_W, h));
    y += h + 8;
    if (running) {
        Logical::place(cancel_, QRectF(ROW_X, y, ROW_W, 44));
        y += 52;
    }
    if (framing_ && !framing_->isHidden()) {
        Logical::place(framing_, QRectF(ROW_X, y, ROW_W, 44));
        y += 52;
    }
    Logical::place(export_, QRectF(ROW_X, y, ROW_W, 48));
    y += 48 + 24;
    body_->set_content_size(QSizeF(450, y));
}

// ---- Leaving ----

void LayoutEditorPage::leave(bool menu) {
    // A running task blocks leaving. Even after a cancel the page stays until poll() has seen the
    // worker end.
    if (model_->busy) return;
    if (model_->dirty) {
        confirm_leave(menu);
        return;
    }
    go(menu);
}

void LayoutEditorPage::go(bool menu) {
    Main& g = game_;
    // The page is freed by the next page: nothing of it runs after this.
    if (menu)
        g.show_menu();
    else
        g.show_layout_library();
}

void LayoutEditorPage::confirm_leave(bool menu) {
    // A second request replaces the open question, because it may lead to the other destination.
    if (dialog_) dialog_->deleteLater();
    Main& g = game_;
    auto* shade = new KitPanel(this);
    StyleBox dim;
    dim.fill = QColor(0x0a, 0x1a, 0x22, 0x9c);
    dim.radius = 0;
    shade->set_box(dim);
    // Covers the whole page, header included, and is raised above the other controls once it is
    // filled.
    Logical::place(shade, QRectF(0, 0, 450, 900));
    shade->setObjectName(QStringLiteral("LeaveDialog"));
    KitPanel* box = g.panel(shade, QRectF(20, 360, 410, 180), Main::PANEL);
    g.paragraph(box, QStringLiteral("Quitter l’éditeur sans enregistrer ces modifications ?"),
                QRectF(20, 18, 370, 64), 18, Main::TEXT)
        ->setWordWrap(true);
    MenuButton* quit = g.button(box, QStringLiteral("Quitter sans enregistrer"), QRectF(20, 100, 180, 56),
                                [this, menu] { go(menu); });
    MenuButton* stay = g.button(
        box, QStringLiteral("Continuer à créer"), QRectF(210, 100, 180, 56),
        [this] {
            // deleteLater() is needed because the clicked button belongs to this dialog; deleting
            // it at once would destroy the button in the middle of its own click. The QPointer
            // turns null when the dialog goes.
            if (dialog_) dialog_->deleteLater();
        },
        true);
    Logical::set_font_size(quit, 15);
    Logical::set_font_size(stay, 15);
    shade->show();
    shade->raise();
    dialog_ = shade;
}

// ---- Save, export, import ----

void LayoutEditorPage::save() {
    model_->save(name_ ? name_->text().toStdString() : std::string());
    if (model_->waiting_for_access()) {
        QPointer<LayoutEditorPage> self(this);
        // Started only when the model still waits for the answer about access. With `this` as its
        // context, the timer lapses if the page is deleted within the 15 seconds.
        QTimer::singleShot(ACCESS_TIMEOUT_MS, this, [self] {
            if (self) self->model_->access_timed_out();
        });
    }
}

void LayoutEditorPage::export_file() {
    const std::string name = name_ ? name_->text().toStdString() : std::string();
    // Tested before the dialog opens, so the user is not asked for a file name when there is
    // nothing to write.
    if (model_->export_text(name).empty()) {
        model_->note("Vérifie le terrain avant de l’exporter.");
        return;
    }
    QFileDialog chooser(this, QStringLiteral("Exporter le terrain"), QString(),
                        QStringLiteral("Terrain Velkora Ravu (*.json)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.selectFile(QStringLiteral("terrain.json"));
    // A name typed as "finale" becomes "finale.json".
    chooser.setDefaultSuffix(QStringLiteral("json"));
    chooser.resize(window()->size() * 0.8);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    model_->export_to(chooser.selectedFiles().front().toStdString(), name);
}

void LayoutEditorPage::open_file() {
    if (model_->busy) return;
    QFileDialog chooser(this, QStringLiteral("Importer un terrain"), QString());
    // The filters only narrow what the dialog lists; the model picks the kind of import from the
    // extension.
    chooser.setNameFilters({QStringLiteral("Image du layout (*.png *.jpg *.jpeg *.webp)"),
                            QStringLiteral("Plan PDF (*.pdf)"),
                            QStringLiteral("Layout Velkora Ravu (*.json)")});
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setOption(QFileDialog::DontUseNativeDialog); // sized with the window, as the export's
    chooser.resize(window()->size() * 0.8);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    import_file(chooser.selectedFiles().front());
}

void LayoutEditorPage::import_file(const QString& path) {
    if (model_->busy) return;
    // Handed over before the import starts, because the PDF worker copies the number at that
    // moment.
    if (page_number_) model_->pdf_page = page_number_->value();
    const std::string before = model_->message;
    const bool json = path.toLower().endsWith(QStringLiteral(".json"));
    // A JSON import is finished when the call returns, so a changed undo depth is taken as the
    // sign that it was applied, and the name field then follows the new draft. Applying an image
    // or a PDF page does not touch the draft's name.
    const auto undo = model_->undo_stack.size();
    model_->import_file(path.toStdString());
    if (json && model_->undo_stack.size() != undo && name_)
        name_->setText(QString::fromStdString(model_->draft.value("nom", std::string())));
    // import_file() stores its task after its last message, so the layout caused by that message
    // still saw no task. This call brings up the progress bar and the cancel button.
    layout_body();
    (void)before;
}

QCheckBox* LayoutEditorPage::transparency() const {
    return transparency_;
}
QSpinBox* LayoutEditorPage::page_number() const {
    return page_number_;
}
MenuButton* LayoutEditorPage::framing_button() const {
    return framing_;
}
MenuButton* LayoutEditorPage::cancel_button() const {
    return cancel_;
}
QProgressBar* LayoutEditorPage::progress() const {
    return progress_;
}

void LayoutEditorPage::poll() {
    if (!model_->task_running()) return;
    const bool ended = model_->poll();
    if (progress_) {
        // A stage of -1 gives 0, an empty bar; a stage of 2 gives 3 of 5.
        progress_->setValue(std::max(0, model_->stage + 1));
        progress_->setFormat(QString::fromStdString(model_->stage_text()));
    }
    // The end of a load may already have started the analysis, so layout_body() asks
    // task_running() again whether the progress rows stay.
    if (ended) layout_body();
}

void LayoutEditorPage::cancel_import() {
    // The framing view has no worker task behind it, so cancelling there closes the view instead
    // of raising a flag in the model.
    if (framing_view_ && !model_->busy) {
        close_framing(true);
        return;
    }
    model_->cancel_import();
}

// Reached when an image is about to be analysed, when a plan is applied and when a reference
// picture is loaded. These leave different things ready, so each part below has its own test.
void LayoutEditorPage::plan_changed() {
    LayoutEditor& m = *model_;
    if (canvas_) {
        canvas_->dragging = false; // a drag under way belonged to the list just replaced
        canvas_->background = m.plan_image;
        canvas_->background_alpha = m.plan_opacity;
        canvas_->update();
    }
    if (transparency_ && !m.plan_image.isNull()) {
        // Without the blocker, setChecked() would emit toggled, and that handler would overwrite
        // the opacity the model has just set with its own 0.45.
        const QSignalBlocker quiet(transparency_);
        transparency_->setChecked(m.plan_opacity > 0);
        transparency_->show();
    }
    if (framing_ && !m.import_source.empty()) framing_->show();
    // This is how a successful calibration closes the view: apply_import() clears `framing_open`
    // before it calls here. That happens inside the view's own `calibrated` signal, so the view
    // must not be deleted on the spot.
    if (!m.framing_open && framing_view_) {
        framing_view_->deleteLater();
        framing_view_ = nullptr;
        if (canvas_) canvas_->show();
    }
    layout_body();
}

// Puts a view of the imported image in the canvas's place. The canvas is only hidden, so it comes
// back with its contents when the framing ends.
void LayoutEditorPage::manual_crop() {
    LayoutEditor& m = *model_;
    if (m.busy || m.import_source.empty()) return;
    if (framing_view_) framing_view_->deleteLater();
    auto* view = new LayoutReference(to_qimage(m.import_source), canvas_->parentWidget());
    Logical::place(view, Logical::rect(canvas_));
    connect(view, &LayoutReference::calibrated, this, [this](const std::vector<QPointF>& corners) {
        std::vector<PlanPoint> points;
        for (const QPointF& c : corners)
            points.push_back({c.x(), c.y()});
        model_->calibrate(points);
        // Still true when the corners were refused or the number of obstacles did not fit; the
        // view then stays open for another try.
        if (!model_->framing_open) {
            rebuild_inspector();
            layout_body();
        }
    });
    view->show();
    view->raise();
    canvas_->hide();
    framing_view_ = view;
    // While this is set, the model's import_file() refuses new files. apply_import() or
    // close_framing() clears it.
    m.framing_open = true;
    m.selected = -1;
    m.note(
        "Repère les 4 coins du TERRAIN, dans cet ordre :\n\n1. Ton départ, côté doritos\n2. Ton départ, côté "
        "snake\n3. Départ adverse, côté snake\n4. Départ adverse, côté doritos\n\nLes bases seront en bas et "
        "en haut.");
    rebuild_inspector();
}

// Ends the framing without applying anything. `import_source` is kept, so the framing can be
// opened again on the same image. With `cancelled` false, the current message stays on its line.
void LayoutEditorPage::close_framing(bool cancelled) {
    if (framing_view_) {
        framing_view_->deleteLater();
        framing_view_ = nullptr;
    }
    model_->framing_open = false;
    if (canvas_) canvas_->show();
    rebuild_inspector();
    if (cancelled) model_->note(LayoutEditor::CANCELLED);
}

} // namespace velkora
