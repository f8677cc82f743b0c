#pragma once
// The art lab page "ATELIER MOBILE" behind the home tile ATELIER VISUEL: the game's figures
// outside a match. A close view orbits the captain among a few inflatables; a field view shows
// the first layout from above with the ten figures by its obstacles. Seven poses, pause and the
// view apply to every figure at once.
#include <QPointer>
#include <QVector3D>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/render/node.h"
#include "view3d/athlete.h"
#include "view3d/athlete_actor.h"

class QLabel;

namespace velkora {

class Arena;
class Main;
class MenuButton;
namespace render {
class RenderView;
class ClipPlayer;
} // namespace render

class ArtLab : public QWidget {
    Q_OBJECT
public:
    struct Pose {
        const char* button;
        const char* clip;
        const char* caption;
    };
    static const std::array<Pose, 7> POSES;
    static constexpr double HEADER_H = 80, VIEW_W = 450, VIEW_H = 630;
    static constexpr int MAX_DROPPED = 10;
    // Obstacle positions of the figures by slot on a layout of at least 46 obstacles (+ team).
    static constexpr std::array<int, 5> SPOTS = {0, 16, 28, 30, 44};
    static constexpr int BALL_SEED = 6100;

    // The prop files (tests point them elsewhere).
    static std::string dorito_file;
    static std::string snake_file;
    static constexpr double DORITO_W = 1.72, DORITO_H = 1.76, DORITO_D = 1.07;
    static constexpr double SNAKE_L = 5.8, SNAKE_H = 0.58, SNAKE_W = 0.58;

    // Registers the "art_lab" opener and the test modes "art-lab" and "art-lab-close".
    static void install(Main& game);
    // Builds the page in the shell's page root. `done` runs once the setup has ended: built, or
    // stopped because the page left meanwhile.
    static ArtLab* create(Main& game, std::function<void()> done = {});

    // The obstacle index the figure of (slot, team) stands by on a layout of `count` obstacles:
    // the fixed spots from 46 obstacles on, else the same spots spread over the list; −1 for none.
    static int obstacle_index(int slot, int team, int count);

    ~ArtLab() override;

    // ---- Page state ----
    std::string mode = "Tir_droite";
    bool paused = false;
    bool far_view = false;
    double orbit = 0.42, distance = 3.8, elevation = 0.29;
    QVector3D target{0, 0.8f, 0};
    bool dragging = false;
    std::string captain_id, captain_name;
    AthleteActor captain;
    double captain_progress = -1;

    struct FieldFigure {
        AthleteActor figure;
        render::Node* pod = nullptr;
        double progress = -1;
        render::ClipPlayer* animation = nullptr;
        int team = 0, slot = 0;
        QVector3D centre; // the obstacle's centre in the world
        double w = 1, d = 1;
    };
    std::vector<FieldFigure> figures;
    std::vector<render::Node*> dropped; // oldest first
    bool field_built = false;
    bool setup_finished = false;
    bool input_connected = false;
    int prop_warnings = 0;
    int drops = 0; // pods dropped so far (named dropped_pod_<n>)

    // ---- Operations of the controls ----
    void choose_pose(const std::string& clip);
    void toggle_pause();
    void show_view(bool far);
    // Input of the close view (ignored in the field view).
    void press(bool down);
    void wheel(bool up);
    void drag(const QPointF& delta);
    // One frame of every figure.
    void step(double dt);

    // The caption line's text.
    QString caption() const;
    render::Camera* camera() const { return camera_; }
    render::Node* world() const { return world_; }
    render::Node* close_content() const { return close_; }
    render::Node* field_content() const { return field_; }
    render::RenderView* view() const { return view_; }
    QLabel* caption_label() const { return caption_label_; }
    MenuButton* view_button() const { return view_button_; }
    MenuButton* pause_button() const { return pause_button_; }
    MenuButton* pose_button(int i) const { return pose_buttons_[std::size_t(i)]; }
    // Whether the shell has moved to another page.
    bool left() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ArtLab(Main& game, QWidget* parent, std::function<void()> done);
    void setup();
    void build_interface();
    void finish_setup();
    void end_setup();

    // World (art_lab_world.cpp).
    void build_world();
    void build_environment();
    void build_ground(render::Node* parent);
    void build_close_content();
    // A prop at `pos` turned by `yaw`, or the arena's bunker of that size when the file is unusable.
    render::Node* prop(render::Node* parent, bool dorito, const QVector3D& pos, double yaw,
                       const QVector3D& scale = {1, 1, 1});
    render::Node* fallback_bunker(render::Node* parent, const nlohmann::json& obstacle);
    Arena* arena_for(render::Node* parent);
    void build_field_obstacles();
    void build_field_figure(int index);
    void place_field();
    void update_camera();

    // Poses (art_lab_poses.cpp).
    void prepare_clips(AthleteActor& figure);
    void play_pose(render::ClipPlayer* player, const std::string& from, const std::string& to);
    void step_figure(AthleteActor& figure, render::ClipPlayer* player, double& progress, double dt);
    void drop_pod(const QVector3D& at);

    void refresh_controls();
    void on_frame(double dt);

    Main& game_;
    QPointer<QWidget> page_root_;
    std::function<void()> done_;
    render::RenderView* view_ = nullptr;
    render::Node* world_ = nullptr;
    render::Node* close_ = nullptr;
    render::Node* field_ = nullptr;
    render::Node* pods_ = nullptr;
    render::Camera* camera_ = nullptr;
    Arena* close_arena_ = nullptr;
    Arena* field_arena_ = nullptr;
    Athlete builder_;
    nlohmann::json captain_look_ = nlohmann::json::object();
    nlohmann::json layout_ = nlohmann::json::object();
    int next_figure_ = 0;
    bool building_ = false;
    bool held_ = false;
    QLabel* caption_label_ = nullptr;
    MenuButton* view_button_ = nullptr;
    MenuButton* pause_button_ = nullptr;
    std::array<MenuButton*, 7> pose_buttons_{};
    QPointF last_pointer_;
    bool warned_dorito_ = false, warned_snake_ = false;
};

} // namespace velkora
