#pragma once
// The 3D view of one match: the stage built from a layout (ground, stadium, bunkers, figure
// slots), its environment, lights and camera, and the mapping between layout metres and the
// stage. The arena is a node; add it to a render view's root to draw it.
//
// Frames: layout metres (x across 0..36, y along 0..45); the stage frame (x across and centred,
// the strips beyond the outermost bunkers at half width, y up, z = layout y − 22.5, the local
// end at +z); the rendered frame = the stage frame with x × PRESENTATION_WIDTH.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QVector3D>
#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "engine/rng.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/node.h"
#include "platform/render/ray_world.h"
#include "view3d/athlete.h"
#include "view3d/athlete_actor.h"
#include "view3d/characters.h"
#include "view3d/inflatables.h"
#include "view3d/paint_effects.h"
#include "view3d/referees.h"

namespace velkora {

class Simulation;

class Arena : public render::Node {
public:
    static constexpr double PRESENTATION_WIDTH = 30.0 / 36.0;
    static constexpr double BULLET_VISUAL_SCALE = 1.05;
    static constexpr double MATCH_SCALE = Athlete::MATCH_SCALE;
    static constexpr unsigned BUNKER_LAYER = 1u << 1; // collision layer 2

    Arena();
    ~Arena() override;

    json config = json::object();       // RulesConfig of the match data
    json field_layout = json::object(); // the FieldLayout shown
    json outfits[2] = {json::object(), json::object()};
    double outside_left = 0.0;
    double outside_right = 36.0;
    double field_width = 36.0;
    double render_scale = 1.0;

    render::Node* stage = nullptr;
    render::Camera* camera = nullptr;
    render::Node* rounds = nullptr; // the ball drawer (multi-instance mesh)
    std::shared_ptr<render::Material> ground_material;
    std::vector<AthleteActor> actors;
    Inflatables inflatable_builder;
    Athlete character_builder;
    Referees referee_builder;
    render::Node* referees = nullptr;
    // Emptied pods: they fly for 0.4 s from the hand to the turf and then lie there.
    struct GroundPod {
        render::Node* node;
        QVector3D start, landing;
        double age = 0.0;
        int id = 0;
    };
    std::vector<GroundPod> ground_pods;
    Characters shapes;
    Rng visual_rng{42}; // effect shapes and scatter, seeded 42 by each build
    PaintEffects effects{*this};
    render::Environment environment;
    render::RayWorld physics;

    // The whole build in one call. The layout index must be valid for the data (the caller's duty).
    bool setup(const MatchData& data, int layout_index);
    // The same build spread over frames: begin, then one `setup_step` per frame until it answers
    // true (four bunkers or one figure per step). A caller that changes page just drops the arena.
    void begin_setup(const MatchData& data, int layout_index);
    bool setup_step();
    bool built() const { return phase_ == Phase::Done; }

    QVector3D world(double x, double y, double height = 0.0) const;
    QVector3D layout_point(const QVector3D& q) const;
    QVector3D layout_ray_point(const QVector3D& q) const;
    void frame_layout();
    // The stage-frame to rendered-frame transform (the squeeze once built).
    QMatrix4x4 stage_transform() const;

    // Brings the figures, their cues, the pods and the balls to the simulation's state; nothing
    // happens before the ten figures exist. dt 0 snaps positions and visibilities only.
    void sync(const Simulation& sim, int selected, double dt);
    // An emptied pod thrown from player `id`'s hand (or from 1.2 m up when no figure has that id).
    void drop_pod(Vec2 pos, int id);
    // Turf kicked up by a landing or a slide.
    void turf_contact(Vec2 pos, Vec2 direction, int count);

    // Paint effects: pools filled at the end of the build, impacts and power arcs fed by the
    // simulation's events, cleared between points.
    void prepare_effects();
    void impact(Vec3 pos, int team, int bunker = -1, Vec3 incoming = {0, 0, -1});
    void power_trace(Vec3 from, Vec3 to);
    // Frees the dropped pods and the arcs, hides the particles and the splats.
    void reset_effects();
    // The match warm-up: every clip bound once, every effect shown once, then all hidden again.
    void prepare_animation_bindings();
    void show_warmup_effects();
    void finish_warmup();

    // Dressing.
    void build_ground();
    void build_stadium();
    render::Node* build_bunker(const json& obstacle);
    void register_surface(render::Node* node);
    render::Node* contact_shadow(render::Node* parent, double w, double d, const std::string& type = "box");
    AthleteActor& build_actor(int id, int team);

    // Material cache and primitives (added under `stage` unless a parent is given).
    std::shared_ptr<render::Material> mat(const std::string& color, double roughness = 0.65,
                                          double emission = 0.0);
    render::Node* box(const QVector3D& pos, const QVector3D& size, const std::string& color,
                      render::Node* parent = nullptr, double roughness = 0.65);
    render::Node* sphere(const QVector3D& pos, double radius, const std::string& color,
                         render::Node* parent = nullptr);
    render::Node* cylinder(const QVector3D& pos, double radius, double height, const std::string& color,
                           render::Node* parent = nullptr);
    render::Node* ring(const QVector3D& pos, double radius, double thickness, const std::string& color,
                       render::Node* parent = nullptr);
    render::Node* text3d(const std::string& text, const QVector3D& pos, const std::string& color,
                         int font_size = 60, render::Node* parent = nullptr);

    // A ray in the rendered frame against the bunker surfaces (collision layer 2), back faces included.
    render::RayHit ray_bunkers(const QVector3D& from, const QVector3D& to) const;

    // The procedural sky shared by every arena of the process; the main object releases it at exit.
    static std::shared_ptr<render::ProceduralSky> shared_sky();
    static void release_shared_sky();
    static std::size_t bunker_tag_font_size(double w);

private:
    enum class Phase { Idle, Bunkers, Figures, Done };
    void build_environment();
    void finish_setup();
    void register_now(render::Node* node);

    Phase phase_ = Phase::Idle;
    std::size_t next_bunker_ = 0;
    int next_figure_ = 0;
    bool deferring_surfaces_ = false;
    std::vector<render::Node*> pending_surfaces_;
    int surface_bodies_ = 0;
    std::map<std::string, std::shared_ptr<render::Material>> materials_;
};

} // namespace velkora
