// The workshop in the program: the "editor" opener of the main object, the 3D preview overlay
// and the test modes "workshop", "workshop-3d", "workshop-leave", "workshop-import=FILE" and
// "workshop-framing=FILE".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "engine/layout_store.h"
#include "platform/qt/logical.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/layout_canvas.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "workshop/editor_views.h"
#include "workshop/layout_editor_page.h"

namespace velkora {

namespace {
// A new layout with one obstacle placed and selected.
LayoutEditorPage* sample(Main& game) {
    game.show_editor();
    auto* page = qobject_cast<LayoutEditorPage*>(game.editor.data());
    if (!page) return nullptr;
    LayoutEditor& m = page->model();
    m.choose_tool("dorito");
    m.place({12.0, 30.0});
    // Written straight to the field once the dorito has been placed; refresh() then brings the
    // page in line with a model that was changed here without going through it.
    m.tool = "select";
    page->refresh();
    return page;
}
// A new layout with `file` imported; waits for the analysis (at most 20 s) and prints its message.
LayoutEditorPage* imported(Main& game) {
    const std::string mode = game.qa_mode;
    // The mode has the form name=FILE: for "workshop-import=plan.png" eq is 15 and substr(16)
    // yields "plan.png". The first '=' splits, so a path may contain others. Without one, the page
    // is returned with nothing imported.
    const auto eq = mode.find('=');
    game.show_editor();
    auto* page = qobject_cast<LayoutEditorPage*>(game.editor.data());
    if (!page || eq == std::string::npos) return page;
    page->import_file(QString::fromStdString(mode.substr(eq + 1)));
    QElapsedTimer clock;
    clock.start();
    // Events are processed by hand because this function blocks its caller while the task runs. On
    // timeout the loop simply ends, and the message printed is whatever the model holds at that
    // moment.
    while (page->model().task_running() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        page->poll();
    }
    std::printf("WORKSHOP_MESSAGE %s\n", page->model().message.c_str());
    std::fflush(stdout);
    return page;
}
} // namespace

void LayoutEditor::install(Main& game) {
    // The closures below run after install has returned, so they capture this pointer by value;
    // the Main object must outlive them.
    Main* g = &game;
    game.openers["editor"] = [g](const nlohmann::json& args) {
        // Arguments that are not an object, or lack "layout", open a blank layout. The contains
        // test is required: operator[] on a const JSON object needs an existing key.
        LayoutEditorPage::setup(*g, args.is_object() && args.contains("layout") ? args["layout"]
                                                                                : LayoutStore::blank());
    };
    ActionTag::set(&game, QStringLiteral("qa:workshop"), [g] { sample(*g); });
    ActionTag::set(&game, QStringLiteral("qa:workshop-3d"), [g] {
        if (auto* page = sample(*g)) page->open_preview();
    });
    ActionTag::set(&game, QStringLiteral("qa:workshop-import"), [g] {
        if (auto* page = imported(*g)) page->body()->set_scroll(page->body()->max_scroll());
    });
    ActionTag::set(&game, QStringLiteral("qa:workshop-framing"), [g] {
        if (auto* page = imported(*g)) page->manual_crop();
    });
    ActionTag::set(&game, QStringLiteral("qa:workshop-leave"), [g] {
        if (auto* page = sample(*g)) page->leave();
    });
}

void LayoutEditorPage::open_preview() {
    if (model_->busy || model_->framing_open) return;
    // Drops an earlier overlay first, so preview_ refers to the one overlay on screen.
    close_preview();
    Main& g = game_;
    KitPanel* overlay = g.panel(this, QRectF(0, 0, 450, 900), Main::BG, Qt::transparent);
    StyleBox flat = overlay->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    overlay->set_box(flat);
    overlay->setObjectName(QStringLiteral("LayoutPreview"));
    g.label(overlay, QStringLiteral("VUE 3D DU TERRAIN"), QRectF(18, 18, 414, 36), 24, Main::TEAL, true);
    auto* view = place_view<LayoutPreview3d>(overlay, QRectF(6, 64, 438, 740), g.data, model_->draft);
    view->setObjectName(QStringLiteral("LayoutPreview3d"));
    g.button(
        overlay, QStringLiteral("RETOUR À L’ÉDITEUR"), QRectF(18, 822, 414, 60), [this] { close_preview(); },
        true);
    overlay->show();
    overlay->raise();
    preview_ = overlay;
}

void LayoutEditorPage::close_preview() {
    if (!preview_) return;
    // The overlay's own button calls this, so deletion is deferred until its click handler has
    // returned. Hiding takes effect at once, and the cleared pointer makes a second call do
    // nothing.
    preview_->hide();
    preview_->deleteLater();
    preview_ = nullptr;
}

} // namespace velkora
