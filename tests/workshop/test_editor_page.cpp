// The workshop page in the real main object: reached from the home page, edited with taps,
// saved, chosen for a match, reopened, and left with or without a question.
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <cstdlib>

#include "platform/qt/capture.h"
#include "shell/action_tag.h"

#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "screens_fixture.h"
#include "shell/layout_canvas.h"
#include "workshop/layout_editor_page.h"

namespace velkora::test {
namespace {

using json = nlohmann::json;

// Drives the editor as a player would, through taps on the real widgets. Each test calls open()
// first, then enters the editor by a button, show_editor() or a scene name. The accessors look the
// widgets up afresh on every call, so page() turns null once the editor is left, and the tests use
// that to check navigation.
class EditorPage : public ScreensTest {
protected:
    // The editor is installed on a game that is already shown, and before any test asks for a
    // workshop scene.
    void open() {
        shown();
        LayoutEditor::install(*game);
        frames(2);
    }
    LayoutEditorPage* page() { return qobject_cast<LayoutEditorPage*>(game->editor.data()); }
    QWidget* library() { return game->scene_ui->findChild<QWidget*>("LayoutLibrary"); }
    // Cards are told apart by their layout_id property, as they all share one object name. The
    // library must be open, since its pointer is used unchecked; an id without a card gives null.
    QWidget* card(const std::string& id) {
        for (QWidget* c : library()->findChildren<QWidget*>("LayoutCard"))
            if (c->property("layout_id").toString().toStdString() == id) return c;
        return nullptr;
    }
    // A finger on the canvas at a field point, the body scrolled so that the point shows.
    void touch_field(double x, double y) {
        // The canvas answers in logical units, while the finger needs the widget's own pixels,
        // hence the factor. Scrolling back to the top comes first because an earlier step may have
        // left the body further down.
        LayoutCanvas* c = page()->canvas();
        page()->body()->set_scroll(0);
        const double k = Logical::factor_inside(c);
        const QPoint at = (c->screen(QPointF(x, y)) * k).toPoint();
        Finger(c).tap(at);
        pump();
    }
    // A finger on a button of a library card, the list scrolled so that it shows.
    void tap_on(QWidget* card, const QString& text) {
        // A failed ASSERT inside a helper ends only the helper; the calling test runs on.
        MenuButton* b = find_button(card, text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        for (QWidget* p = b->parentWidget(); p; p = p->parentWidget())
            if (auto* s = qobject_cast<TouchScroller*>(p)) {
                // Brings the button to the middle of the nearest scroller around it. With a scroll
                // of 100, a height of 600 and the button at 700, the new scroll is 100 + 700 - 300
                // = 500, which puts the button at 300.
                const QPoint in = b->mapTo(s, b->rect().center());
                s->set_scroll(s->scroll() + in.y() - s->height() / 2);
                break;
            }
        Finger(b).tap(centre(b));
    }
    // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand to reach the page's handlers. The index is checked first, as findText() gives
    // -1 for a missing text.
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

// Follows one layout through its whole life, using the id it got on saving to find it again in the
// library, the match and the editor.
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
    // The two bases count as modules, so the two new obstacles make four, and the last one placed,
    // index 3, stays selected.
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
    // Its choose button reads "SÉLECTIONNÉ" since the save selected it; it leads home.
    tap_on(card(id), "SÉLECTIONNÉ");
    frames(2);
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(tap("JOUER"));
    ASSERT_TRUE(tap("MATCH AMICAL"));
    ASSERT_TRUE(tap("PACIFIC TRESKAL · Facile"));
    ASSERT_TRUE(tap("2 POINTS · 5 MIN"));
    ASSERT_TRUE(tap("ENTRER SUR LE TERRAIN"));
    frames(6);
    ASSERT_TRUE(game->sim && game->sim->simulation());
    // The simulation's own modules are counted, which shows that the match was built from the
    // saved layout and not from a default one.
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
    // With unsaved changes the back step opens a dialog and keeps the page. Continuing closes only
    // the dialog, so a second back step has to ask again before the page can be left.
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
    // This point lies on the base at index 0. Selecting a base leaves the draft clean, unlike a
    // tap on an ordinary obstacle.
    touch_field(18, 43.7);
    EXPECT_EQ(page()->model().selected, 0);
    EXPECT_FALSE(page()->model().dirty);
    EXPECT_NE(page()->inspector()->findChild<QLabel*>(), nullptr);
    // While busy is set, the back step neither leaves nor asks. It is cleared by hand before the
    // menu button is tried, which then leaves without a question because nothing has changed.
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
    // Joins the labels present at the moment of the call, so each check reads the inspector as the
    // latest step left it.
    auto texts = [this] {
        QStringList out;
        for (QLabel* l : page()->inspector()->findChildren<QLabel*>())
            out << l->text();
        return out.join("\n");
    };
    // A new draft already holds the two bases, and the inspector counts them as obstacles.
    EXPECT_TRUE(texts().contains("2 obstacles · cases de 1,5 × 1,5 m"));
    EXPECT_TRUE(texts().contains("Choisis un obstacle sur le terrain"));
    choose(combo("ToolList"), "Croix");
    EXPECT_TRUE(texts().contains("CROIX"));
    EXPECT_TRUE(has_view("ObstaclePreview"));
    // Pictures are written only when the variable names a folder. The scroll goes back to the top
    // afterwards so that the capture does not affect the steps that follow.
    if (const char* dir = std::getenv("VELKORA_WORKSHOP_CAPTURES")) {
        page()->body()->set_scroll(LayoutEditorPage::INSPECTOR_Y - 40);
        frames(3);
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/obstacle-preview.png");
        page()->body()->set_scroll(0);
    }
    // The cross tool is still active, so this tap places a third obstacle. It takes index 2, after
    // the bases, and the checks below read it there.
    touch_field(10, 30);
    EXPECT_TRUE(texts().contains("3 obstacles"));
    QComboBox* calls = combo("Calls_1");
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->count(), 13);
    EXPECT_EQ(calls->itemText(0), "Auto");
    EXPECT_EQ(calls->itemText(12), "Dorito 50");
    // The box shows a readable text, but the draft stores the short key, under the same number as
    // in the box's name.
    choose(calls, "Snake 50");
    EXPECT_EQ(page()->model().modules()[2]["calls"]["1"], "snake50");
    QComboBox* models = combo("ModelList");
    ASSERT_NE(models, nullptr);
    const ObstacleCatalog& catalog = page()->model().catalog;
    // The first row is a prompt and not a model, so the list has one row more than the catalogue,
    // and a model found by its text must be at row 1 or later.
    EXPECT_EQ(models->count(), 1 + static_cast<int>(catalog.records.size()));
    EXPECT_EQ(models->itemText(0), "Rodudovuvo · choisir un modèle");
    // Marks of the reviewed-plan and inferred-axes models; an incomplete one cannot be chosen.
    EXPECT_GE(models->findText("Snake 5,5 m · plan"), 1);
    EXPECT_GE(models->findText("Maison XL · plan *"), 1);
    const int incomplete = models->findText("Aile haute · cotes incomplètes");
    ASSERT_GE(incomplete, 1);
    EXPECT_FALSE(qobject_cast<QStandardItemModel*>(models->model())->item(incomplete)->isEnabled());
    // Choosing a model rewrites the obstacle itself: the cross becomes a cylinder with the model's
    // height, and catalog_status records that the model was chosen.
    choose(models, "Cylindre 1,2 m");
    const json& chosen = page()->model().modules()[2];
    EXPECT_EQ(chosen["type"], "cylindre");
    EXPECT_EQ(chosen["h"], 1.5);
    EXPECT_EQ(chosen["catalog_status"], "selected");
    EXPECT_EQ(combo("ModelList")->currentText(), "Cylindre 1,2 m");
    EXPECT_TRUE(texts().contains("Cylindre 1,2 m · choisi"));
    choose(combo("TypeList"), "Aile");
    EXPECT_EQ(page()->model().modules()[2]["type"], "wing");
    EXPECT_EQ(combo("TypeList")->currentText(), "Aile");
    // Back to the selection tool first, so that the next tap selects the base instead of placing
    // another cross.
    choose(combo("ToolList"), "Sélection / déplacer");
    touch_field(18, 1.3);
    EXPECT_TRUE(texts().contains("Base de départ fixe."));
    // The 3D preview covers the page and goes away again.
    ASSERT_TRUE(tap("VUE 3D"));
    ASSERT_NE(page()->preview(), nullptr);
    EXPECT_TRUE(has_view("LayoutPreview3d"));
    ASSERT_TRUE(tap("RETOUR À L’ÉDITEUR"));
    EXPECT_EQ(page()->preview(), nullptr);
    // The page drops its preview at once, but the search for the view's widget waits until pending
    // events have run.
    pump();
    EXPECT_FALSE(has_view("LayoutPreview3d"));
}

TEST_F(EditorPage, AnOfficialLayoutOpensTheLibraryForAnAccountThatMayNotEditIt) {
    open();
    json official = game->data.layouts[0];
    ASSERT_TRUE(LayoutStore::is_official(official));
    // The scene is cleared and the editor then opened by name with the official record, without
    // passing through a library card. The refusal therefore has to come from opening the scene
    // itself.
    game->clear_scene();
    game->open("editor", {{"layout", official}});
    frames(1);
    EXPECT_EQ(page(), nullptr);
    EXPECT_NE(library(), nullptr);
}

// The three test modes drawn at 450 x 900 and at 900 x 1800 give the same page: every widget
// twice as large at twice the place, and the pictures alike once the large one is halved.
TEST_F(EditorPage, TestModesLookTheSameAtTwiceTheSize) {
    open();
    const char* dir = std::getenv("VELKORA_WORKSHOP_CAPTURES");
    for (const char* mode : {"workshop", "workshop-3d", "workshop-leave"}) {
        SCOPED_TRACE(mode);
        // The previous round left the window at 900 x 1800, so each mode starts by going back to
        // the small size.
        game->window()->resize(450, 900);
        game->canvas()->relayout();
        auto action = ActionTag::get(game.get(), QStringLiteral("qa:") + mode);
        // An unknown name gives an empty action, which must not be called.
        ASSERT_TRUE(action);
        action();
        frames(3);
        ASSERT_NE(page(), nullptr);
        const std::string m = mode;
        // Two of the modes lay something over the page, the 3D preview or the leave dialog. It is
        // kept here for the check below and for removal at the end of the round.
        QWidget* top = m == "workshop-3d" ? page()->preview() : m == "workshop-leave" ? page()->leave_dialog()
                                                                                      : nullptr;
        if (m != "workshop") {
            ASSERT_NE(top, nullptr);
        }
        EXPECT_EQ(page()->model().selected, 2);
        // Collects only the buttons that exist in the current mode, always in the same order, with
        // the canvas last. The same index therefore means the same widget at both sizes, provided
        // the two lists are equally long, which is checked before they are compared.
        auto geometry = [this] {
            std::vector<QRect> out;
            for (const char* text : {"ENREGISTRER", "LAYOUTS", "ANNULER", "RÉTABLIR", "RETOUR À L’ÉDITEUR",
                                     "Quitter sans enregistrer"})
                if (MenuButton* b = button(text))
                    out.push_back(QRect(b->mapTo(game->window(), QPoint(0, 0)), b->size()));
            out.push_back(QRect(page()->canvas()->mapTo(game->window(), QPoint(0, 0)), page()->canvas()->size()));
            return out;
        };
        const std::vector<QRect> small = geometry();
        const QImage a = Capture::grab(game->window()).convertToFormat(QImage::Format_RGB32);
        game->window()->resize(900, 1800);
        game->canvas()->relayout();
        frames(2);
        const std::vector<QRect> large = geometry();
        const QImage b = Capture::grab(game->window()).convertToFormat(QImage::Format_RGB32);
        // The loops below read pixels up to these sizes, so the captures must have them exactly.
        ASSERT_EQ(a.size(), QSize(450, 900));
        ASSERT_EQ(b.size(), QSize(900, 1800));
        ASSERT_EQ(small.size(), large.size());
        for (std::size_t i = 0; i < small.size(); ++i) {
            // Two pixels of tolerance leave room for rounding: a widget at x = 33 may land
            // anywhere from 64 to 68 in the large window.
            EXPECT_NEAR(large[i].x(), 2 * small[i].x(), 2) << i;
            EXPECT_NEAR(large[i].y(), 2 * small[i].y(), 2) << i;
            EXPECT_NEAR(large[i].width(), 2 * small[i].width(), 2) << i;
            EXPECT_NEAR(large[i].height(), 2 * small[i].height(), 2) << i;
        }
        const QImage halved = b.scaled(450, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int apart = 0;
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < 450; ++x) {
                const QColor p(a.pixel(x, y)), q(halved.pixel(x, y));
                // The comparison adds 1 for each pixel whose three channel differences sum to more
                // than 90. A difference of 30 in every channel gives exactly 90 and still passes,
                // which absorbs the softer edges left by the scaling.
                apart += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                             std::abs(p.blue() - q.blue()) >
                         90;
            }
        // The limit is 405000 / 40 = 10125 pixels, or 2.5 % of the picture.
        EXPECT_LT(apart, 450 * 900 / 40) << "pixels apart";
        if (dir) {
            Capture::save_png(a, QString::fromUtf8(dir) + "/" + mode + "-450.png");
            Capture::save_png(b, QString::fromUtf8(dir) + "/" + mode + "-900.png");
            if (m == "workshop") {
                // Grabbing the content widget instead of the window also shows the parts scrolled
                // out of view.
                QWidget* content = page()->body()->content();
                Capture::save_png(content->grab().toImage(), QString::fromUtf8(dir) + "/workshop-body.png");
            }
        }
        // The overlay goes before the menu is shown, and the frames that follow let the deferred
        // deletion take place before the next mode starts.
        if (top) top->deleteLater();
        game->show_menu();
        frames(2);
    }
}

} // namespace
} // namespace velkora::test
