// The art lab page ATELIER MOBILE, reached from the home page by taps (offscreen: its 3D view is a
// hidden window, the figures, clips and pods run without drawing).
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <fstream>

#include "platform/render/clip_player.h"
#include "platform/render/render_view.h"
#include "screens/art_lab.h"
#include "screens_fixture.h"
#include "shell/menu_palette.h"
#include "view3d/arena.h"

namespace velkora::test {
namespace {

class ArtLabTest : public ScreensTest {
protected:
    void TearDown() override {
        ArtLab::dorito_file = "assets/lab/dorito.glb";
        ArtLab::snake_file = "assets/lab/snake.glb";
        ScreensTest::TearDown();
    }
    ArtLab* lab() { return game->scene_ui ? game->scene_ui->findChild<ArtLab*>() : nullptr; }
    // Home → ATELIER VISUEL, then frames until the page has finished its setup.
    ArtLab* open_lab() {
        if (!tap(QStringLiteral("ATELIER VISUEL"))) return nullptr;
        for (int i = 0; i < 120 && !(lab() && lab()->setup_finished && !game->loading_status); ++i)
            frames(1);
        return lab();
    }
    void send(QEvent* e) { QApplication::sendEvent(lab()->view(), e); }
    void mouse(QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
        send(&e);
    }
    void wheel(int dy) {
        QWheelEvent e(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        send(&e);
    }
};

TEST_F(ArtLabTest, HomeTileOpensThePageUnderTheOverlayAndMenuGoesHome) {
    shown();
    frame(0);
    MenuButton* tile = button(QStringLiteral("ATELIER VISUEL"));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isEnabled());
    // Drawn in its own look, not the greyed one of the tiles whose screen is missing.
    const QImage drawn = tile->grab().toImage();
    const QColor inside(drawn.pixel(drawn.width() / 8, drawn.height() / 2));
    EXPECT_GT(std::abs(inside.red() - 0xdc) + std::abs(inside.green() - 0xe8) + std::abs(inside.blue() - 0xee), 12)
        << inside.name().toStdString();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(tap(QStringLiteral("ATELIER VISUEL")));
    EXPECT_NE(game->loading_status, nullptr);
    // The overlay stays while the ten figures are built, one per frame.
    std::vector<std::size_t> built;
    for (int i = 0; i < 120 && !(lab() && lab()->setup_finished && !game->loading_status); ++i) {
        frames(1);
        if (lab() && !lab()->setup_finished) {
            built.push_back(lab()->figures.size());
            EXPECT_NE(game->loading_status, nullptr);
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ArtLab* page = lab();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->setup_finished);
    EXPECT_EQ(game->loading_status, nullptr);
    EXPECT_GE(built.size(), 5u);
    for (std::size_t i = 1; i < built.size(); ++i)
        EXPECT_LE(built[i], built[i - 1] + 1) << "one figure per frame";
    EXPECT_EQ(page->figures.size(), 10u);
    EXPECT_TRUE(page->input_connected);
    // The user's side in the captain's look, the other side in the orange kit.
    for (const auto& f : page->figures)
        EXPECT_EQ(f.figure.kit, f.team == 0 ? page->captain.kit : std::string("e69252")) << f.slot;
    EXPECT_NE(page->captain.kit, "e69252");
    // It opens on the field view.
    EXPECT_TRUE(page->far_view);
    EXPECT_EQ(page->caption_label()->text(), QStringLiteral("VUE TERRAIN  /  PRISE DROITE"));
    EXPECT_EQ(page->view_button()->text(), QStringLiteral("VOIR LE PERSONNAGE"));
    EXPECT_EQ(page->pause_button()->text(), QStringLiteral("PAUSE"));
    EXPECT_NE(find_label(page, QStringLiteral("ATELIER MOBILE")), nullptr);
    const QString name = QString::fromStdString(page->captain_name);
    EXPECT_NE(find_label(page, QStringLiteral("CAPITAINE · ") + name), nullptr);
    EXPECT_TRUE(page->camera()->orthographic);
    EXPECT_FLOAT_EQ(page->camera()->ortho_width, 36.9f);
    EXPECT_FALSE(page->close_content()->visible);
    EXPECT_TRUE(page->field_content()->visible);
    // The diagnostic line lists the captain's clips.
    const auto line = out.find("ART LAB READY: ");
    ASSERT_NE(line, std::string::npos) << out;
    for (const char* clip : {"Tir_droite", "Tir_gauche", "Vers_gauche", "Vers_droite", "Course", "Accroupi",
                             "Ramper", "Pas_bas_droite", "Recharge"})
        EXPECT_NE(out.find(clip, line), std::string::npos) << clip;

    // The close view shows the captain's name in capitals.
    ASSERT_TRUE(tap(QStringLiteral("VOIR LE PERSONNAGE")));
    EXPECT_FALSE(page->far_view);
    EXPECT_EQ(page->caption_label()->text(), name.toUpper() + QStringLiteral("  /  PRISE DROITE"));
    EXPECT_EQ(page->view_button()->text(), QStringLiteral("VOIR LE TERRAIN"));
    EXPECT_FALSE(page->camera()->orthographic);
    EXPECT_TRUE(page->close_content()->visible);
    // The field view is built once: going back keeps the same figures.
    const auto* first = page->figures.front().figure.root;
    ASSERT_TRUE(tap(QStringLiteral("VOIR LE TERRAIN")));
    EXPECT_EQ(page->figures.size(), 10u);
    EXPECT_EQ(page->figures.front().figure.root, first);

    // The page sets no back action: the system back gesture leaves it where it is.
    game->navigate_back();
    frames(2);
    EXPECT_EQ(lab(), page);

    // MENU: the home page again, the page and its view freed.
    QPointer<ArtLab> gone(page);
    QPointer<render::RenderView> view(page->view());
    ASSERT_TRUE(tap(QStringLiteral("MENU")));
    frames(2);
    EXPECT_NE(home(), nullptr);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(view.isNull());
}

TEST_F(ArtLabTest, OrbitClampsInTheCloseViewAndNothingInTheFieldView) {
    shown();
    ArtLab* page = open_lab();
    ASSERT_NE(page, nullptr);
    // Field view: drags and the wheel change nothing.
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {300, 400});
    mouse(QEvent::MouseButtonRelease, {300, 400});
    wheel(120);
    EXPECT_DOUBLE_EQ(page->orbit, 0.42);
    EXPECT_DOUBLE_EQ(page->elevation, 0.29);
    EXPECT_DOUBLE_EQ(page->distance, 3.8);
    EXPECT_FALSE(page->dragging);

    page->show_view(false);
    wheel(120);
    EXPECT_NEAR(page->distance, 3.8 * 0.88, 1e-9);
    wheel(-120);
    EXPECT_NEAR(page->distance, 3.8 * 0.88 * 1.12, 1e-9);
    for (int i = 0; i < 40; ++i)
        wheel(120);
    EXPECT_DOUBLE_EQ(page->distance, 1.5);
    for (int i = 0; i < 60; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(page->distance, 20.0);

    // A drag turns by 0.006 rad per pixel across and tilts by 0.004 per pixel down, clamped.
    mouse(QEvent::MouseButtonPress, {100, 100});
    EXPECT_TRUE(page->dragging);
    mouse(QEvent::MouseMove, {150, 110});
    EXPECT_NEAR(page->orbit, 0.42 - 0.006 * 50, 1e-9);
    EXPECT_NEAR(page->elevation, 0.29 + 0.004 * 10, 1e-9);
    mouse(QEvent::MouseMove, {150, 2000});
    EXPECT_DOUBLE_EQ(page->elevation, 1.25);
    mouse(QEvent::MouseMove, {150, -2000});
    EXPECT_DOUBLE_EQ(page->elevation, -0.03);
    // The camera stands on the orbit, aimed at the target.
    const QVector3D eye = page->camera()->global_position();
    EXPECT_NEAR((eye - page->target).length(), 20.0, 1e-3);
    EXPECT_NEAR(eye.y() - page->target.y(), 20.0 * std::sin(-0.03), 1e-3);
    mouse(QEvent::MouseButtonRelease, {150, -2000});
    EXPECT_FALSE(page->dragging);
    // Moving without the button held does nothing; a view switch ends a drag.
    const double orbit = page->orbit;
    mouse(QEvent::MouseMove, {400, 100});
    EXPECT_DOUBLE_EQ(page->orbit, orbit);
    mouse(QEvent::MouseButtonPress, {100, 100});
    page->show_view(true);
    EXPECT_FALSE(page->dragging);
}

TEST_F(ArtLabTest, PosesHandSwitchPauseAndHighlight) {
    shown();
    ArtLab* page = open_lab();
    ASSERT_NE(page, nullptr);
    render::ClipPlayer* p = page->captain.animation;
    ASSERT_NE(p, nullptr);
    // Clip preparation: the hand switches play once, everything else loops, on the figure's own copies.
    EXPECT_EQ(p->library()->get("Vers_gauche")->loop, render::LoopMode::None);
    EXPECT_EQ(p->library()->get("Recharge")->loop, render::LoopMode::Linear);
    EXPECT_NE(p->library(), page->figures[0].animation->library());
    EXPECT_NE(p->library()->get("Tir_droite"), Athlete::prepared(true)->get("Tir_droite"));
    EXPECT_EQ(p->current_clip(), "Tir_droite");
    // The field figures are out of step by 0.24 s per slot.
    EXPECT_GT(page->figures[3].animation->position(), page->figures[1].animation->position());

    // MAIN GAUCHE: "Vers_gauche", then "Tir_gauche" loops.
    ASSERT_TRUE(tap(QStringLiteral("MAIN GAUCHE")));
    EXPECT_EQ(p->current_clip(), "Vers_gauche");
    ASSERT_EQ(p->queued().size(), 1u);
    EXPECT_EQ(p->queued().front(), "Tir_gauche");
    EXPECT_EQ(page->figures[7].animation->current_clip(), "Vers_gauche");
    EXPECT_EQ(page->caption_label()->text(), QStringLiteral("VUE TERRAIN  /  PRISE GAUCHE"));
    EXPECT_EQ(page->pose_button(1)->box(MenuButton::Normal).fill, QColor(0xff, 0xdc, 0x79));
    EXPECT_EQ(page->pose_button(0)->box(MenuButton::Normal).fill, MenuPalette::PAPER);
    frames(int(std::ceil(page->captain.animation->library()->get("Vers_gauche")->length * 60)) + 5);
    EXPECT_EQ(p->current_clip(), "Tir_gauche");
    EXPECT_TRUE(p->is_playing());
    frames(120);
    EXPECT_EQ(p->current_clip(), "Tir_gauche");

    // Other poses blend straight in.
    ASSERT_TRUE(tap(QStringLiteral("COURSE")));
    EXPECT_EQ(p->current_clip(), "Course");
    EXPECT_TRUE(p->queued().empty());
    EXPECT_EQ(page->caption_label()->text(), QStringLiteral("VUE TERRAIN  /  COURSE AVEC LANCEUR"));

    // Paused: a pose shows its first frame at once and stays there; no hand switch.
    ASSERT_TRUE(tap(QStringLiteral("PAUSE")));
    EXPECT_TRUE(page->paused);
    EXPECT_EQ(page->pause_button()->text(), QStringLiteral("REPRENDRE"));
    ASSERT_TRUE(tap(QStringLiteral("MAIN GAUCHE")));
    ASSERT_TRUE(tap(QStringLiteral("MAIN DROITE")));
    EXPECT_EQ(p->current_clip(), "Tir_droite");
    EXPECT_TRUE(p->queued().empty());
    EXPECT_DOUBLE_EQ(p->position(), 0.0);
    EXPECT_EQ(p->fade_count(), 0u);
    frames(30);
    EXPECT_DOUBLE_EQ(p->position(), 0.0);
    EXPECT_DOUBLE_EQ(page->figures[4].animation->position(), 0.0);
    ASSERT_TRUE(tap(QStringLiteral("REPRENDRE")));
    EXPECT_EQ(page->pause_button()->text(), QStringLiteral("PAUSE"));
    frames(30);
    EXPECT_GT(p->position(), 0.3);
}

TEST_F(ArtLabTest, ReloadPodsShowFrom22To82PercentAndTheDropsAreCappedAtTen) {
    shown();
    ArtLab* page = open_lab();
    ASSERT_NE(page, nullptr);
    page->show_view(false);
    ASSERT_TRUE(tap(QStringLiteral("RECHARGER")));
    EXPECT_EQ(page->caption_label()->text(), QString::fromStdString(page->captain_name).toUpper() +
                                                 QStringLiteral("  /  POT · VERSER · JETER"));
    render::ClipPlayer* p = page->captain.animation;
    ASSERT_NE(page->captain.reload_pod, nullptr);
    const double length = p->length();
    ASSERT_GT(length, 0.5);
    int captain_drops = 0, shown_frames = 0;
    double last = -1;
    for (int i = 0; i < int(std::ceil(2.5 * length * 60)); ++i) {
        const int before = page->drops;
        frames(1);
        const double now = p->position() / length;
        if (page->captain.reload_pod->visible) ++shown_frames;
        EXPECT_EQ(page->captain.reload_pod->visible, now >= 0.22 && now < 0.82) << now;
        if (last >= 0 && last < 0.82 && now >= 0.82) {
            ++captain_drops;
            // Every figure starts the clip together, so all eleven drop in this frame: the captain's
            // pod goes at once, the last figure's lands beside its feet.
            EXPECT_EQ(page->drops, before + 11);
            const QVector3D feet = page->figures.back().figure.root->global_transform().map(QVector3D());
            EXPECT_NEAR((page->dropped.back()->position - feet - QVector3D(0.4f, 0.06f, 0.2f)).length(), 0,
                        1e-4);
        }
        EXPECT_LE(page->dropped.size(), std::size_t(ArtLab::MAX_DROPPED));
        last = now;
    }
    EXPECT_EQ(captain_drops, 2) << "one drop on every loop";
    EXPECT_GT(shown_frames, 0);
    // Eleven figures drop on every loop: the oldest go first, ten stay.
    ASSERT_GE(page->drops, 22);
    ASSERT_EQ(page->dropped.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(page->dropped[i]->name, "dropped_pod_" + std::to_string(page->drops - 10 + int(i)));
    // Another pose hides the pod.
    ASSERT_TRUE(tap(QStringLiteral("ACCROUPI")));
    frames(1);
    EXPECT_FALSE(page->captain.reload_pod->visible);
    EXPECT_DOUBLE_EQ(page->captain_progress, -1);
}

TEST_F(ArtLabTest, WithoutACaptainRecordTheNameIsCapitaineAndTheLookTheTeams) {
    shown();
    // A club that owns nobody (the state is changed in memory only).
    game->ravu.state["owned"] = json::array();
    game->ravu.state["squad"] = json::array();
    ASSERT_EQ(game->ravu.captain_id(), "");
    ArtLab* page = open_lab();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->captain_name, "Capitaine");
    EXPECT_NE(find_label(page, QStringLiteral("CAPITAINE · Capitaine")), nullptr);
    json team = game->ravu.outfit();
    team.erase("players");
    EXPECT_EQ(page->captain.look, team);
    ASSERT_TRUE(tap(QStringLiteral("VOIR LE PERSONNAGE")));
    EXPECT_EQ(page->caption_label()->text(), QStringLiteral("CAPITAINE  /  PRISE DROITE"));
}

TEST(ArtLabPlacement, ObstacleIndicesForShortLayouts) {
    const struct {
        int count;
        std::array<int, 10> index; // team 0 slots 0..4, then team 1
    } cases[] = {
        {46, {0, 16, 28, 30, 44, 1, 17, 29, 31, 45}},  {60, {0, 16, 28, 30, 44, 1, 17, 29, 31, 45}},
        {25, {0, 9, 15, 16, 23, 1, 9, 15, 17, 24}},    {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(ArtLab::obstacle_index(i % 5, i / 5, c.count), c.index[std::size_t(i)])
                << c.count << " obstacles, figure " << i;
}

TEST_F(ArtLabTest, FiguresStandByTheObstaclesOfShortAndEmptyLayouts) {
    for (int count : {25, 1, 0}) {
        shown();
        json& modules = game->data.layouts[0]["modules"];
        ASSERT_GE(modules.size(), 25u);
        while (int(modules.size()) > count)
            modules.erase(modules.size() - 1);
        ArtLab* page = open_lab();
        ASSERT_NE(page, nullptr) << count;
        ASSERT_EQ(page->figures.size(), 10u) << count;
        for (const auto& f : page->figures) {
            const int k = ArtLab::obstacle_index(f.slot, f.team, count);
            QVector3D centre(float((f.slot - 2) * 6.0), 0, f.team == 0 ? 6.0f : -6.0f);
            double w = 1, d = 1;
            if (k >= 0) {
                const json& m = modules[std::size_t(k)];
                centre = QVector3D(m["x"].get<float>() - 18, 0, m["y"].get<float>() - 22.5f);
                w = m["w"].get<double>();
                d = m["d"].get<double>();
            }
            const double side = f.slot % 2 ? -1 : 1, face = f.team == 0 ? 1 : -1;
            const QVector3D expected =
                centre + QVector3D(float(0.47 * w * side), 0, float(face * (0.5 * d + 0.65 * 1.1)));
            EXPECT_NEAR((f.figure.root->position - expected).length(), 0, 1e-4) << count << " " << f.slot;
            EXPECT_FLOAT_EQ(f.figure.root->scale.x(), 1.1f);
        }
        game.reset();
    }
}

TEST_F(ArtLabTest, LeavingMidBuildStopsBeforeTheInputIsConnected) {
    shown();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(tap(QStringLiteral("ATELIER VISUEL")));
    for (int i = 0; i < 60 && !(lab() && lab()->figures.size() >= 3); ++i)
        frames(1);
    QPointer<ArtLab> page(lab());
    ASSERT_FALSE(page.isNull());
    ASSERT_LT(page->figures.size(), 10u);
    const std::size_t built = page->figures.size();
    game->show_menu();
    frame(1.0 / 60);
    ASSERT_FALSE(page.isNull()) << "freed at the end of the frame";
    EXPECT_TRUE(page->setup_finished);
    EXPECT_FALSE(page->input_connected);
    EXPECT_EQ(page->figures.size(), built);
    frames(10);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(game->loading_status, nullptr);
    EXPECT_NE(home(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ART LAB READY"), std::string::npos);
}

TEST_F(ArtLabTest, MissingOrUnreadablePropsFallBackToTheArenaBunkersWithOneWarning) {
    const auto bad = folder / "broken.glb";
    {
        std::ofstream out(bad);
        out << "glTF? not a model";
    }
    ArtLab::dorito_file = (folder / "absent.glb").string();
    ArtLab::snake_file = bad.string();
    shown();
    ArtLab* page = open_lab();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->prop_warnings, 2) << "one per file, not one per obstacle";
    EXPECT_EQ(page->figures.size(), 10u);
    // Every obstacle of the layout stands as a bunker of a fresh arena.
    const json& modules = game->data.layouts[0]["modules"];
    Arena* arena = nullptr;
    for (const auto& c : page->field_content()->children())
        if (auto* a = dynamic_cast<Arena*>(c.get())) arena = a;
    ASSERT_NE(arena, nullptr);
    ASSERT_NE(arena->stage, nullptr);
    std::size_t bunkers = 0;
    for (const auto& c : arena->stage->children())
        bunkers += c->name == "bunker";
    EXPECT_EQ(bunkers, modules.size());
    // The close view's ten props too.
    Arena* close = nullptr;
    for (const auto& c : page->close_content()->children())
        if (auto* a = dynamic_cast<Arena*>(c.get())) close = a;
    ASSERT_NE(close, nullptr);
    bunkers = 0;
    for (const auto& c : close->stage->children())
        bunkers += c->name == "bunker";
    EXPECT_EQ(bunkers, 10u);
}

} // namespace
} // namespace velkora::test
