/*
 * Shows the brief visuals of play on the arena's stage. prepare reads the caps and fills the
 * pools; an event then takes a hidden node, dresses and places it, step_particles flies particles
 * until they return to the pool, and a splat stays until its turn to be reused. Arcs are built
 * from new nodes and removed once age_traces finds their life spent. The lists hold bare pointers
 * to nodes of the stage, so forget must run when the stage is rebuilt.
 */
#include "view3d/paint_effects.h"

#include <algorithm>
#include <cmath>

#include "view3d/arena.h"

namespace velkora {

using render::Node;

namespace {

// A pool size from the rules: a whole number of nodes, at most MAX_POOL (huge or broken values
// would build that many nodes or overflow).
int visual_int(const json& config, const char* key) {
    // A missing or non-object section gives 0, like a missing or non-numeric key, and a cap of 0
    // switches that effect off.
    if (!config.is_object() || !config.contains("visuel") || !config["visuel"].is_object()) return 0;
    const json& v = config["visuel"];
    auto it = v.find(key);
    if (it == v.end() || !it->is_number()) return 0;
    // Fractions round down: 0.9 gives 0 and 40.7 gives 40. The upper bound is tested on the
    // double, because casting a huge value to int is undefined.
    const double n = std::floor(it->get<double>());
    if (!(n > 0)) return 0; // also NaN
    return n >= PaintEffects::MAX_POOL ? PaintEffects::MAX_POOL : int(n);
}

// A fan of triangles from `c` to each edge of the closed contour `rim`, in the xy plane.
void fan(render::MeshData& m, QVector2D c, const std::vector<QVector2D>& rim) {
    const QVector3D up(0, 0, 1);
    const std::uint32_t centre = m.add_vertex(QVector3D(c, 0), up, QVector2D(0.5f, 0.5f));
    std::vector<std::uint32_t> ids;
    ids.reserve(rim.size());
    for (const QVector2D& p : rim)
        ids.push_back(m.add_vertex(QVector3D(p, 0), up));
    // The modulo joins the last rim point to the first, so 20 points give 20 triangles and the rim
    // must not repeat its first point.
    for (std::size_t k = 0; k < ids.size(); ++k)
        m.add_triangle(centre, ids[k], ids[(k + 1) % ids.size()]);
}

} // namespace

// A negative cap means prepare has not read the rules yet, so they are looked up on the spot; 0 is
// a valid cap and is kept.
int PaintEffects::max_particles() const {
    return particle_cap_ >= 0 ? particle_cap_ : visual_int(arena_.config, "max_particules");
}

int PaintEffects::max_impacts() const {
    return impact_cap_ >= 0 ? impact_cap_ : visual_int(arena_.config, "max_impacts");
}

void PaintEffects::ensure_meshes() {
    // droplet_ stands for all three meshes here, and looks_[0] below for all four materials, so
    // each group has to be filled as a whole.
    if (!droplet_) {
        droplet_ = render::Mesh::cached("paint-droplet", [] { return render::shapes::sphere(1, 2, 12, 8); });
        fleck_ = render::Mesh::cached("paint-fleck", [] { return render::shapes::box({1, 1, 1}); });
        arc_segment_ = render::Mesh::cached("power-arc-segment",
                                            [] { return render::shapes::cylinder(0.05f, 0.05f, 1, 8); });
    }
    if (!looks_[0]) {
        looks_[0] = arena_.mat(TEAM_PAINT[0], 0.4);
        looks_[1] = arena_.mat(TEAM_PAINT[1], 0.4);
        looks_[2] = arena_.mat(TURF, 0.4);
        arc_material_ = arena_.mat(POWER_ARC, 0.42);
    }
}

void PaintEffects::prepare() {
    if (!particle_pool.empty() || !stains.empty() || !arena_.stage) return;
    ensure_meshes();
    // The splat loop below indexes paint_meshes directly, so the shapes must exist first. Making
    // both paints now lets the first hit of either team find its material in the map.
    make_shapes();
    paint_material(TEAM_PAINT[0]);
    paint_material(TEAM_PAINT[1]);
    // The caps are read once: impacts during play look up nothing.
    const int np = particle_cap_ = visual_int(arena_.config, "max_particules");
    const int ni = impact_cap_ = visual_int(arena_.config, "max_impacts");
    // Room for every particle, so moving them between the lists never allocates.
    particles.reserve(std::size_t(np));
    particle_pool.reserve(std::size_t(np) + 8);
    for (int i = 0; i < np; ++i) {
        Node* n = arena_.stage->add_new<Node>("particle");
        n->mesh = droplet_;
        n->material = looks_[0];
        n->cast_shadow = false;
        n->visible = false;
        particle_pool.push_back(n);
    }
    stains.reserve(std::size_t(ni));
    for (int i = 0; i < ni; ++i) {
        Node* n = new_stain();
        // Starting values only: impact picks a new shape and the team's paint each time it uses a
        // splat.
        n->mesh = paint_meshes[std::size_t(i % SHAPES)];
        n->material = paint_material(TEAM_PAINT[i % 2]);
    }
    power_traces.reserve(16);
}

Node* PaintEffects::new_stain() {
    Node* n = arena_.stage->add_new<Node>("paint_splat");
    n->cast_shadow = false;
    n->visible = false;
    stains.push_back(n);
    return n;
}

// Every size is a multiple of the blob radius r, so the satellites and drips scale with the blob.
// All parts lie at z = 0 and go into one mesh.
render::MeshData PaintEffects::make_paint_shape(Rng& rng) {
    render::MeshData m;
    const double r = rng.uniform(0.09, 0.165);
    std::vector<QVector2D> rim;
    rim.reserve(20);
    for (int k = 0; k < 20; ++k) {
        const double a = 2 * M_PI * k / 20;
        // The 20 rim points sit 18 degrees apart, each at its own distance; with r = 0.1 they fall
        // between 0.065 and 0.118 from the centre, which makes the edge ragged.
        const double d = r * rng.uniform(0.65, 1.18);
        rim.emplace_back(float(d * std::cos(a)), float(d * std::sin(a)));
    }
    fan(m, {0, 0}, rim);
    for (int s = 0; s < 3; ++s) {
        const double a = rng.uniform(0, 2 * M_PI);
        // The centre of a satellite is at least 1.2 r out, beyond the farthest possible rim point
        // at 1.18 r.
        const double dist = r * rng.uniform(1.2, 1.8);
        const double dr = r * rng.uniform(0.1, 0.2);
        const QVector2D c(float(dist * std::cos(a)), float(dist * std::sin(a)));
        std::vector<QVector2D> drop;
        for (int k = 0; k < 7; ++k) {
            const double b = 2 * M_PI * k / 7;
            drop.push_back(c + QVector2D(float(dr * std::cos(b)), float(dr * std::sin(b))));
        }
        fan(m, c, drop);
    }
    const QVector3D up(0, 0, 1);
    // Two drips, each a thin triangle from 0.3 r below the centre down towards -y. With r = 0.1
    // and length 0.1 the tip is at y = -0.13. The order a, c, b runs counter-clockwise seen from
    // +z, the side the normals face.
    for (int d = 0; d < 2; ++d) {
        const double x = rng.uniform(-r / 2, r / 2);
        const double length = rng.uniform(0.6 * r, 1.8 * r);
        const auto a = m.add_vertex(QVector3D(float(x - 0.1 * r), float(-0.3 * r), 0), up);
        const auto b = m.add_vertex(QVector3D(float(x + 0.1 * r), float(-0.3 * r), 0), up);
        const auto c = m.add_vertex(QVector3D(float(x + 0.03 * r), float(-0.3 * r - length), 0), up);
        m.add_triangle(a, c, b);
    }
    return m;
}

void PaintEffects::make_shapes() {
    // Made once per arena (not in the process-wide cache: each arena draws its own).
    while (int(paint_meshes.size()) < SHAPES)
        paint_meshes.push_back(std::make_shared<render::Mesh>(make_paint_shape(arena_.visual_rng)));
}

std::shared_ptr<render::Mesh> PaintEffects::paint_shape() {
    make_shapes();
    return paint_meshes[std::size_t(arena_.visual_rng.below(SHAPES))];
}

std::shared_ptr<render::Material> PaintEffects::paint_material(const std::string& color) {
    auto it = paint_materials.find(color);
    if (it != paint_materials.end()) return it->second;
    // The copy keeps the gloss and the faint glow off the material that the arena returned. The
    // result is shared by all splats of this colour and survives forget.
    auto m = arena_.mat(color)->copy();
    m->roughness = 0.23f;
    m->clearcoat = 0.7f;
    m->clearcoat_roughness = 0.18f;
    m->emission = m->albedo.toVector3D();
    m->emission_energy = 0.1f;
    m->double_sided = true;
    paint_materials.emplace(color, m);
    return m;
}

// Callers check the cap first, since an empty pool makes this add a node. A pooled node still
// carries its last use, so mesh, material and transform are all set again.
Node* PaintEffects::effect_particle(const QVector3D& pos, const QVector3D& scale, int look) {
    Node* n = nullptr;
    if (!particle_pool.empty()) {
        n = particle_pool.back();
        particle_pool.pop_back();
    } else {
        n = arena_.stage->add_new<Node>("particle");
    }
    ensure_meshes();
    n->mesh = look == 2 ? fleck_ : droplet_;
    n->material = looks_[look];
    n->position = pos;
    n->scale = scale;
    n->rotation = QQuaternion();
    n->visible = true;
    n->cast_shadow = false;
    return n;
}

// Droplets come first and do not depend on the splat: a ball that misses the bunker surface, or a
// splat cap of 0, still throws up to five.
void PaintEffects::impact(Vec3 pos, int team, int bunker, Vec3 incoming) {
    if (!arena_.stage) return;
    Rng& rng = arena_.visual_rng;
    const int look = team == 1 ? 1 : 0;
    QVector3D location = arena_.world(pos.x, pos.z, pos.y);
    const int cap = max_particles();
    for (int i = 0; i < 5; ++i) {
        if (int(particles.size()) >= cap) break;
        const float s = float(rng.uniform(0.032, 0.082));
        const float vx = float(rng.uniform(-2, 2));
        const float vy = float(rng.uniform(0.4, 2.5));
        const float vz = float(rng.uniform(-2, 2));
        particles.push_back({effect_particle(location, {s, s, s}, look), {vx, vy, vz}, DROPLET_LIFE});
    }
    const QVector3D in(float(incoming.x), float(incoming.y), float(incoming.z));
    QVector3D normal(0, 1, 0);
    if (bunker >= 0) {
        // The ray runs from 0.85 before the landing point to 1.2 past it along the flight, so a
        // point slightly inside or outside the bunker still finds its surface. It is cast in
        // render space and the hit is mapped back to the stage frame.
        const QMatrix4x4 to_render = arena_.stage_transform();
        const render::RayHit hit =
            arena_.ray_bunkers(to_render.map(location - 0.85f * in), to_render.map(location + 1.2f * in));
        if (!hit.hit) return; // droplets only
        location = to_render.inverted().map(hit.point);
        // Normals go through the transpose of the stage's basis (the squeeze across).
        normal = to_render.transposed().mapVector(hit.normal).normalized();
        // The normal must face back along the flight, or the small offset at the end would push
        // the splat into the surface.
        if (QVector3D::dotProduct(normal, in) > 0) normal = -normal;
    } else {
        location.setY(0.025f);
    }
    const int limit = max_impacts();
    // With a positive limit, the reuse branch below has at least one splat, so its modulo never
    // divides by zero.
    if (limit <= 0) return;
    Node* splat = nullptr;
    if (int(stains.size()) < limit) {
        splat = new_stain();
    } else {
        // After prepare the list is already at the limit, so hits walk it in order: with 40 splats
        // the 41st hit takes the first one again.
        splat = stains[std::size_t(stain_index % int(stains.size()))];
        ++stain_index;
    }
    splat->mesh = paint_shape();
    splat->material = paint_material(TEAM_PAINT[look]);
    splat->visible = true;
    // The tangent is horizontal, which turns the shape's +y up the wall and lets the drips hang
    // down: normal (0, 0, 1) gives tangent (1, 0, 0) and bitangent (0, 1, 0). On flat ground the
    // cross product vanishes, so the x axis is used.
    QVector3D tangent = QVector3D::crossProduct(QVector3D(0, 1, 0), normal);
    tangent = tangent.lengthSquared() < 1e-10f ? QVector3D(1, 0, 0) : tangent.normalized();
    const QVector3D bitangent = QVector3D::crossProduct(normal, tangent).normalized();
    splat->rotation = QQuaternion::fromAxes(tangent, bitangent, normal);
    splat->scale = {1, 1, 1};
    // Lifted along the normal to keep the flat splat clear of the surface; on the ground it ends
    // at 0.025 + 0.015 = 0.04.
    splat->position = location + 0.015f * normal;
}

void PaintEffects::turf_contact(Vec2 pos, Vec2 direction, int count) {
    if (!arena_.stage) return;
    Rng& rng = arena_.visual_rng;
    const int cap = max_particles();
    for (int i = 0; i < count; ++i) {
        if (int(particles.size()) >= cap) break;
        const double ox = rng.uniform(-0.25, 0.25), oy = rng.uniform(-0.25, 0.25);
        const QVector3D at = arena_.world(pos.x + ox, pos.y + oy, 0.045);
        // Flecks fly against the given direction, and twice their start offset is added so that
        // they spread outwards: an offset of 0.25 adds 0.5 to the speed on that axis.
        const double k = rng.uniform(0.45, 1.1);
        const double up = rng.uniform(0.55, 1.0);
        // Plan (x, y) is the stage's (x, z).
        const QVector3D v(float(-direction.x * k + 2 * ox), float(up), float(-direction.y * k + 2 * oy));
        particles.push_back({effect_particle(at, {0.022f, 0.045f, 0.055f}, 2), v, FLECK_LIFE});
    }
}

void PaintEffects::power_trace(Vec3 from, Vec3 to) {
    if (!arena_.stage) return;
    ensure_meshes();
    Node* arc = arena_.stage->add_new<Node>("power_trace");
    QVector3D previous = arena_.world(from.x, from.z, from.y);
    // The path is a straight line plus a sine hump: halfway, at i = 8, it is 4 higher than the
    // line, and at i = 16 the hump is back to about 0, so the arc ends at the target.
    for (int i = 1; i <= ARC_SEGMENTS; ++i) {
        const double t = double(i) / ARC_SEGMENTS;
        const Vec3 p = from + (to - from) * t;
        const QVector3D point = arena_.world(p.x, p.z, p.y + 4 * std::sin(M_PI * t));
        const QVector3D d = point - previous;
        Node* seg = arc->add_new<Node>("arc_segment");
        seg->mesh = arc_segment_;
        seg->material = arc_material_;
        seg->cast_shadow = false;
        seg->position = (previous + point) / 2;
        // The cylinder has length 1, so its y scale is the segment's length. The floor avoids a
        // zero scale, and the rotation is skipped when the segment is too short to have a
        // direction.
        seg->scale = {1, std::max(1e-4f, d.length()), 1};
        if (d.lengthSquared() > 1e-12f) seg->rotation = QQuaternion::rotationTo({0, 1, 0}, d.normalized());
        previous = point;
    }
    power_traces.push_back({arc, ARC_LIFE});
}

void PaintEffects::age_traces(double dt) {
    // Walking backwards lets erase shift only entries that were already handled.
    for (std::size_t i = power_traces.size(); i-- > 0;) {
        power_traces[i].life -= dt;
        if (power_traces[i].life > 0) continue;
        if (arena_.stage) arena_.stage->remove(power_traces[i].node);
        power_traces.erase(power_traces.begin() + std::ptrdiff_t(i));
    }
}

void PaintEffects::step_particles(double dt) {
    for (std::size_t i = particles.size(); i-- > 0;) {
        Particle& p = particles[i];
        p.life -= dt;
        // Gravity changes the speed before the move. A particle ends when its life runs out or it
        // drops below stage height 0, whichever comes first.
        p.v.setY(p.v.y() - float(9.8 * dt));
        p.node->position += p.v * float(dt);
        if (p.life > 0 && p.node->position.y() >= 0) continue;
        p.node->visible = false;
        // The node goes back to the pool before the erase, which leaves p referring to another
        // entry or to none.
        particle_pool.push_back(p.node);
        particles.erase(particles.begin() + std::ptrdiff_t(i));
    }
}

void PaintEffects::reset() {
    for (const Trace& t : power_traces)
        if (arena_.stage) arena_.stage->remove(t.node);
    power_traces.clear();
    // Particles in flight must return to the pool here, since clearing the list alone would lose
    // their nodes for later use.
    for (const Particle& p : particles) {
        p.node->visible = false;
        particle_pool.push_back(p.node);
    }
    particles.clear();
    for (Node* s : stains)
        s->visible = false;
    stain_index = 0;
}

// Touches no node, as they may already be gone. Setting the caps back to -1 and emptying the pools
// lets the next prepare read the rules and build again; shared meshes and materials stay.
void PaintEffects::forget() {
    particles.clear();
    particle_pool.clear();
    stains.clear();
    stain_index = 0;
    paint_meshes.clear();
    power_traces.clear();
    particle_cap_ = impact_cap_ = -1;
}

void PaintEffects::show_warmup() {
    ensure_meshes();
    static const int looks[4] = {0, 1, 2, 2};
    // The nodes stay in the pool while visible. The turf look is shown on both a droplet and a
    // fleck mesh.
    for (std::size_t i = 0; i < 4 && i < particle_pool.size(); ++i) {
        Node* n = particle_pool[i];
        n->mesh = i == 3 ? fleck_ : droplet_;
        n->material = looks_[looks[i]];
        n->position = QVector3D(0.2f * float(i), 0.25f, 0);
        n->scale = QVector3D(0.05f, 0.05f, 0.05f);
        n->visible = true;
    }
    for (std::size_t i = 0; i < 2 && i < stains.size(); ++i) {
        Node* s = stains[i];
        if (!s->mesh) s->mesh = paint_shape();
        s->position = QVector3D(0.3f * float(i), 0.04f, 0);
        // Turning -90 degrees about x points the shape's +z normal up, so the splat lies flat.
        s->rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, -90.0f);
        s->visible = true;
    }
}

// Hides every splat, landed ones included, so it belongs before play; particles in flight are
// outside the pool and are not touched.
void PaintEffects::finish_warmup() {
    for (Node* n : particle_pool)
        n->visible = false;
    for (Node* s : stains)
        s->visible = false;
}

} // namespace velkora
