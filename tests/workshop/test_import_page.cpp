// The plan import on the workshop page, from the home page: a chosen plan, its progress and
// result, the see-through plan, the framing view, and the save that keeps the plan behind.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/qt/capture.h"
#include "screens_fixture.h"
#include "shell/layout_canvas.h"
#include "workshop/layout_editor_page.h"
#include "workshop/layout_reference.h"

namespace velkora::test {
namespace {
namespace fs = std::filesystem;
// The directory is a macro set by the build; it holds the plan pictures and manifest.json, whose
// corner points the first test taps.
const fs::path PLANS = VELKORA_WORKSHOP_PLANS_DIR;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// import() drives the chooser and wait_import() runs events until the analysis is over. A failed
// ASSERT in import() leaves that function and not the test, so the caller checks task_running()
// right after it.
class ImportPage : public ScreensTest {
protected:
    // Null once the page is freed. Ask for it again after leaving the page, since reopening a
    // layout can bring another one.
    LayoutEditorPage* page() { return qobject_cast<LayoutEditorPage*>(game->editor.data()); }
    // Taps the import button and picks `file` in the chooser it opens, by typing its path in the
    // chooser's name field as a user would. (selectFile leaves a focused name field as it is, so
    // once the chooser is active it would select nothing and accept would keep it open.) A chooser
    // that has taken nothing after 5 s is closed, so that the test fails instead of waiting.
    void import(const fs::path& file) {
        bool chosen = false;
        int ticks = 0;
        // The tap below returns once the chooser has closed, so the picking has to come from a
        // timer that is already running. Its callback works inside the chooser's own event loop.
        QTimer picker;
        picker.setInterval(20);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    // Ticks count while a chooser is visible: 250 at 20 ms make 5 s, and the 251st
                    // rejects it. chosen then stays false and the check after the tap fails.
                    if (++ticks > 250) {
                        ADD_FAILURE() << "the chooser did not take " << file.string();
                        d->reject();
                        return;
                    }
                    EXPECT_EQ(d->nameFilters(),
                              QStringList({"Image du layout (*.png *.jpg *.jpeg *.webp)", "Plan PDF (*.pdf)",
                                           "Layout Velkora Ravu (*.json)"}));
                    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    name->setText(QString::fromStdString(file.string()));
                    // The dialog may not report the typed path yet; accepting now could take
                    // another choice, so this tick gives up and the next one types it again.
                    if (d->selectedFiles() != QStringList{QString::fromStdString(file.string())}) return;
                    // accept() is protected in QFileDialog but public in QDialog; the call is
                    // virtual, so the file dialog's override still runs.
                    static_cast<QDialog*>(d)->accept(); // QFileDialog's own accept()
                    chosen = !d->isVisible();
                }
        });
        picker.start();
        ASSERT_TRUE(tap("IMPORTER PDF / IMAGE"));
        picker.stop();
        ASSERT_TRUE(chosen);
    }
    // Returns false if the task still runs after 20 s. Events are pumped between short sleeps so
    // that the page can take the result, and the last pump delivers what was queued as the task
    // ended.
    bool wait_import() {
        QElapsedTimer clock;
        clock.start();
        while (page()->model().task_running() && clock.elapsed() < 20000) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pump();
        return !page()->model().task_running();
    }
    QString message() { return page()->message_line()->text(); }
};

TEST_F(ImportPage, ImportAPlanFrameItAndSaveItWithThePlanBehind) {
    shown();
    LayoutEditor::install(*game);
    frames(2);
    ASSERT_TRUE(tap("MES TERRAINS"));
    frames(2);
    ASSERT_TRUE(tap("CRÉER UN LAYOUT"));
    frames(2);
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(page()->framing_button()->isHidden());
    EXPECT_TRUE(page()->transparency()->isHidden());

    import(PLANS / "rodu-classique-photo-portrait.jpg");
    ASSERT_TRUE(page()->model().task_running());
    EXPECT_TRUE(page()->progress()->isVisibleTo(page()));
    EXPECT_TRUE(page()->cancel_button()->isVisibleTo(page()));
    ASSERT_TRUE(wait_import());
    EXPECT_FALSE(page()->cancel_button()->isVisibleTo(page()));
    EXPECT_TRUE(message().endsWith("Le plan en transparence aide à comparer.")) << message().toStdString();
    LayoutCanvas* canvas = page()->canvas();
    EXPECT_FALSE(canvas->background.isNull());
    // An import sets 0.32. Unticking the box gives 0 and ticking it again gives 0.45, so the box
    // does not restore the import's value.
    EXPECT_EQ(canvas->background_alpha, 0.32);
    QCheckBox* see_through = page()->transparency();
    ASSERT_TRUE(see_through->isVisibleTo(page()));
    EXPECT_TRUE(see_through->isChecked());
    see_through->click();
    EXPECT_EQ(canvas->background_alpha, 0.0);
    see_through->click();
    EXPECT_EQ(canvas->background_alpha, 0.45);

    // The photo's automatic framing is poor: frame it by hand.
    ASSERT_TRUE(page()->framing_button()->isVisibleTo(page()));
    ASSERT_TRUE(tap("AJUSTER LE CADRAGE"));
    auto* view = qobject_cast<LayoutReference*>(page()->framing_view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(canvas->isHidden());
    EXPECT_TRUE(message().startsWith(
        "Repère les 4 coins du TERRAIN, dans cet ordre :\n\n1. Ton départ, côté doritos"));
    EXPECT_NE(find_label(page()->inspector(), "ORIENTE TON PLAN"), nullptr);
    const std::string before_save = message().toStdString();
    ASSERT_TRUE(tap("ENREGISTRER"));
    EXPECT_EQ(message().toStdString(), before_save); // no save while framing

    // screen() turns a point in source picture pixels into a widget position: its share of the
    // width and height is laid on shown_image, in logical units, and k scales the result. Half the
    // source width lands halfway across shown_image. Both values are read once, so the view must
    // keep its size until the last tap.
    const QRectF shown_image = view->image_rect(view->logical_size());
    const double k = Logical::factor_inside(view);
    auto screen = [&](double sx, double sy) {
        return (QPointF(shown_image.x() + sx / view->source.width() * shown_image.width(),
                        shown_image.y() + sy / view->source.height() * shown_image.height()) *
                k)
            .toPoint();
    };
    QTest::mouseClick(view, Qt::LeftButton, {}, screen(10, 10));
    QTest::mouseClick(view, Qt::LeftButton, {}, screen(200, 10));
    EXPECT_EQ(view->corners.size(), 2u);
    // The third corner is there for the picture and is popped again, and the scroll position is
    // put back, so the checks below see two corners with or without a capture. A fourth click
    // would end the framing.
    if (const char* dir = std::getenv("VELKORA_WORKSHOP_CAPTURES")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, screen(200, 400));
        const double scrolled = page()->body()->scroll();
        page()->body()->set_scroll(0);
        frames(2);
        Capture::save_png(Capture::grab(game->window()), QString::fromUtf8(dir) + "/framing-corners.png");
        view->corners.pop_back();
        page()->body()->set_scroll(scrolled);
    }
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, 1)); // outside the shown image
    EXPECT_EQ(view->corners.size(), 2u);
    ASSERT_TRUE(tap("RECOMMENCER LES COINS"));
    EXPECT_TRUE(view->corners.empty());

    // The manifest holds this photo's corners as source pixels. Their count is checked before the
    // first click, as it takes the fourth corner to close the view.
    const json manifest = json::parse(read_file(PLANS / "manifest.json"));
    std::vector<QPoint> taps;
    for (const json& p : manifest["plans"])
        if (p["file"] == "rodu-classique-photo-portrait.jpg")
            for (const json& c : p["corners"])
                taps.push_back(screen(c[0].get<double>(), c[1].get<double>()));
    ASSERT_EQ(taps.size(), 4u);
    for (const QPoint& at : taps)
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
    pump();
    // The framing is over: framing_view() is null from here, so view is not used again, and the
    // canvas is shown once more.
    EXPECT_EQ(page()->framing_view(), nullptr);
    EXPECT_FALSE(canvas->isHidden());
    LayoutEditor& m = page()->model();
    EXPECT_GE(m.count(), 2 + 18) << message().toStdString();
    EXPECT_EQ(m.plan_image.size(), QSize(648, 810));

    // Saved, then the library card shows the obstacles, and the page opens again with the plan.
    ASSERT_TRUE(tap("ENREGISTRER"));
    ASSERT_EQ(message().toStdString(), LayoutEditor::SAVED);
    // Copied before the page is left: m refers to the model of this page, and the test asks for
    // the page anew after reopening.
    const std::string id = m.draft["id"];
    const int count = m.count();
    EXPECT_TRUE(fs::is_regular_file(m.reference_path()));
    ASSERT_TRUE(tap("LAYOUTS"));
    frames(2);
    QWidget* card = nullptr;
    for (QWidget* c : game->scene_ui->findChildren<QWidget*>("LayoutCard"))
        if (c->property("layout_id").toString().toStdString() == id) card = c;
    ASSERT_NE(card, nullptr);
    auto* miniature = card->findChild<LayoutCanvas*>();
    ASSERT_NE(miniature, nullptr);
    EXPECT_EQ(static_cast<int>(miniature->obstacles().size()), count);
    MenuButton* edit = find_button(card, "MODIFIER");
    ASSERT_NE(edit, nullptr);
    // The tap needs the button on screen, so the nearest scroller around it moves until the button
    // sits at mid-height. With scroll 0, the button at 900 and a height of 600, the new scroll is
    // 0 + 900 − 300 = 600, which puts the button at 300.
    for (QWidget* p = edit->parentWidget(); p; p = p->parentWidget())
        if (auto* s = qobject_cast<TouchScroller*>(p)) {
            const QPoint in = edit->mapTo(s, edit->rect().center());
            s->set_scroll(s->scroll() + in.y() - s->height() / 2);
            break;
        }
    Finger(edit).tap(centre(edit));
    frames(2);
    ASSERT_NE(page(), nullptr);
    EXPECT_FALSE(page()->canvas()->background.isNull());
    EXPECT_EQ(page()->canvas()->background_alpha, 0.32);
    EXPECT_TRUE(page()->transparency()->isChecked());
}

TEST_F(ImportPage, ADragUnderWayWhenTheResultLandsLeavesTheNewObstaclesAlone) {
    shown();
    LayoutEditor::install(*game);
    game->show_editor();
    frames(2);
    ASSERT_NE(page(), nullptr);
    LayoutEditor& m = page()->model();
    m.tool = "dorito";
    m.place({12, 30});
    m.tool = "select";
    page()->refresh();
    page()->import_file(QString::fromStdString((PLANS / "dorito-serre-clean.png").string()));
    // A press on the dorito starts a drag while the analysis runs.
    LayoutCanvas* c = page()->canvas();
    page()->body()->set_scroll(0);
    const double k = Logical::factor_inside(c);
    // The press is held with no release, so the drag is still open when the import replaces the
    // module list under it.
    QTest::mousePress(c, Qt::LeftButton, {}, (c->screen(QPointF(12, 30)) * k).toPoint());
    ASSERT_TRUE(c->dragging);
    ASSERT_TRUE(wait_import());
    // Taken after the import and before the move: the drag began on an obstacle of the old list,
    // and moving or releasing it must not write to the new one.
    const json imported = m.modules();
    ASSERT_GT(imported.size(), 6u);
    QTest::mouseMove(c, (c->screen(QPointF(20, 20)) * k).toPoint());
    QTest::mouseRelease(c, Qt::LeftButton, {}, (c->screen(QPointF(20, 20)) * k).toPoint());
    pump();
    EXPECT_EQ(m.modules(), imported);
}

// Deleting the page has to return within 3 s, where wait_import() allows 20 s for a result. The
// task is asserted to be running first, since with an idle page the time would prove nothing.
TEST_F(ImportPage, FreeingThePageMidAnalysisReturns) {
    shown();
    LayoutEditor::install(*game);
    game->show_editor();
    frames(2);
    ASSERT_NE(page(), nullptr);
    page()->import_file(QString::fromStdString((PLANS / "vizi-ouvert-photo-landscape.jpg").string()));
    ASSERT_TRUE(page()->model().task_running());
    QElapsedTimer clock;
    clock.start();
    delete page();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(game->editor.data(), nullptr);
}

} // namespace
} // namespace velkora::test
