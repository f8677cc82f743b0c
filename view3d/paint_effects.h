#pragma once
// The arena's short-lived visuals: paint droplets and splats where balls land, turf flecks, and the
// arcs of power hits. Particles and splats come from pools filled once when the arena is built, so
// play creates no node for them; splats are reused oldest first once the cap is reached.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QVector3D>

#include "engine/rng.h"
#include "engine/vec.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/node.h"

namespace velkora {

class Arena;

class PaintEffects {
public:
    static constexpr const char* TEAM_PAINT[2] = {"f4ef5b", "bcffe5"};
    static constexpr const char* TURF = "79994c";
    static constexpr const char* POWER_ARC = "ffde82";
    static constexpr int SHAPES = 12;
    static constexpr int ARC_SEGMENTS = 16;
    static constexpr int MAX_POOL = 4096; // upper bound of max_particules and max_impacts
    static constexpr double DROPLET_LIFE = 0.52;
    static constexpr double FLECK_LIFE = 0.32;
    static constexpr double ARC_LIFE = 0.52;

    struct Particle {
        render::Node* node = nullptr;
        QVector3D v; // m/s, stage frame
        double life = 0.0;
    };
    struct Trace {
        render::Node* node = nullptr;
        double life = 0.0;
    };

    explicit PaintEffects(Arena& arena) : arena_(arena) {}

    std::vector<Particle> particles;
    std::vector<render::Node*> particle_pool; // hidden, taken from the end
    std::vector<render::Node*> stains;
    int stain_index = 0;
    std::vector<std::shared_ptr<render::Mesh>> paint_meshes;
    std::map<std::string, std::shared_ptr<render::Material>> paint_materials;
    std::vector<Trace> power_traces;

    // Fills the pools (once: nothing when they already hold nodes).
    void prepare();
    // A ball landing at `pos` (x, height, y in layout metres); `incoming` is its unit direction.
    void impact(Vec3 pos, int team, int bunker = -1, Vec3 incoming = {0, 0, -1});
    void power_trace(Vec3 from, Vec3 to);
    void turf_contact(Vec2 pos, Vec2 direction, int count);
    // Hides every particle and splat and frees the arcs (the arena frees its dropped pods).
    void reset();
    // Drops every node pointer (the arena is being rebuilt and frees the nodes itself).
    void forget();
    // Per frame: arcs age and go; particles fly, fall and return to the pool.
    void age_traces(double dt);
    void step_particles(double dt);
    // The warm-up: a few pooled particles and two splats shown once, then hidden again.
    void show_warmup();
    void finish_warmup();

    // One of the twelve splat shapes at random (all made on first use).
    std::shared_ptr<render::Mesh> paint_shape();
    // A flat blob with satellites and drips in the xy plane, normals +z.
    static render::MeshData make_paint_shape(Rng& rng);
    std::shared_ptr<render::Material> paint_material(const std::string& color);

    int max_particles() const;
    int max_impacts() const;

private:
    render::Node* effect_particle(const QVector3D& pos, const QVector3D& scale, int look);
    render::Node* new_stain();
    void make_shapes();
    void ensure_meshes();

    Arena& arena_;
    // Particle looks: droplet of team 0, droplet of team 1, turf fleck.
    std::shared_ptr<render::Material> looks_[3];
    std::shared_ptr<render::Mesh> droplet_, fleck_, arc_segment_;
    std::shared_ptr<render::Material> arc_material_;
    int particle_cap_ = -1, impact_cap_ = -1; // read by prepare
};

} // namespace velkora
