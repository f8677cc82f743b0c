/*
 * Lays out a single fixed 450 by 900 page for checking gear by eye. The upper part is a grid of
 * model pictures with their ids; below it are three live 3D views, one with five figures and two
 * close-ups of the first. Each view is a FigureView that builds its own figures from the shared
 * looks, poses them on every frame and then lets its aim function place the camera. That order
 * matters, because the close-ups take their position from gear holders that move with the pose.
 */
#include "screens/gear_test_page.h"

#include <QLabel>

#include "engine/gear_models.h"
#include "platform/qt/canvas.h"
#include "platform/qt/logical.h"
#include "platform/render/camera.h"
#include "platform/render/render_view.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/main.h"
#include "view3d/athlete.h"
#include "view3d/equipment_models.h"
#include "view3d/model_swatch.h"

namespace velkora {

namespace {

using nlohmann::json;

// A spread over the three lists, generic and reference masks, in five colour sets.
const json& looks() {
    // The list is built on first use and then shared by reference. Gear colours may be left out,
    // as the third look does, but "kit" must be in each look: FigureView reads it directly, with
    // no fallback for a missing key.
    static const json list = json::array({
        {{"mask_model", "dyon_v5"},
         {"loader_model", "stream"},
         {"marker_model", "arc"},
         {"mask", "3fa7d6"},
         {"mask_frame", "1d2b38"},
         {"marker", "e35469"},
         {"loader", "26323f"},
         {"headwear", "1b2733"},
         {"headband", "f2c14e"},
         {"kit", "21b9ab"}},
        {{"mask_model", "shade"},
         {"loader_model", "compact"},
         {"marker_model", "edge"},
         {"mask", "c0392b"},
         {"mask_frame", "e8edf0"},
         {"marker", "2f3640"},
         {"loader", "e8edf0"},
         {"barrel", "c7ccd1"},
         {"headwear", "e35469"},
         {"headband", "141d29"},
         {"kit", "e35469"}},
        {{"mask_model", "jett_proflux"},
         {"loader_model", "flow"},
         {"marker_model", "pulse"},
         {"kit", "f2c14e"}},
        {{"mask_model", "sentinel"},
         {"loader_model", "stream"},
         {"marker_model", "apex"},
         {"mask", "5fd35b"},
         {"mask_frame", "3d5afe"},
         {"marker", "f2c14e"},
         {"loader", "3d5afe"},
         {"headwear", "f5f6f7"},
         {"headband", "3d5afe"},
         {"kit", "3d5afe"}},
        {{"mask_model", "empyr_evs"},
         {"loader_model", "compact"},
         {"marker_model", "scout"},
         {"mask", "9b59b6"},
         {"mask_frame", "2c2c2c"},
         {"marker", "21b9ab"},
         {"headwear", "8e44ad"},
         {"headband", "e8edf0"},
         {"kit", "8e44ad"}},
    });
    return list;
}

void light(render::Environment& env) {
    // Clearing first means that the result depends only on the values set below, whatever the
    // environment held before.
    env = {};
    env.background = QVector3D(0x14, 0x2d, 0x37) / 255.0f;
    env.ambient = QVector3D(0xc6, 0xda, 0xe7) / 255.0f;
    env.ambient_energy = 0.5f;
    env.sky = std::make_shared<render::ProceduralSky>();
    auto& sun = env.lights[0];
    sun.enabled = true;
    sun.direction = render::DirectionalLight::direction_from(-50, 160);
    sun.color = QVector3D(1.0f, 0.95f, 0.87f);
    sun.energy = 1.15f;
    sun.shadow = true;
    sun.shadow_distance = 20;
    env.shadow_half_extent = 6.0f;
    env.shadow_map_size = 1024;
    auto& fill = env.lights[1];
    fill.enabled = true;
    fill.direction = render::DirectionalLight::direction_from(-30, -30);
    fill.color = QVector3D(0.72f, 0.85f, 0.93f);
    fill.energy = 0.35f;
}

// A view of figures built for menus, posed every frame, with its camera set by `aim` after posing.
class FigureView : public render::RenderView {
public:
    // The numbers in `which` index looks(), so they must lie within 0 to 4. The same number also
    // goes to the builder as the figure's id.
    FigureView(QWidget* parent, const std::vector<int>& which, std::function<void(FigureView&)> aim)
        : render::RenderView(parent), aim_(std::move(aim)) {
        light(environment());
        auto* ground = root().add_new<render::Node>("ground");
        // The cache key spells out the size, so a change to the plane's dimensions needs a new key
        // as well.
        ground->mesh = render::Mesh::cached("plane:14:8", [] { return render::shapes::plane(14, 8); });
        ground->material = render::Material::standard("2c5e46", 0.9f);
        // Figures are centred on x = 0. With five of them the first stands at 2 * 1.15 = 2.3 and
        // the last at -2.3; the front camera looks along +z, which puts positive x on the left. A
        // single figure stands at 0.
        const float gap = 1.15f;
        for (std::size_t k = 0; k < which.size(); ++k) {
            const int i = which[k];
            AthleteActor a = builder_.build(&root(), i, 0, looks()[std::size_t(i)]["kit"].get<std::string>(),
                                            looks()[std::size_t(i)], true);
            // Seen from the front: the first figure on the left.
            a.root->position = QVector3D((float(which.size() - 1) / 2 - float(k)) * gap, 0, 0);
            if (a.ring) a.ring->visible = false;
            if (a.selected) a.selected->visible = false;
            figures_.push_back(std::move(a));
        }
        auto* cam = root().add_new<render::Camera>();
        cam->fov_y_degrees = 30;
        camera() = cam;
        // The first pose comes after the figures and the camera exist, since pose updates the
        // former and `aim` uses both. It also gives the view a valid camera before the first frame
        // arrives.
        pose(0.0);
        // A long frame advances the pose by at most 0.05, so a stall of half a second does not
        // make the figures jump.
        on_frame = [this](double dt) { pose(std::min(dt, 0.05)); };
    }
    std::vector<AthleteActor>& figures() { return figures_; }
    render::Camera& cam() { return *camera(); }

private:
    void pose(double dt) {
        PoseSample sample;
        for (AthleteActor& a : figures_) {
            sample.id = a.id;
            builder_.update(a, sample, {}, dt);
        }
        // The camera is aimed only after all figures are updated; aiming earlier would follow the
        // holder's place from the previous frame.
        aim_(*this);
    }
    Athlete builder_;
    std::vector<AthleteActor> figures_;
    std::function<void(FigureView&)> aim_;
};

// The camera on a gear-frame point of a holder, from `offset` in the holder's own frame.
void aim_at(FigureView& view, render::Node* holder, const QVector3D& point, const QVector3D& offset) {
    // Without a holder the camera stays where it was.
    if (!holder) return;
    // Both the eye and the target go through the holder's transform, so the close-up turns and
    // moves with the gear. For the face, the eye is at (0.2, 1.77, 0.52) in the holder's frame and
    // looks at (0, 1.7, 0).
    const QMatrix4x4 m = holder->global_transform();
    view.cam().look_at_from(m.map(point + offset), m.map(point));
}

} // namespace

void GearTestPage::install(Main& game) {
    Main* g = &game;
    ActionTag::set(&game, QStringLiteral("qa:gear"), [g] { show(*g); });
}

void GearTestPage::show(Main& game) {
    game.clear_scene();
    game.canvas()->set_full_bleed(false);
    game.canvas()->set_backdrop(Main::BG);
    KitPanel* page = game.panel(game.scene_ui, QRectF(0, 0, 450, 900), Main::BG, Main::BG);
    page->setObjectName(QStringLiteral("GearTest"));
    game.label(page, QStringLiteral("Modèles d’équipement"), QRectF(12, 6, 426, 24), 16, Main::TEXT, true);

    // The 35 models, seven to a row.
    int n = 0;
    for (const auto& category : MODELS::CATEGORIES)
        for (const auto& id : MODELS::ids(category)) {
            // The integer division gives the row and the remainder the column. Model 9 falls in
            // column 2 of row 1, at x = 129.4 and y = 96. The fifth row ends at 282 + 56 = 338,
            // just above the figures at 348; a sixth row would overlap them.
            const double x = 2 + (n % 7) * 63.7, y = 34 + (n / 7) * 62.0;
            auto* swatch = new ModelSwatch(page);
            swatch->category = category;
            swatch->variant = id;
            swatch->scale = 1.2;
            swatch->setObjectName(QString::fromStdString("swatch_" + id));
            Logical::place(swatch, QRectF(x + 10, y, 44, 42));
            swatch->show();
            QLabel* name =
                game.label(page, QString::fromStdString(id), QRectF(x, y + 42, 63, 14), 8, Main::MUTED);
            name->setAlignment(Qt::AlignCenter);
            ++n;
        }

    // Five figures from the front, then the first one's face and marker gear close by.
    auto* line = new FigureView(page, {0, 1, 2, 3, 4}, [](FigureView& v) {
        v.cam().fov_y_degrees = 30;
        v.cam().look_at_from({0, 2.05f, -8.6f}, {0, 1.45f, 0});
    });
    line->setObjectName(QStringLiteral("GearFigures"));
    Logical::place(line, QRectF(0, 348, 450, 360));
    // This function already runs inside the FigureView constructor, through its first pose.
    // Calling front() is valid there because the list holds one figure by then.
    auto* face = new FigureView(page, {0}, [](FigureView& v) {
        v.cam().fov_y_degrees = 28;
        const auto& rig = v.figures().front().equipment_rig;
        if (rig) aim_at(v, rig->mask, {0, 1.7f, 0}, {0.2f, 0.07f, 0.52f});
    });
    face->setObjectName(QStringLiteral("GearFace"));
    Logical::place(face, QRectF(0, 712, 224, 188));
    auto* marker = new FigureView(page, {0}, [](FigureView& v) {
        v.cam().fov_y_degrees = 28;
        // The rig may be null, and then only the field of view is set.
        const auto& rig = v.figures().front().equipment_rig;
        if (rig) aim_at(v, rig->gun, {-0.14f, 1.55f, 0.4f}, {-0.78f, 0.2f, 0.3f});
    });
    marker->setObjectName(QStringLiteral("GearMarker"));
    Logical::place(marker, QRectF(226, 712, 224, 188));
    for (QWidget* w :
         {static_cast<QWidget*>(line), static_cast<QWidget*>(face), static_cast<QWidget*>(marker)})
        w->show();
    // In Qt a child added under a visible parent stays hidden until it is shown, hence the
    // separate calls for the views above.
    page->show();
}

} // namespace velkora
