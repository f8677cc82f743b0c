// The start pose: a waiting figure leaning on its base with the muzzle on the skin.
#include "view3d/start_pose.h"

#include <cmath>

#include "engine/simulation.h"
#include "view3d/arena.h"
#include "view3d/stance_clearance.h"

namespace velkora {

namespace {

// Moves a node so that its global position changes by `delta` (global frame).
void move_global(render::Node* node, const QVector3D& delta) {
    const render::Node* parent = node->parent();
    const QVector3D local = parent ? parent->global_transform().inverted().mapVector(delta) : delta;
    node->position += local;
}

QVector3D origin_of(const QMatrix4x4& m) {
    return m.column(3).toVector3DAffine();
}

} // namespace

void StartPose::clear(AthleteActor& a) {
    a.start_bones.restore(a.skeleton);
}

void StartPose::apply(Arena& arena, AthleteActor& a, const SimPlayer& p, const Simulation& sim, double dt) {
    apply(arena, a, p, sim.phase, sim.modules, dt);
}

void StartPose::apply(Arena& arena, AthleteActor& a, const SimPlayer& p, const std::string& phase,
                      const std::vector<Obstacle>& modules, double dt) {
    if (!a.root) return;
    // 1-2. After the start: glide back to the simulated place.
    const bool waiting = (phase == "prep" || phase == "countdown") && p.alive;
    if (!waiting) {
        a.start_release = std::max(0.0, a.start_release - RELEASE_RATE * dt);
        if (a.start_release > 0) move_global(a.root, a.start_offset * float(a.start_release));
        return;
    }

    // 3. The side's base: the farthest along the field for team 0, the nearest for team 1.
    const Obstacle* base = nullptr;
    for (const Obstacle& o : modules) {
        if (!o.is_base()) continue;
        if (!base || (p.team == 0 ? o.y > base->y : o.y < base->y)) base = &o;
    }
    if (!base || !arena.stage) return;
    const float side = p.team == 0 ? 1.0f : -1.0f;

    // The place moved aside from the side's other figures (`separate`), for this seat only.
    if (!(p.pos == a.start_spread_for)) {
        a.start_spread = {0, 0};
        a.start_spread_for = p.pos;
    }
    const QVector3D spread(float(a.start_spread.x), 0, float(a.start_spread.y));
    a.root->position += spread;

    // 4. The figure's place in the base's frame (B turns by −angle about the vertical).
    const QQuaternion B = QQuaternion::fromAxisAndAngle(0, 1, 0, float(-base->angle));
    const QVector3D centre = arena.world(base->x, base->y);
    const QVector3D relative = B.inverted().rotatedVector(a.root->position - centre);

    // 5. The contact on the inflatable's skin, searched once per place and base.
    AthleteActor::StartSurfaceKey key;
    key.pos = p.pos + a.start_spread; // a moved place finds its own contact
    key.x = base->x;
    key.y = base->y;
    key.w = base->w;
    key.d = base->d;
    key.h = base->h;
    key.angle = base->angle;
    if (!a.start_surface_key ||
        !(key.pos == a.start_surface_key->pos && key.x == a.start_surface_key->x &&
          key.y == a.start_surface_key->y && key.w == a.start_surface_key->w &&
          key.d == a.start_surface_key->d && key.h == a.start_surface_key->h &&
          key.angle == a.start_surface_key->angle && a.start_surface_key->type == base->type)) {
        ++searches;
        const auto mesh = arena.inflatable_builder.create_mesh(base->w, base->d, base->h, base->type);
        const double h = base->h;
        QVector3D best;
        double best_score = 0;
        bool found = false;
        for (const QVector3D& v : mesh->data().positions) {
            const double vh = v.y();
            if (vh < 0.4 * h || vh > 0.8 * h) continue;
            const double dx = v.x() - relative.x(), dz = v.z() - relative.z();
            const double score = dx * dx + dz * dz + 0.3 * std::fabs(vh - 0.72 * h);
            if (!found || score < best_score) {
                best = v;
                best_score = score;
                found = true;
            }
        }
        key.type = base->type;
        a.start_surface_key = std::move(key);
        a.start_surface_contact = found ? best : QVector3D();
    }

    // 6. The contact in the global frame.
    const QVector3D contact =
        arena.stage->global_transform().map(centre + B.rotatedVector(a.start_surface_contact));

    // 7. Pivot (the marker's parent bone) and muzzle, carried from rest.
    if (!a.start_skeleton) a.start_skeleton = Athlete::find_skeleton(a.model ? a.model : a.root);
    render::Skeleton* sk = a.start_skeleton;
    if (!sk) return;
    const int marker = sk->find_bone("marker");
    if (marker < 0 || sk->bone_parent(marker) < 0) return;
    sk->update_globals();
    const QMatrix4x4 skeleton_global = sk->global_transform();
    const QMatrix4x4 pivot = skeleton_global * sk->bone_global_pose(sk->bone_parent(marker));
    QVector3D muzzle = (skeleton_global * sk->bone_global_pose(marker) * sk->bone_global_rest_inverse(marker))
                           .map(QVector3D(MUZZLE[0], MUZZLE[1], MUZZLE[2]));
    QVector3D origin = origin_of(pivot);

    // 8. Out of the muzzle's reach: nothing this frame.
    const double radius = double((muzzle - origin).length());
    const double dy = double(contact.y() - origin.y());
    if (std::fabs(dy) >= radius) return;

    // 9-10. Step back from the contact to the muzzle's reach, at the pivot's height.
    QVector3D away(origin.x() - contact.x(), 0, origin.z() - contact.z());
    away = away.lengthSquared() < 0.1f ? QVector3D(0, 0, side) : away.normalized();
    const float reach = float(std::sqrt(std::max(0.0, radius * radius - dy * dy)));
    QVector3D target = contact + away * reach;
    target.setY(origin.y());
    const QVector3D shift = target - origin;
    move_global(a.root, shift);
    origin += shift;
    muzzle += shift;

    // 11. The turn that brings the muzzle onto the contact, in the pivot frame's axes.
    const QMatrix4x4 into_pivot = pivot.inverted();
    const QVector3D from = into_pivot.mapVector(muzzle - origin).normalized();
    const QVector3D to = into_pivot.mapVector(contact - origin).normalized();
    const QQuaternion turn = QQuaternion::rotationTo(from, to);

    // 12. Clavicles and marker turned, their poses saved for the next `clear`.
    for (const char* name : {"clavicle_l", "clavicle_r", "marker"}) {
        const int b = sk->find_bone(name);
        if (b < 0) continue;
        a.start_bones.save(*sk, b);
        const render::BonePose& pose = sk->bone_pose(b);
        sk->set_bone_pose_position(b, turn.rotatedVector(pose.position));
        sk->set_bone_pose_rotation(b, turn * pose.rotation);
    }

    // 13.
    sk->update_globals();
    // The glide after the start begins where the figure is drawn, spread included.
    a.start_offset = shift + arena.stage->global_transform().mapVector(spread);
    a.start_release = 1.0;
}

void StartPose::separate(Arena& arena, const Simulation& sim) {
    separate(arena, sim.players, sim.phase, sim.modules);
}

void StartPose::separate(Arena& arena, const std::vector<SimPlayer>& players, const std::string& phase,
                         const std::vector<Obstacle>& modules) {
    if ((phase != "prep" && phase != "countdown") || !arena.stage) return;
    bool any_base = false;
    for (const Obstacle& o : modules)
        any_base = any_base || o.is_base();
    if (!any_base) return;

    // The contact spheres of the figure as drawn (global frame), with the link midpoints.
    struct Ball {
        QVector3D c;
        float r = 0;
    };
    constexpr int MAX_BALLS = AthleteActor::CLEARANCE_CONTACTS + 8;
    struct Figure {
        AthleteActor* actor = nullptr;
        QVector3D root;
        std::array<Ball, MAX_BALLS> balls;
        int count = 0;
        float reach = 0; // the spheres lie within this distance of the root
    };
    const QMatrix4x4 into_stage = arena.stage->global_transform().inverted();
    for (int team = 0; team < 2; ++team) {
        std::array<Figure, 5> side;
        int n = 0;
        for (const SimPlayer& p : players) {
            if (p.team != team || !p.alive || p.id < 0 || std::size_t(p.id) >= arena.actors.size() || n >= 5)
                continue;
            AthleteActor& a = arena.actors[std::size_t(p.id)];
            const render::Skeleton* sk = a.clearance_skeleton;
            if (!sk || !a.root || !(p.pos == a.start_spread_for)) continue;
            Figure& f = side[std::size_t(n++)];
            f.actor = &a;
            f.root = origin_of(a.root->global_transform());
            const QMatrix4x4 g = sk->global_transform();
            const float scale = g.column(0).toVector3D().length();
            std::array<int, AthleteActor::CLEARANCE_CONTACTS> at{};
            at.fill(-1);
            for (std::size_t i = 0; i < StanceClearance::CONTACTS.size(); ++i) {
                const int b = a.clearance_bones[i];
                if (!sk->valid(b)) continue;
                at[i] = f.count;
                f.balls[std::size_t(f.count++)] = {g.map(sk->bone_global_origin(b)),
                                                   float(StanceClearance::CONTACTS[i].radius) * scale};
            }
            for (const auto& l : StanceClearance::LINKS) {
                const int i = at[std::size_t(l.a)], j = at[std::size_t(l.b)];
                if (i < 0 || j < 0) continue;
                const Ball& u = f.balls[std::size_t(i)];
                const Ball& v = f.balls[std::size_t(j)];
                f.balls[std::size_t(f.count++)] = {(u.c + v.c) / 2, (u.r + v.r) / 2};
            }
            for (int k = 0; k < f.count; ++k) {
                const Ball& b = f.balls[std::size_t(k)];
                f.reach = std::max(f.reach, (b.c - f.root).length() + b.r);
            }
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                Figure& u = side[std::size_t(i)];
                Figure& v = side[std::size_t(j)];
                if ((u.root - v.root).length() >= u.reach + v.reach + float(SPREAD_GAP)) continue;
                float depth = 0;
                for (int k = 0; k < u.count; ++k)
                    for (int m = 0; m < v.count; ++m) {
                        const Ball& s = u.balls[std::size_t(k)];
                        const Ball& t = v.balls[std::size_t(m)];
                        const float near = s.r + t.r + float(SPREAD_GAP);
                        const float limit = near - depth, d2 = (s.c - t.c).lengthSquared();
                        if (limit > 0 && d2 < limit * limit) depth = near - std::sqrt(d2);
                    }
                if (depth <= 0) continue;
                QVector3D away(u.root.x() - v.root.x(), 0, u.root.z() - v.root.z());
                away = away.lengthSquared() < 1e-8f ? QVector3D(1, 0, 0) : away.normalized();
                // Half the depth each, in the stage's frame (layout metres).
                const QVector3D push = into_stage.mapVector(away * (depth / 2));
                auto move = [](AthleteActor& a, double dx, double dy) {
                    Vec2 s{a.start_spread.x + dx, a.start_spread.y + dy};
                    const double len = std::hypot(s.x, s.y);
                    if (len > MAX_SPREAD) s = {s.x * MAX_SPREAD / len, s.y * MAX_SPREAD / len};
                    a.start_spread = s;
                };
                move(*u.actor, push.x(), push.z());
                move(*v.actor, -push.x(), -push.z());
            }
    }
}

} // namespace velkora
