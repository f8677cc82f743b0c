// The workshop page in the real main object: reached from the home page, edited with taps,
// saved, chosen for a match, reopened, and left with or without a question.
#include <QComboBox>
#include <QLineEdit>

#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "screens_fixture.h"
#include "shell/layout_canvas.h"
#include "workshop/layout_editor_page.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

class EditorPage : public ScreensTest {
protected:
    void open() {
        shown();
        LayoutEditor::install(*game);
        frames(2);
    }
    LayoutEditorPage* page() { return qobject_cast<LayoutEditorPage*>(game->editor.data()); }
    QWidget* library() { return game->scene_ui->findChild<QWidget*>("LayoutLibrary"); }
    QWidget* card(const std::string& id) {
        for (QWidget* c : library()->findChildren<QWidget*>("LayoutCard"))
            if (c->property("layout_id").toString().toStdString() == id) return c;
        return nullptr;
    }
    // A finger on the canvas at a field point, the body scrolled so that the point shows.
    void touch_field(double x, double y) {
        LayoutCanvas* c = page()->canvas();
        page()->body()->set_scroll(0);
        const double k = Logical::factor_inside(c);
        const QPoint at = (c->screen(QPointF(x, y)) * k).toPoint();
        Finger(c).tap(at);
        pump();
    }
    // A finger on a button of a library card, the list scrolled so that it shows.
    void tap_on(QWidget* card, const QString& text) {
        MenuButton* b = find_button(card, text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
            if (auto* s = qobject_cast<TouchScroller*>(p)) {
                const QPoint in = b->mapTo(s, b->rect().center());
                s->set_scroll(s->scroll() + in.y() - s->height() / 2);
                break;
            }
        Finger(b).tap(centre(b));
    }
    void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        pump();
    }
    QComboBox* combo(const char* name) { return page()->findChild<QComboBox*>(name); }
    // A 3D view in the page, or beside it as its own window where there is no OpenGL.
    bool has_view(const char* name) {
        if (page()->findChild<QWidget*>(name)) return true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name) return true;
        return false;
    }
};

TEST_F(EditorPage, CreateSaveChooseAndPlayThenEditAgain) {
    open();
    ASSERT_TRUE(tap("MES TERRAINS"));
    frames(2);
    ASSERT_NE(library(), nullptr);
    ASSERT_TRUE(tap("CRÉER UN LAYOUT"));
    frames(2);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->message_line()->text(), "Choisis un obstacle, puis pose-le sur le terrain.");
    choose(combo("ToolList"), "Dorito");
    touch_field(12, 30);
    touch_field(24, 12);
    LayoutEditor& m = page()->model();
    ASSERT_EQ(m.count(), 4);
    EXPECT_EQ(m.selected, 3);
    page()->name_field()->setText("Mon bac à sable");
    ASSERT_TRUE(tap("ENREGISTRER"));
    EXPECT_EQ(page()->message_line()->text().toStdString(), LayoutEditor::SAVED);
    const std::string id = m.draft["id"];
    EXPECT_EQ(game->selected_layout_record()["id"], id);

    // Saved: "LAYOUTS" leaves at once; the new card is there to choose.
    ASSERT_TRUE(tap("LAYOUTS"));
    frames(2);
    EXPECT_EQ(page(), nullptr);
    ASSERT_NE(card(id), nullptr);
    tap_on(card(id), "SÉLECTIONNÉ");
    frames(2);
    game->start_match(false);
    ASSERT_TRUE(game->sim && game->sim->simulation());
    int doritos = 0;
    for (const auto& o : game->sim->simulation()->modules)
        doritos += o.type == "dorito";
    EXPECT_EQ(doritos, 2);
    game->leave_match();
    frames(2);

    // "MODIFIER" reopens it; a tap on an obstacle is a change, so the back step asks first.
    game->show_layout_library();
    frames(1);
    ASSERT_NE(card(id), nullptr);
    tap_on(card(id), "MODIFIER");
    frames(2);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->model().draft["id"], id);
    EXPECT_EQ(page()->name_field()->text(), "Mon bac à sable");
    touch_field(12, 30);
    EXPECT_TRUE(page()->model().dirty);
    game->navigate_back();
    ASSERT_NE(page()->leave_dialog(), nullptr);
    ASSERT_TRUE(tap("Continuer à créer"));
    pump();
    EXPECT_EQ(page()->leave_dialog(), nullptr);
    game->navigate_back();
    ASSERT_TRUE(tap("Quitter sans enregistrer"));
    frames(2);
    EXPECT_EQ(page(), nullptr);
    EXPECT_NE(library(), nullptr);
}

TEST_F(EditorPage, ATapOnABaseIsNoChangeAndABusyPageStays) {
    open();
    game->show_editor();
    frames(1);
    touch_field(18, 43.7);
    EXPECT_EQ(page()->model().selected, 0);
    EXPECT_FALSE(page()->model().dirty);
    EXPECT_NE(page()->inspector()->findChild<QLabel*>(), nullptr);
    page()->model().busy = true;
    game->navigate_back();
    EXPECT_NE(page(), nullptr);
    EXPECT_EQ(page()->leave_dialog(), nullptr);
    page()->model().busy = false;
    ASSERT_TRUE(tap("MENU"));
    frames(2);
    EXPECT_EQ(page(), nullptr);
    EXPECT_NE(game->home_menu, nullptr);
}

TEST_F(EditorPage, InspectorCasesFollowSelectionAndTool) {
    open();
    game->show_editor();
    frames(1);
    auto texts = [this] {
        QStringList out;
        for (QLabel* l : page()->inspector()->findChildren<QLabel*>())
            out << l->text();
        return out.join("\n");
    };
    EXPECT_TRUE(texts().contains("2 obstacles · cases de 1,5 × 1,5 m"));
    EXPECT_TRUE(texts().contains("Choisis un obstacle sur le terrain"));
    choose(combo("ToolList"), "Croix");
    EXPECT_TRUE(texts().contains("CROIX"));
    EXPECT_TRUE(has_view("ObstaclePreview"));
    touch_field(10, 30);
    EXPECT_TRUE(texts().contains("3 obstacles"));
    QComboBox* calls = combo("Calls_1");
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->count(), 13);
    EXPECT_EQ(calls->itemText(0), "Auto");
    EXPECT_EQ(calls->itemText(12), "Dorito 50");
    choose(calls, "Snake 50");
    EXPECT_EQ(page()->model().modules()[2]["calls"]["1"], "snake50");
    QComboBox* models = combo("ModelList");
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(models->count(), 1);
    EXPECT_EQ(models->itemText(0), "Rodudovuvo · choisir un modèle");
    choose(combo("TypeList"), "Aile");
    EXPECT_EQ(page()->model().modules()[2]["type"], "wing");
    EXPECT_EQ(combo("TypeList")->currentText(), "Aile");
    choose(combo("ToolList"), "Sélection / déplacer");
    touch_field(18, 1.3);
    EXPECT_TRUE(texts().contains("Base de départ fixe."));
    // The 3D preview covers the page and goes away again.
    ASSERT_TRUE(tap("VUE 3D"));
    ASSERT_NE(page()->preview(), nullptr);
    EXPECT_TRUE(has_view("LayoutPreview3d"));
    ASSERT_TRUE(tap("RETOUR À L’ÉDITEUR"));
    EXPECT_EQ(page()->preview(), nullptr);
    pump();
    EXPECT_FALSE(has_view("LayoutPreview3d"));
}

TEST_F(EditorPage, AnOfficialLayoutOpensTheLibraryForAnAccountThatMayNotEditIt) {
    open();
    json official = game->data.layouts[0];
    ASSERT_TRUE(LayoutStore::is_official(official));
    game->clear_scene();
    game->open("editor", {{"layout", official}});
    frames(1);
    EXPECT_EQ(page(), nullptr);
    EXPECT_NE(library(), nullptr);
}

} // namespace
} // namespace velkora::test
