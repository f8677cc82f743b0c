// The arena following a running simulation: figures placed and turned, their cues, the pose of
// every player still in the point, dropped pods in flight and the balls.
#include <algorithm>
#include <cmath>

#include "engine/simulation.h"
#include "view3d/arena.h"
#include "view3d/player_marker.h"
#include "view3d/stance_clearance.h"
#include "view3d/start_pose.h"

namespace velkora {

using render::Node;

namespace {

constexpr float DEG = 180.0f / float(M_PI);
constexpr int MAX_GROUND_PODS = 60;

QQuaternion about(float x, float y, float z, double radians) {
    return QQuaternion::fromAxisAndAngle(x, y, z, float(radians) * DEG);
}

// Signed turn within ±π, so figures never swing the long way round. From 3.0 to −3.0 the raw
// difference is −6, which becomes about +0.28.
double shorter_arc(double from, double to) {
    double d = std::fmod(to - from, 2 * M_PI);
    if (d > M_PI) d -= 2 * M_PI;
    if (d < -M_PI) d += 2 * M_PI;
    return d;
}

// The tumble about x acts first, then a fixed heading per id, so pods of different players do not
// lie parallel.
QQuaternion pod_turn(double turn_x, int id) {
    return about(0, 1, 0, 0.77 * id) * about(1, 0, 0, turn_x);
}

} // namespace

void Arena::turf_contact(Vec2 pos, Vec2 direction, int count) {
    effects.turf_contact(pos, direction, count);
}

void Arena::drop_pod(Vec2 pos, int id) {
    if (!stage) return;
    // At the limit the oldest pod goes before the new one is added, so the list stays at 60 or
    // fewer.
    if (int(ground_pods.size()) >= MAX_GROUND_PODS) {
        stage->remove(ground_pods.front().node);
        ground_pods.erase(ground_pods.begin());
    }
    static const auto body_material = render::Material::standard("76919a", 0.33f);
    static const auto lid_material = render::Material::standard("b3c157", 0.45f);
    auto* pod = stage->add_new<Node>("ground_pod");
    auto* tube = pod->add_new<Node>("pod_body");
    tube->mesh = render::Mesh::cached("ground-pod",
                                      [] { return render::shapes::cylinder(0.047f, 0.047f, 0.28f, 12); });
    tube->material = body_material;
    auto* lid = pod->add_new<Node>("pod_lid");
    lid->mesh = render::Mesh::cached("ground-pod-lid",
                                     [] { return render::shapes::cylinder(0.05f, 0.05f, 0.015f, 12); });
    lid->material = lid_material;
    lid->position = {0, -0.146f, 0};

    GroundPod g;
    g.node = pod;
    g.id = id;
    // Even ids land 0.45 to one side and odd ids to the other. The start at height 1.2 on the next
    // line serves only when there is no held pod to measure.
    g.landing = world(pos.x + (id % 2 == 0 ? 0.45 : -0.45), pos.y + 0.3, 0.07);
    g.start = world(pos.x, pos.y, 1.2);
    if (id >= 0 && std::size_t(id) < actors.size() && actors[std::size_t(id)].reload_pod) {
        // Where the held pod is now, in the stage frame.
        Node* held = actors[std::size_t(id)].reload_pod;
        const Node* shape = held->children().empty() ? held : held->children().front().get();
        // The point goes from the held pod to global space and back through the inverse of the
        // stage, because the new pod is a child of the stage and its position is subject to the
        // stage's scale.
        g.start = stage->global_transform().inverted().map(shape->global_transform().map(QVector3D()));
    }
    pod->position = g.start;
    pod->rotation = pod_turn(M_PI / 2, id);
    ground_pods.push_back(g);
}

void Arena::sync(const Simulation& sim, int selected, double dt) {
    // A half-built arena (a page change during a cooperative build) has nothing to follow yet.
    if (!built() || !stage || actors.empty()) return;
    const std::string& phase = sim.phase;
    // A zero step freezes easing, pod flight and particles after the point, while positions and
    // the pulses driven by total_time still follow the simulation.
    if (phase == "point_end" || phase == "match_end") dt = 0;
    const bool waiting = phase == "prep" || phase == "countdown";
    const double T = sim.total_time;

    if (ground_material) {
        const float now = ground_material->get<float>("grid_opacity", 0.14f);
        const float target = waiting ? 0.14f : 0.0f;
        // Moves a share of the remaining distance per frame, 14 % at dt = 0.02; the cap at 1 stops
        // a long frame from overshooting.
        ground_material->set("grid_opacity", now + (target - now) * float(std::min(1.0, 7 * dt)));
    }
    effects.age_traces(dt);

    // The inverse of the stage's scale, given to each figure so that it keeps its proportions: a
    // stage scale of 0.8 gives 1.25. The floor avoids dividing by zero.
    const QVector3D unsqueeze(1.0f / std::max(1e-6f, stage->scale.x()),
                              1.0f / std::max(1e-6f, stage->scale.y()),
                              1.0f / std::max(1e-6f, stage->scale.z()));
    for (const SimPlayer& p : sim.players) {
        if (p.id < 0 || std::size_t(p.id) >= actors.size()) continue;
        AthleteActor& a = actors[std::size_t(p.id)];
        if (!a.root) continue;
        const bool alive = p.alive;
        const bool powered = !p.power_active.empty();

        if (a.power_ring) {
            a.power_ring->visible = alive && (powered || p.power_armed || p.dump_active);
            a.power_ring->scale = QVector3D(1, 1, 1) * float(1 + 0.07 * std::sin(7 * T));
        }
        a.root->visible = alive;
        if (a.aura) {
            a.aura->visible = alive && (powered || p.power_burst > 0 || p.dump_active);
            a.aura->scale = QVector3D(1, 1, 1) * float(1 + 0.09 * std::sin(11 * T) + 0.12 * p.power_burst);
            if (a.aura->visible)
                for (std::size_t i = 0; i < a.sparks.size(); ++i) {
                    // Each spark climbs 2.6 units in about 0.71 s, shrinking to nothing before it
                    // restarts at the bottom. The 0.1 offset spreads ten sparks evenly over the
                    // climb.
                    const double q = std::fmod(1.4 * T + 0.1 * double(i), 1.0);
                    const double theta = double(i) * 2 * M_PI / 10 + 1.7 * T;
                    a.sparks[i]->position = QVector3D(float(0.75 * std::cos(theta)), float(2.6 * q),
                                                      float(0.75 * std::sin(theta)));
                    a.sparks[i]->scale = QVector3D(1, 1, 1) * float(1.4 * (1 - q));
                }
        }

        a.root->position = world(p.pos.x, p.pos.y, p.lift);
        a.root->counter_scale = unsqueeze;

        Vec2 facing = p.face;
        // Later rules win: the player's own facing, then the far end while waiting, then the next
        // path point while crawling.
        if (waiting) facing = (p.team == 0 ? Vec2{18, 43.7} : Vec2{18, 1.3}) - p.pos;
        if (sim.crawling(p) && p.speed > 0.18 && !p.path.empty()) facing = p.path[0] - p.pos;
        // Yaw 0 looks along −y of the field, hence both signs: facing (0, −1) gives 0 and (1, 0)
        // gives −π/2.
        const double target_yaw = std::atan2(-facing.x, -facing.y);
        // The first frame snaps to the target, so a new figure does not spin into place;
        // afterwards the turn is eased, covering 30 % of the remaining arc at dt = 0.02.
        if (!a.has_yaw) {
            a.yaw = target_yaw;
            a.has_yaw = true;
        } else {
            a.yaw += shorter_arc(a.yaw, target_yaw) * std::min(1.0, 15 * dt);
            a.yaw = std::remainder(a.yaw, 2 * M_PI); // kept within ±π
        }
        a.root->set_yaw(float(a.yaw));

        const bool chosen = alive && p.team == 0 && p.id == selected;
        const double lift = p.lift;
        if (a.selected) {
            a.selected->visible = chosen;
            // The marker hangs below a root that rises with the jump, so the lift is taken off
            // again to keep it on the ground: a lift of 0.5 puts it at −0.455.
            a.selected->position.setY(float(0.045 - lift));
            a.selected->scale = QVector3D(1, 1, 1) * float(1.04 + 0.025 * std::sin(3.5 * T));
        }
        if (a.selection_shell) {
            // The shell stands on the ground and spans the player's current height, at least 0.9:
            // H = 1.6 gives a scale of 0.5 and a centre at 0.8.
            const double H = std::max(0.9, p.height * MATCH_SCALE);
            a.selection_shell->position = QVector3D(0, float(H / 2), 0);
            a.selection_shell->scale = QVector3D(1, float(H / 3.2), 1) * float(1 + 0.018 * std::sin(2.6 * T));
        }
        const bool window = Simulation::reload_window(p);
        if (a.selection_veil) a.selection_veil->visible = chosen || window;
        // Cancels the figure's yaw so that the ground markers keep a fixed heading while the
        // player turns.
        const QQuaternion unturn = about(0, 1, 0, -a.yaw);
        if (a.selected) a.selected->rotation = unturn;
        if (a.ring) {
            a.ring->rotation = unturn;
            a.ring->scale = QVector3D(1, 1, 1) * float(window ? 1.12 + 0.07 * std::sin(18 * T) : 1.0);
            a.ring->visible = alive && ((p.team == 0 && p.id != selected) || window);
            a.ring->position.setY(float(0.035 - lift));
            if (p.team == 0)
                a.ring->material = character_builder.shapes.marker_material(
                    PlayerMarker::COLORS[std::size_t(PlayerMarker::slot_of(p.slot))]);
        }

        const double progress = 1.0 - p.reload / std::max(0.01, p.reload_total);
        // Fires on the frame in which progress crosses 0.82, such as 0.36 s left of 2 s. A
        // negative stored progress blocks the drop. It runs before the pose update below, so the
        // pod leaves from the hand as last posed.
        if (alive && a.reload_progress >= 0 && a.reload_progress < 0.82 && progress >= 0.82)
            drop_pod(p.pos, p.id);

        const bool airborne = p.jump_time > 0, sliding = p.slide > 0;
        // Reacts to changes, landing or the start of a slide, so the stored flags may be updated
        // only after this test. The dt check keeps it quiet once the point is over.
        if (dt > 0 && alive && ((a.was_airborne && !airborne) || (sliding && !a.was_sliding)))
            turf_contact(p.pos, p.face, a.was_airborne && !airborne ? 6 : 4);
        a.was_airborne = airborne;
        a.was_sliding = sliding;

        if (alive) {
            PoseSample sample = PoseSample::of(p);
            if (waiting) {
                // Crouched behind the base before the point, facing it.
                sample.height = 0.6 * p.standing;
                sample.speed = 0;
                sample.face = facing.normalized();
                sample.start_waiting = true;
            }
            // The order matters: the pose is written first, then the clearance fit and the start
            // pose adjust the result. The fit is skipped while waiting.
            character_builder.update(a, sample, sim.modules, dt);
            if (!waiting) StanceClearance::fit(a, p, sim.modules, dt);
            StartPose::apply(*this, a, p, sim, dt);
        }
    }

    // Waiting figures of a side kept from interpenetrating (from the next frame on).
    StartPose::separate(*this, sim);

    // A pod flies for 0.4 s and is then left alone. The sine adds a hop of 0.22 at mid-flight, and
    // the spin makes one full turn that ends in the lying position it started from.
    for (auto& g : ground_pods) {
        if (g.age >= 0.4) continue;
        g.age = std::min(0.4, g.age + dt);
        const double t = g.age / 0.4;
        g.node->position =
            g.start + (g.landing - g.start) * float(t) + QVector3D(0, float(0.22 * std::sin(M_PI * t)), 0);
        g.node->rotation = pod_turn(M_PI / 2 + 2 * M_PI * (1 - t), g.id);
    }

    if (rounds && rounds->multimesh) {
        auto& mm = *rounds->multimesh;
        // Balls beyond the prepared instances are not drawn; setting visible_count to n also hides
        // stale transforms from earlier frames.
        const std::size_t n = std::min(sim.bullets.size(), mm.transforms.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Ball& b = sim.bullets[i];
            QMatrix4x4 m;
            m.translate(world(b.pos.x, b.pos.y, b.h));
            mm.transforms[i] = m;
        }
        mm.visible_count = int(n);
    }
    effects.step_particles(dt);
}

} // namespace velkora
