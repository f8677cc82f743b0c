// The art lab page: setup, header and bottom band, the two views, the close view's orbit input,
// the opener and the test modes.
#include "screens/art_lab.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/qt/canvas.h"
#include "platform/qt/frame_driver.h"
#include "platform/qt/logical.h"
#include "platform/render/render_view.h"
#include "shell/action_tag.h"
#include "shell/kit_panel.h"
#include "shell/loading_status.h"
#include "shell/main.h"
#include "shell/menu_button.h"
#include "shell/menu_palette.h"
#include "view3d/arena.h"

namespace velkora {

// The `clip` column is the value `mode` takes, and the pose code compares it with literals such as
// "Course", "Ramper" and "Recharge", so a renamed clip must change there too. The count shapes the
// button grid as well: entry 6 opens the third row, and the view and pause buttons fill what is
// left of it.
const std::array<ArtLab::Pose, 7> ArtLab::POSES = {{
    {"MAIN DROITE", "Tir_droite", "PRISE DROITE"},
    {"MAIN GAUCHE", "Tir_gauche", "PRISE GAUCHE"},
    {"COURSE", "Course", "COURSE AVEC LANCEUR"},
    {"ACCROUPI", "Accroupi", "POSITION BASSE"},
    {"RAMPER", "Ramper", "REPTATION"},
    {"PAS BAS", "Pas_bas_droite", "PAS ACCROUPIS"},
    {"RECHARGER", "Recharge", "POT · VERSER · JETER"},
}};

std::string ArtLab::dorito_file = "assets/lab/dorito.glb";
std::string ArtLab::snake_file = "assets/lab/snake.glb";

namespace {
// The offscreen platform has no OpenGL: the 3D view is then a hidden window of its own, since a
// GL child would break the page's drawing.
bool views_detached() {
    return QGuiApplication::platformName() == QStringLiteral("offscreen");
}

const QColor BAND(0x14, 0x2e, 0x4e);
const QColor HIGHLIGHT(0xff, 0xdc, 0x79);
} // namespace

// Both test modes and the opener capture a plain pointer to the shell, so the shell must outlive
// what is registered here.
void ArtLab::install(Main& game) {
    Main* g = &game;
    game.openers["art_lab"] = [g](const nlohmann::json&) { create(*g, g->take_setup_done()); };
    // The test modes open the page as the home tile does, under the loading overlay.
    ActionTag::set(&game, QStringLiteral("qa:art-lab"), [g] {
        g->load_screen(Main::Task([g](Main::Callback done) { g->show_art_lab(std::move(done)); }));
    });
    ActionTag::set(&game, QStringLiteral("qa:art-lab-close"), [g] {
        g->load_screen(Main::Task([g](Main::Callback done) {
            g->show_art_lab([g, done] {
                // The page is looked up when the callback runs, because it may never have been
                // made or may be gone by then. setup_finished is also set when a setup is cut
                // short, so left() is needed to tell a built page from an abandoned one.
                if (auto* lab = g->scene_ui ? g->scene_ui->findChild<ArtLab*>() : nullptr)
                    if (lab->setup_finished && !lab->left()) lab->show_view(false);
                if (done) done();
            });
        }));
    });
}

// Calls `done` even when there is no page root, so a waiting loader is released. Without a loading
// overlay the whole setup runs inside this call, and `done` has then already run when the pointer
// is returned.
ArtLab* ArtLab::create(Main& game, std::function<void()> done) {
    if (!game.scene_ui) {
        if (done) done();
        return nullptr;
    }
    auto* lab = new ArtLab(game, game.scene_ui, std::move(done));
    lab->setup();
    return lab;
}

ArtLab::ArtLab(Main& game, QWidget* parent, std::function<void()> done)
    : QWidget(parent), game_(game), page_root_(parent), done_(std::move(done)) {
    setObjectName(QStringLiteral("ArtLab"));
    Logical::place(this, QRectF(0, 0, 450, 900));
    show();
}

ArtLab::~ArtLab() {
    // A detached view is a window of its own: it goes with the page.
    if (view_ && view_->parentWidget() != this) delete view_;
}

// True when the shell shows another page root than the one captured at construction. The QPointer
// turns null when that root is destroyed, which also counts as having left.
bool ArtLab::left() const {
    return !page_root_ || game_.scene_ui.data() != page_root_.data();
}

// With 46 obstacles or more, slot 3 of team 1 stands by obstacle 30 + 1 = 31. With 10 obstacles,
// slot 2 of team 0 gives 28 × 9 / 45 = 5.6, rounded to 6, and the highest spot, 44 + 1 = 45, lands
// on the last index, 9. On short lists both teams can share an obstacle: spots 0 and 1 both give 0
// here.
int ArtLab::obstacle_index(int slot, int team, int count) {
    if (count <= 0 || slot < 0 || slot >= int(SPOTS.size())) return -1;
    const int k = SPOTS[std::size_t(slot)] + (team ? 1 : 0);
    if (count >= 46) return k;
    // Fewer obstacles: the same places spread over the list, first to last.
    return std::clamp(int(std::lround(double(k) * (count - 1) / 45.0)), 0, count - 1);
}

// The order matters: build_world creates the nodes that the captain and the obstacles are attached
// to, the captain's look must be known before the field figures copy it, and the camera and
// controls must exist before finish_setup shows a view.
void ArtLab::setup() {
    // 1. The 3D view and its world.
    const bool detached = views_detached();
    view_ = new render::RenderView(detached ? nullptr : this);
    view_->setObjectName(QStringLiteral("ArtLabView"));
    QSurfaceFormat format = view_->format();
    // 4× multisampling unless the renderer is a software one (start-up set its samples to 0).
    format.setSamples(QSurfaceFormat::defaultFormat().samples() > 0 ? 4 : 0);
    view_->setFormat(format);
    // Qt sends touch events only to widgets with this attribute; without it the touch cases of
    // eventFilter would not run.
    view_->setAttribute(Qt::WA_AcceptTouchEvents, true);
    if (detached) {
        view_->resize(int(VIEW_W), int(VIEW_H));
    } else {
        Logical::place(view_, QRectF(0, HEADER_H, VIEW_W, VIEW_H));
        view_->show();
    }
    build_world();

    // 2. The captain's figure in the club's look.
    captain_id = game_.ravu.captain_id();
    const auto& players = game_.ravu.players;
    // A `players` that is not an object gives its own end iterator, so a missing list and an
    // unknown captain take the same path below: the default name and the general outfit.
    const auto it = players.is_object() ? players.find(captain_id) : players.end();
    captain_name = "Capitaine";
    if (!captain_id.empty() && it != players.end() && it->is_object() && (*it).contains("nom") &&
        (*it)["nom"].is_string())
        captain_name = (*it)["nom"].get<std::string>();
    if (it != players.end()) {
        captain_look_ = game_.ravu.outfit(captain_id);
    } else {
        captain_look_ = game_.ravu.outfit();
        captain_look_.erase("players");
    }
    // json::value() throws on anything but an object, so another type becomes an empty look and
    // the kit falls back to its default colour.
    if (!captain_look_.is_object()) captain_look_ = nlohmann::json::object();
    const std::string kit = captain_look_.value("kit", std::string("21b9ab"));
    captain = builder_.build(close_, 0, 0, kit, captain_look_, true);
    if (captain.body) captain.body->scale = QVector3D(1, 1, 1);
    captain.visual_scale = 1.0;
    if (captain.ring) captain.ring->visible = false;
    if (captain.selected) captain.selected->visible = false;
    // 3.
    prepare_clips(captain);
    // The empty `from` is not a shot pose, so the first pose starts directly, without a hand
    // switch.
    play_pose(captain.animation, "", mode);

    // 4. The camera.
    camera_ = world_->add_new<render::Camera>();
    // The angle serves the close view; the field view turns orthographic and sets a width instead.
    // The far plane has to suit both: the field camera stands about 64 m from the centre.
    camera_->fov_y_degrees = 37;
    camera_->near_plane = 0.08f;
    camera_->far_plane = 180;
    view_->camera() = camera_;

    // 5.
    build_interface();

    // 6. The field view, built the first time it is shown.
    layout_ =
        game_.data.layouts.is_array() && !game_.data.layouts.empty() && game_.data.layouts[0].is_object()
            ? game_.data.layouts[0]
            : nlohmann::json::object();
    // Without a usable first layout, layout_ is an empty object: only the field lines are built
    // here, and the figures later stand on fixed places.
    build_field_obstacles();
    // Set before the frame signal is connected: while it is true, on_frame builds figures instead
    // of stepping them, and show_view leaves the field alone.
    building_ = true;
    connect(game_.frames(), &FrameDriver::frame, this, &ArtLab::on_frame);
    // Under the loading overlay one figure is built per frame, so the overlay keeps moving.
    if (!game_.loading_status) {
        // Ten figures: two teams of five. With no overlay to keep moving they are all built at
        // once.
        while (next_figure_ < 10)
            build_field_figure(next_figure_++);
        finish_setup();
    }
}

// Opens the page on the field view. The two flags are set first so that show_view skips its own
// build, and the event filter comes last, so the view takes no orbit input while figures are still
// being built.
void ArtLab::finish_setup() {
    building_ = false;
    field_built = true;
    show_view(true);
    // 7.
    view_->installEventFilter(this);
    input_connected = true;
    // 8.
    std::string names;
    if (captain.animation && captain.animation->library())
        for (const auto& n : captain.animation->library()->names())
            names += (names.empty() ? "" : ", ") + n;
    std::printf("ART LAB READY: %s\n", names.c_str());
    std::fflush(stdout);
    end_setup();
}

// Reached both from a complete setup and from a page that left early. setup_finished is set before
// the callback because the close-view test mode reads it there. The callback is moved out and
// cleared before it is called, so it runs at most once.
void ArtLab::end_setup() {
    setup_finished = true;
    if (auto done = std::move(done_)) {
        done_ = nullptr;
        done();
    }
}

// Stacks the header (80), the 3D view (630) and the bottom band (the remaining 190) in the 450 ×
// 900 logical frame.
void ArtLab::build_interface() {
    Main& g = game_;
    KitPanel* header = g.panel(this, QRectF(0, 0, 450, HEADER_H), BAND, Qt::transparent);
    StyleBox flat = header->box();
    flat.radius = 0;
    flat.border_width = QMarginsF(0, 0, 0, 0);
    header->set_box(flat);
    g.label(header, QStringLiteral("ATELIER MOBILE"), QRectF(18, 12, 290, 32), 25, Main::TEXT, true);
    g.label(header, QStringLiteral("CAPITAINE · ") + QString::fromStdString(captain_name),
            QRectF(18, 46, 290, 22), 14, Main::MUTED, true);
    QPointer<Main> gp(&g);
    MenuButton* menu = g.button(
        header, QStringLiteral("MENU"), QRectF(322, 16, 112, 48),
        [gp] {
            if (gp) gp->show_menu();
        },
        true);
    Logical::set_font_size(menu, 17);

    KitPanel* band =
        g.panel(this, QRectF(0, HEADER_H + VIEW_H, 450, 900 - HEADER_H - VIEW_H), BAND, Qt::transparent);
    band->set_box(flat);
    caption_label_ = g.label(band, QString(), QRectF(14, 8, 422, 24), 15, Main::TEAL, true);
    caption_label_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Three columns with margins of 10 and gaps of 6: (450 − 20 − 12) / 3 ≈ 139.3.
    const double col = (450 - 2 * 10 - 2 * 6) / 3.0;
    for (std::size_t i = 0; i < POSES.size(); ++i) {
        // Index 4 gives row 1, column 1; index 6 gives row 2, column 0.
        const int row = int(i) / 3, c = int(i) % 3;
        const std::string clip = POSES[i].clip;
        MenuButton* b =
            g.button(band, QString::fromUtf8(POSES[i].button),
                     QRectF(10 + c * (col + 6), 38 + row * 48, col, 42), [this, clip] { choose_pose(clip); });
        Logical::set_font_size(b, 13);
        g.compact_card_button(b, QSizeF(col, 42));
        b->setFocusPolicy(Qt::NoFocus);
        pose_buttons_[i] = b;
    }
    // The last row: RECHARGER, then the view button and PAUSE.
    const double y = 38 + 2 * 48, x = 10 + col + 6, rest = 450 - 10 - x;
    view_button_ =
        g.button(band, QString(), QRectF(x, y, rest * 0.6 - 3, 42), [this] { show_view(!far_view); });
    Logical::set_font_size(view_button_, 12);
    g.compact_card_button(view_button_, QSizeF(rest * 0.6 - 3, 42));
    pause_button_ = g.button(band, QStringLiteral("PAUSE"), QRectF(x + rest * 0.6 + 3, y, rest * 0.4 - 3, 42),
                             [this] { toggle_pause(); });
    Logical::set_font_size(pause_button_, 14);
    g.compact_card_button(pause_button_, QSizeF(rest * 0.4 - 3, 42));
    for (MenuButton* b : {view_button_, pause_button_})
        b->setFocusPolicy(Qt::NoFocus);
    // The caption and the view button were made with empty texts; this fills them in.
    refresh_controls();
}

// Gives for example "VUE TERRAIN  /  PRISE DROITE". A mode that matches no pose leaves the part
// after the slash empty.
QString ArtLab::caption() const {
    QString pose;
    for (const auto& p : POSES)
        if (mode == p.clip) pose = QString::fromUtf8(p.caption);
    const QString head =
        far_view ? QStringLiteral("VUE TERRAIN") : QString::fromStdString(captain_name).toUpper();
    return head + QStringLiteral("  /  ") + pose;
}

// Copies `mode`, `far_view` and `paused` to the widgets, so callers change the state first. The
// view and pause buttons name what a press will do: "VOIR LE TERRAIN" shows in the close view,
// "REPRENDRE" while paused.
void ArtLab::refresh_controls() {
    if (caption_label_) caption_label_->setText(caption());
    for (std::size_t i = 0; i < POSES.size(); ++i)
        if (pose_buttons_[i])
            MenuPalette::apply_button(pose_buttons_[i],
                                      mode == POSES[i].clip ? HIGHLIGHT : MenuPalette::PAPER);
    if (view_button_)
        view_button_->setText(far_view ? QStringLiteral("VOIR LE PERSONNAGE")
                                       : QStringLiteral("VOIR LE TERRAIN"));
    if (pause_button_) pause_button_->setText(paused ? QStringLiteral("REPRENDRE") : QStringLiteral("PAUSE"));
}

void ArtLab::show_view(bool far) {
    // 1.
    far_view = far;
    // A drag begun in one view must not go on in the other.
    dragging = false;
    if (!field_built && !building_) {
        build_field_obstacles();
        while (next_figure_ < 10)
            build_field_figure(next_figure_++);
        field_built = true;
    }
    // 2. Portrait: the canvas keeps the 450 × 900 frame centred in the window.
    game_.canvas()->set_full_bleed(false);
    // 3-4.
    if (close_) close_->visible = !far;
    if (field_) field_->visible = far;
    if (far) place_field();
    update_camera();
    // 5.
    refresh_controls();
    if (view_) view_->update();
}

// Derives the camera from the page state and also retunes the shadows, overriding the map size
// that build_environment chose.
void ArtLab::update_camera() {
    if (!camera_) return;
    auto& env = view_->environment();
    if (far_view) {
        camera_->orthographic = true;
        // The field is 36 m wide; 2.5 % more leaves a narrow margin at each side.
        camera_->ortho_width = 36.0f * 1.025f;
        camera_->look_at_from(QVector3D(0, 52, 38), QVector3D(0, 0, 0));
        env.shadow_centre = QVector3D(0, 0, 0);
        // Reaches past the field's corners, which lie √(18² + 22.5²) ≈ 28.8 m from the centre.
        env.shadow_half_extent = 30.0f;
        // A 6 cm texel stays under a pixel of the 36.9 m wide view and keeps software GL quick.
        env.shadow_map_size = 1024;
    } else {
        camera_->orthographic = false;
        // A unit vector from the target to the camera: `orbit` turns around the vertical from +z
        // and `elevation` lifts it above the horizontal. The starting values 0.42, 0.29 and 3.8
        // put the camera near (1.48, 1.89, 3.32).
        const QVector3D dir(float(std::sin(orbit) * std::cos(elevation)), float(std::sin(elevation)),
                            float(std::cos(orbit) * std::cos(elevation)));
        camera_->look_at_from(target + dir * float(distance), target);
        // Sharp shadows around the captain and the near props.
        env.shadow_centre = QVector3D(0, 0, -1);
        // 14 m over 2048 texels is about 7 mm each.
        env.shadow_half_extent = 7.0f;
        env.shadow_map_size = 2048;
    }
}

// held_ follows the button in both views, while a drag starts only in the close view.
void ArtLab::press(bool down) {
    held_ = down;
    if (far_view) return;
    dragging = down;
}

void ArtLab::wheel(bool up) {
    if (far_view) return;
    // One notch up from 3.8 gives 3.34. The factors are not exact inverses: one notch each way
    // ends at 0.986 of the start.
    distance = std::clamp(distance * (up ? 0.88 : 1.12), 1.5, 20.0);
    update_camera();
}

void ArtLab::drag(const QPointF& delta) {
    if (far_view) return;
    orbit -= 0.006 * delta.x();
    // 100 logical pixels downwards raise the camera by 0.4 rad. The upper limit stays short of
    // straight down (1.57), where the view direction would be parallel to the vertical; at the
    // lower one, even from 20 m, the camera is still about 0.2 m above the ground.
    elevation = std::clamp(elevation + 0.004 * delta.y(), -0.03, 1.25);
    update_camera();
}

bool ArtLab::eventFilter(QObject* watched, QEvent* event) {
    // Only the 3D view's events are handled here; the mouse, wheel and touch cases below return
    // true, so the view itself does not receive them.
    if (watched != view_) return QWidget::eventFilter(watched, event);
    // Movements in logical pixels.
    const double k = std::max(1e-6, Logical::factor_inside(this));
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            last_pointer_ = e->position();
            press(true);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) press(false);
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF d = (e->position() - last_pointer_) / k;
        // Updated on moves without a drag too, so each delta covers one move only.
        last_pointer_ = e->position();
        if (dragging) drag(d);
        return true;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const int dy = e->angleDelta().y();
        // A purely horizontal scroll has dy = 0 and is consumed without zooming.
        if (dy != 0) wheel(dy > 0);
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* e = static_cast<QTouchEvent*>(event);
        // Only the first finger orbits. Touch calls drag() without press(), so `dragging` stays
        // out of it, and drag() itself ignores the field view.
        if (event->type() == QEvent::TouchUpdate && !e->points().isEmpty()) {
            const auto& p = e->points().first();
            drag((p.position() - p.lastPosition()) / k);
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ArtLab::on_frame(double dt) {
    if (left()) {
        // The page has left: nothing more is built or connected.
        disconnect(game_.frames(), nullptr, this, nullptr);
        building_ = false;
        // The loader may still be waiting for this page, so `done` must run even though the setup
        // stopped halfway.
        if (!setup_finished) end_setup();
        return;
    }
    if (building_) {
        // The frame that builds the tenth figure also finishes the setup; the poses start moving
        // on the next one.
        if (next_figure_ < 10) build_field_figure(next_figure_++);
        if (next_figure_ >= 10) finish_setup();
        return;
    }
    step(dt);
    // An orbit drag ends once the primary button is no longer held.
    if (dragging && !held_) dragging = false;
    if (view_) view_->update();
}

} // namespace velkora
