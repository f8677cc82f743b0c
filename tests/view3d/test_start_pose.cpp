// Start pose: the base each side leans on, the muzzle on the skin, the reach limit, the release
// after the start, and poses given back intact by `clear`.
#include <gtest/gtest.h>

#include <fstream>

#include "../online/alloc_counter.h"
#include "arena_fixture.h"
#include "engine/layout_store.h"
#include "engine/simulation.h"
#include "view3d/arena.h"
#include "view3d/stance_clearance.h"
#include "view3d/start_pose.h"

using namespace velkora;

namespace {

// One frame at 60 Hz; the release test counts its glide in steps of this length.
constexpr double DT = 1.0 / 60.0;

// The order changes between signature and call: h comes before d here, while d goes first to
// test::obstacle. So base(id, 43.7, 0.9, 0.3) is 0.9 high and 0.3 deep. The id matters, since
// module() finds the base by it.
json base(const std::string& id, double y, double h = 0.9, double d = 0.8) {
    json b = test::obstacle("box", 18, y, 3.1, d, h);
    b["id"] = id;
    return b;
}

// Drives one figure of a real arena by hand, without a Simulation. Call player() before frame() or
// any of the readers: they reach the figure through p.id.
struct Start {
    Arena arena;
    std::vector<Obstacle> modules;
    SimPlayer p;
    explicit Start(const json& layout) {
        // ASSERT_ macros return from the function and cannot stand in a constructor, so a failed
        // setup is reported here and the test body still runs.
        EXPECT_TRUE(arena.setup(test::match_data(layout), 0));
        modules = obstacles_from_json(layout);
        p.standing = 1.8;
    }
    // Indexed by the current p.id, so a later player() call makes this return another figure.
    AthleteActor& actor() { return arena.actors[std::size_t(p.id)]; }
    // The arena's frame for one player: placed, posed crouched facing its base, then the start pose.
    void frame(const std::string& phase, double dt = DT, double raise = 0) {
        AthleteActor& a = actor();
        // The root is put back on the simulated place each frame, so a shift added by the start
        // pose never piles up on the one before.
        a.root->position = arena.world(p.pos.x, p.pos.y) + QVector3D(0, float(raise), 0);
        const QVector3D squeeze = arena.stage->scale;
        // The reciprocal of the stage's scale on each axis, so that the two multiply to 1 and the
        // figure keeps its own proportions on a squeezed stage.
        a.root->counter_scale = QVector3D(1 / squeeze.x(), 1 / squeeze.y(), 1 / squeeze.z());
        PoseSample s = PoseSample::of(p);
        const bool waiting = phase == "prep" || phase == "countdown";
        // Only these two phases crouch the figure and turn it to its base; in other phases the
        // sample stays as taken from p.
        if (waiting) {
            s.height = 0.6 * p.standing;
            s.speed = 0;
            // Towards the middle of the player's own end. From (17.2, 42.4), team 0 looks along
            // (0.8, 1.3), which is about (0.52, 0.85) once normalized.
            s.face = ((p.team == 0 ? Vec2{18, 43.7} : Vec2{18, 1.3}) - p.pos).normalized();
            s.start_waiting = true;
        }
        // Yaw 0 looks towards falling y: a face of (0, -1) gives atan2(0, 1) = 0, and (0, 1) gives
        // a half turn.
        a.root->set_yaw(float(std::atan2(-s.face.x, -s.face.y)));
        // The builder writes the whole body pose and the start pose then bends it, so this order
        // must hold.
        arena.character_builder.update(a, s, modules, dt);
        StartPose::apply(arena, a, p, phase, modules, dt);
    }
    void player(int id, Vec2 pos) {
        p.id = id;
        // Integer division: ids 0 to 4 are team 0, ids 5 to 9 team 1.
        p.team = id / 5;
        p.pos = pos;
    }
    // MUZZLE is a point of the body at rest. The inverse rest matrix takes it into the frame of
    // the marker bone, the bone's present pose carries it along, and the skeleton's transform
    // makes it global.
    QVector3D muzzle() {
        render::Skeleton* sk = actor().skeleton;
        const int m = sk->find_bone("marker");
        return (sk->global_transform() * sk->bone_global_pose(m) * sk->bone_global_rest_inverse(m))
            .map(QVector3D(StartPose::MUZZLE[0], StartPose::MUZZLE[1], StartPose::MUZZLE[2]));
    }
    // The origin of the marker's parent bone, in the global frame: the joint that the marker
    // swings about.
    QVector3D pivot() {
        render::Skeleton* sk = actor().skeleton;
        return (sk->global_transform() * sk->bone_global_pose(sk->bone_parent(sk->find_bone("marker"))))
            .map(QVector3D());
    }
    // The stored contact, global.
    QVector3D contact(const Obstacle& b) {
        // The contact is stored relative to the base's centre and in its own turned frame, so it
        // is rotated by the base's angle and added to the centre before the stage transform.
        const QQuaternion B = QQuaternion::fromAxisAndAngle(0, 1, 0, float(-b.angle));
        return arena.stage->global_transform().map(arena.world(b.x, b.y) +
                                                   B.rotatedVector(actor().start_surface_contact));
    }
    // An id that is not found gives the first module, so the layout must hold at least one.
    const Obstacle& module(const std::string& id) {
        for (const auto& o : modules)
            if (o.id == id) return o;
        return modules.front();
    }
    // Local poses by bone index, copied, so that the list keeps its values while the skeleton goes
    // on changing.
    std::vector<render::BonePose> poses() {
        std::vector<render::BonePose> out;
        render::Skeleton* sk = actor().skeleton;
        for (int b = 0; b < sk->bone_count(); ++b)
            out.push_back(sk->bone_pose(b));
        return out;
    }
};

// Compares without any tolerance: a pose that comes back with a rounding error counts as
// different.
bool same(const std::vector<render::BonePose>& a, const std::vector<render::BonePose>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].rotation != b[i].rotation || a[i].scale != b[i].scale)
            return false;
    return true;
}

} // namespace

TEST(StartPose, MuzzleMatchesTheBodyContract) {
    std::ifstream in((packed_dir() / "tools/athlete_contract.json").string());
    // With exceptions off, a missing or broken contract gives a discarded value, which the next
    // line turns into a plain test failure.
    const json contract = json::parse(in, nullptr, false);
    ASSERT_FALSE(contract.is_discarded());
    const json& m = contract["proportions"]["muzzle"];
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(StartPose::MUZZLE[i], m[std::size_t(i)].get<float>());
}

// A box stands close to the player but carries no base id. The place must be exactly the simulated
// one and the release must stay at 0, so that nothing glides once the point starts.
TEST(StartPose, NoBaseLeavesTheCrouchAlone) {
    Start s(json::array({test::obstacle("box", 18, 40, 2, 1, 1.2)}));
    s.player(2, {17, 41.5});
    s.frame("prep", 0);
    EXPECT_EQ(s.actor().root->position, s.arena.world(17, 41.5));
    EXPECT_TRUE(s.actor().start_bones.bones.empty());
    EXPECT_EQ(s.actor().start_release, 0.0);
}

TEST(StartPose, EachSideLeansOnItsBaseWithTheMuzzleOnTheSkin) {
    // The third base stands in the middle and belongs to neither side; each player must lean on
    // the one at its own end.
    Start s(json::array({base("base-proche", 43.7), base("base-loin", 1.3), base("base-milieu", 22.5)}));
    struct Case {
        int id;
        Vec2 pos;
        const char* base;
    };
    // Near the base, and some metres away: the figure is still drawn leaning on it.
    for (const Case& c : {Case{1, {17.2, 42.4}, "base-proche"}, Case{3, {14, 38}, "base-proche"},
                          Case{6, {18.6, 2.6}, "base-loin"}, Case{8, {21, 7}, "base-loin"}}) {
        SCOPED_TRACE(c.id);
        s.player(c.id, c.pos);
        s.frame("prep", 0);
        AthleteActor& a = s.actor();
        // One frame with dt 0 must already give the whole pose: there is no easing in before the
        // start.
        ASSERT_EQ(a.start_release, 1.0);
        ASSERT_EQ(a.start_bones.bones.size(), 3u); // both clavicles and the marker
        const Obstacle& b = s.module(c.base);
        const QVector3D contact = s.contact(b);
        EXPECT_LT((s.muzzle() - contact).length(), 0.001f);
        // The contact is on that base: its place lies on the base's footprint.
        const QVector3D on = s.arena.layout_point(s.arena.stage->global_transform().inverted().map(contact));
        // Undoing the stage transform and then the world mapping brings the contact back to layout
        // metres, where the ground lies in x and z of the result. The margin of 0.05 allows for a
        // contact right on the edge.
        EXPECT_TRUE(Geo::ground_inside({on.x(), on.z()}, b, 0.05)) << on.x() << " " << on.z();
        // The pivot stands at the muzzle's reach from the contact.
        const QVector3D pivot = s.pivot();
        const QVector3D gap = pivot - contact;
        const double radius = (s.muzzle() - pivot).length();
        // Pythagoras with the height taken out: a reach of 0.5 and a height difference of 0.3
        // would leave 0.4 on the ground.
        EXPECT_NEAR(std::hypot(gap.x(), gap.z()), std::sqrt(radius * radius - gap.y() * gap.y()), 0.002);
        // The root moved by the shift, from the simulated place.
        EXPECT_LT((a.root->global_transform().map(QVector3D()) -
                   s.arena.stage->global_transform().map(s.arena.world(c.pos.x, c.pos.y)) - a.start_offset)
                      .length(),
                  1e-4f);
    }
}

// With the player on the centre of the base, contact and pivot have almost no ground distance
// between them, hence no usable direction. The push must then follow the side's own axis.
TEST(StartPose, ContactUnderThePivotPushesAlongTheSide) {
    // A thin base the player stands inside: the contact is almost under the pivot.
    Start s(json::array({base("base-proche", 43.7, 0.9, 0.3), base("base-loin", 1.3, 0.9, 0.3)}));
    for (int id : {0, 5}) {
        SCOPED_TRACE(id);
        s.player(id, {18, id == 0 ? 43.7 : 1.3});
        s.frame("prep", 0);
        const QVector3D gap = s.pivot() - s.contact(s.module(id == 0 ? "base-proche" : "base-loin"));
        // Nothing sideways in the push; only z separates the two, positive for team 0 and negative
        // for team 1.
        EXPECT_NEAR(gap.x(), 0, 1e-3);
        EXPECT_GT(gap.z() * (id == 0 ? 1 : -1), 0.1f);
    }
}

TEST(StartPose, OutOfReachAndTheReleaseAfterTheStart) {
    Start s(json::array({base("base-proche", 43.7), base("base-loin", 1.3)}));
    s.player(2, {16.5, 41});
    s.frame("prep");
    const QVector3D reached = s.actor().start_offset;
    // The shift must be long enough to measure, or the glide checks below would pass without any
    // movement.
    ASSERT_GT(reached.length(), 0.05f);
    // Lifted far above the base: no placement, no arm turn, the last shift kept.
    s.frame("prep", DT, 10);
    // Compared exactly: out of reach, the root stays where frame() put it.
    EXPECT_EQ(s.actor().root->position, s.arena.world(16.5, 41) + QVector3D(0, 10, 0));
    EXPECT_TRUE(s.actor().start_bones.bones.empty());
    // The kept shift is where the glide starts from, so a frame out of reach must not reset it.
    EXPECT_EQ(s.actor().start_offset, reached);

    // The point starts: a glide back over 8 frames of 1/60 s, the 8th on the simulated place.
    const QVector3D sim_place = s.arena.stage->global_transform().map(s.arena.world(16.5, 41));
    for (int i = 1; i <= 8; ++i) {
        s.frame("live");
        const QVector3D at = s.actor().root->global_transform().map(QVector3D());
        // The release falls by 8 per second. After frame 1 about 0.87 of the shift is left, after
        // frame 4 about 0.47, after frame 7 about 0.07; frame 8 would give -0.07 and is held at 0.
        const float left = float(std::max(0.0, 1 - 8.0 * i / 60));
        EXPECT_LT((at - sim_place - reached * left).length(), 1e-4f) << i;
        // Before the 8th frame the figure must not have jumped to its place. Even at frame 7, a
        // shift of 0.05 leaves 0.0033, still above the limit.
        if (i < 8) {
            EXPECT_GT((at - sim_place).length(), 1e-3f) << i;
        }
    }
    EXPECT_EQ(s.actor().start_release, 0.0);
}

TEST(StartPose, ClearGivesBackThePoseAndTheSearchRunsOncePerKey) {
    Start s(json::array({base("base-proche", 43.7), base("base-loin", 1.3)}));
    s.player(4, {19, 42});
    // Poses the figure once outside the waiting phases, so that the snapshot below holds no trace
    // of a start pose.
    s.frame("live", 0);
    // The clip pose with its clock stopped, before any start pose.
    s.arena.character_builder.update(s.actor(), PoseSample::of(s.p), s.modules, 0);
    const auto before = s.poses();
    // The counter is shared by all figures and tests, so only its growth from here on is compared.
    const long searches = StartPose::searches;
    for (int i = 0; i < 600; ++i) {
        s.arena.character_builder.update(s.actor(), PoseSample::of(s.p), s.modules, 0);
        StartPose::apply(s.arena, s.actor(), s.p, "prep", s.modules, 0);
        // Makes sure that a start pose was really applied, so that clear has something to undo.
        ASSERT_EQ(s.actor().start_bones.bones.size(), 3u);
        StartPose::clear(s.actor());
        ASSERT_TRUE(same(s.poses(), before)) << i;
    }
    // 600 rounds at one place cost a single search; the others reuse its result.
    EXPECT_EQ(StartPose::searches, searches + 1);
    // A new place makes a new key: the first of the two frames searches again, the second does
    // not.
    s.p.pos.x += 0.5;
    s.frame("prep", 0);
    s.frame("prep", 0);
    EXPECT_EQ(StartPose::searches, searches + 2);
}

// A skeleton with a lone pelvis has no marker bone to aim, so apply must return without moving the
// root or storing any bone.
TEST(StartPose, FiguresWithoutTheBonesAreLeftAlone) {
    Start s(json::array({base("base-proche", 43.7), base("base-loin", 1.3)}));
    AthleteActor bare;
    bare.root = s.arena.stage->add_new<FigureRoot>("bare");
    auto* sk = bare.root->add_new<render::Skeleton>();
    sk->add_bone("pelvis", -1, {});
    bare.skeleton = sk;
    bare.root->position = s.arena.world(18, 42);
    SimPlayer p;
    p.pos = {18, 42};
    StartPose::apply(s.arena, bare, p, "prep", s.modules, DT);
    EXPECT_EQ(bare.root->position, s.arena.world(18, 42));
    EXPECT_TRUE(bare.start_bones.bones.empty());
}

TEST(StartPose, SteadyFramesOfBothLayersAllocateNothing) {
    Start s(json::array(
        {base("base-proche", 43.7), base("base-loin", 1.3), test::obstacle("box", 18, 30, 2, 1, 1.2),
         test::obstacle("dorito", 19.6, 30, 1.4, 1.2, 1.1), test::obstacle("snake", 16, 30, 0.6, 3, 0.7)}));
    s.player(1, {17.2, 29.2});
    // Crouched and among the obstacles, so that the live frames have real clearance work to do.
    s.p.height = 0.6 * s.p.standing;
    AthleteActor& a = s.actor();
    // Built once outside the frame, since a vector made inside it would be counted as an
    // allocation.
    const std::vector<SimPlayer> players{s.p};
    auto frame = [&](const std::string& phase) {
        // Each round first takes off the last start pose, then places, fits, poses and separates.
        // The clearance fit runs only in live play, before the start pose that builds on it.
        StartPose::clear(a);
        a.root->position = s.arena.world(s.p.pos.x, s.p.pos.y);
        if (phase == "live") StanceClearance::fit(a, s.p, s.modules, DT);
        StartPose::apply(s.arena, a, s.p, phase, s.modules, DT);
        StartPose::separate(s.arena, players, phase, s.modules);
    };
    // The names turn into a std::string at each call, but four letters fit the inner buffer of the
    // usual standard libraries and need no heap.
    for (const char* phase : {"prep", "live"}) {
        SCOPED_TRACE(phase);
        // Warm-up: buffers and caches may grow during these frames, before the count begins.
        for (int i = 0; i < 20; ++i)
            frame(phase);
        const test::AllocationCount count;
        for (int i = 0; i < 120; ++i)
            frame(phase);
#if VELKORA_COUNTS_ALLOCATIONS
        EXPECT_EQ(count.news(), 0u);
#endif
    }
    // Shows that the clearance layer had obstacles at hand, so the zero above does not come from
    // idle frames.
    EXPECT_GT(a.clearance_nearby_count, 0);
}

namespace {

// The smallest gap between the contact spheres of two figures as drawn (global frame), and the
// bones it lies between.
struct Gap {
    // Stays this large when no pair of bones can be measured, which then reads as far apart.
    float gap = 1e9f;
    const char *a = "", *b = "";
};
// Tries each contact sphere of one figure against each of the other. A negative gap is an overlap:
// centres 0.20 apart with radii 0.12 and 0.10 give -0.02.
Gap closest(const AthleteActor& u, const AthleteActor& v) {
    Gap out;
    auto ball = [](const AthleteActor& f, std::size_t i, QVector3D& c, float& r) {
        const render::Skeleton* sk = f.clearance_skeleton;
        const int b = f.clearance_bones[i];
        // A figure without this bone has no such sphere, and the pair is skipped.
        if (!sk || !sk->valid(b)) return false;
        const QMatrix4x4 g = sk->global_transform();
        c = g.map(sk->bone_global_origin(b));
        // The radius follows the scale of the drawn figure, read from the length of the matrix's
        // first column; this takes the scale as equal on all axes.
        r = float(StanceClearance::CONTACTS[i].radius) * g.column(0).toVector3D().length();
        return true;
    };
    for (std::size_t i = 0; i < StanceClearance::CONTACTS.size(); ++i)
        for (std::size_t j = 0; j < StanceClearance::CONTACTS.size(); ++j) {
            QVector3D c, d;
            float r = 0, q = 0;
            if (!ball(u, i, c, r) || !ball(v, j, d, q)) continue;
            const float gap = (c - d).length() - r - q;
            if (gap < out.gap)
                out = {gap, StanceClearance::CONTACTS[i].bone, StanceClearance::CONTACTS[j].bone};
        }
    return out;
}

} // namespace

// On every official field the seats put three kneeling figures of a side so close that their arms
// and legs went through each other; the places are spread until they keep apart, each muzzle
// still resting on its contact, and the start glides from where the figures were drawn.
TEST(StartPose, TheFiguresOfEachSideKeepApartAtTheBase) {
    MatchData data;
    data.load_all();
    data.layouts = LayoutStore::prepare_all(data.layouts);
    // The loop below reads layouts 0 to 3, so it must not start with fewer.
    ASSERT_GE(data.layouts.size(), 4u);
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(data.layouts[std::size_t(layout)].value("id", ""));
        Simulation sim;
        ASSERT_TRUE(sim.setup(data, layout, 1, 11));
        Arena arena;
        ASSERT_TRUE(arena.setup(data, layout));
        ASSERT_EQ(sim.phase, "prep");
        // Half a second of frames in the waiting phase, for the places to settle before they are
        // measured.
        for (int i = 0; i < 30; ++i)
            arena.sync(sim, -1, DT);
        int spread = 0;
        for (int team = 0; team < 2; ++team)
            for (int i = 0; i < 5; ++i) {
                const AthleteActor& u = arena.actors[std::size_t(team * 5 + i)];
                // Adds 1 for each figure that was moved off its seat on either axis.
                spread += u.start_spread.x != 0 || u.start_spread.y != 0;
                // Starting at i + 1 takes each of a side's 10 pairs once; the two sides are not
                // compared with each other.
                for (int j = i + 1; j < 5; ++j) {
                    const Gap g = closest(u, arena.actors[std::size_t(team * 5 + j)]);
                    EXPECT_GE(g.gap, 0.0f) << team * 5 + i << "-" << team * 5 + j << " " << g.a << "/" << g.b;
                }
                // The muzzle on the contact, as for a figure alone.
                render::Skeleton* sk = u.skeleton;
                const int m = sk->find_bone("marker");
                const QVector3D muzzle =
                    (sk->global_transform() * sk->bone_global_pose(m) * sk->bone_global_rest_inverse(m))
                        .map(QVector3D(StartPose::MUZZLE[0], StartPose::MUZZLE[1], StartPose::MUZZLE[2]));
                const Obstacle* base = nullptr;
                // The side's own base is the one furthest towards its end: the largest y for team
                // 0, the smallest for team 1.
                for (const Obstacle& o : sim.modules)
                    if (o.is_base() && (!base || (team == 0 ? o.y > base->y : o.y < base->y))) base = &o;
                ASSERT_NE(base, nullptr);
                const QQuaternion B = QQuaternion::fromAxisAndAngle(0, 1, 0, float(-base->angle));
                const QVector3D contact = arena.stage->global_transform().map(
                    arena.world(base->x, base->y) + B.rotatedVector(u.start_surface_contact));
                EXPECT_LT((muzzle - contact).length(), 1e-3f) << team * 5 + i;
            }
        // Without a single spread figure, the gaps above would say nothing about the spreading.
        EXPECT_GT(spread, 0); // the seats alone overlap

        // Live: each figure glides to its simulated place by the 8th frame.
        sim.phase = "live";
        for (int i = 0; i < 8; ++i)
            arena.sync(sim, -1, DT);
        for (const SimPlayer& p : sim.players) {
            const QVector3D at = arena.actors[std::size_t(p.id)].root->global_transform().map(QVector3D());
            const QVector3D place = arena.stage->global_transform().map(arena.world(p.pos.x, p.pos.y));
            EXPECT_LT((at - place).length(), 1e-4f) << p.id;
        }
    }
}
