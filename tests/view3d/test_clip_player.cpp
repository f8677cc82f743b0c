// Clips, libraries and players against hand-made keys: interpolation, loop modes, queues,
// cross-fade weights, rest pose for untracked bones, seeking and layering.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/clip_library.h"
#include "platform/render/clip_player.h"
#include "platform/render/skeleton.h"

using namespace velkora::render;

namespace {

constexpr float DEG = 180.0f / float(M_PI);

// Two turns about one axis blend along that axis, so expected rotations can be read as plain
// angles: halfway between 0° and 90° is 45°.
QQuaternion about_y(float degrees) {
    return QQuaternion::fromAxisAndAngle(0, 1, 0, degrees);
}

// Taking the scalar's absolute value makes q and −q equal, which the sign-flip case below relies
// on.
float angle_between(const QQuaternion& a, const QQuaternion& b) {
    // The relative turn's angle, in doubles and through atan2 (acos near 1 loses the small angles).
    const QQuaternion r = a.conjugated() * b;
    const double v = std::sqrt(double(r.x()) * r.x() + double(r.y()) * r.y() + double(r.z()) * r.z());
    return float(2.0 * std::atan2(v, std::abs(double(r.scalar()))) * DEG);
}

// Takes the full path with its node part, such as "Skeleton:arm", and pads each position with w =
// 0 for insert_key.
ClipTrack position_track(const std::string& path, std::vector<std::pair<float, QVector3D>> keys) {
    ClipTrack t;
    t.path = path;
    t.type = TrackType::Position;
    for (auto& [time, v] : keys)
        t.insert_key(time, QVector4D(v, 0));
    return t;
}

ClipTrack rotation_track(const std::string& path, std::vector<std::pair<float, QQuaternion>> keys) {
    ClipTrack t;
    t.path = path;
    t.type = TrackType::Rotation;
    for (auto& [time, q] : keys)
        t.insert_key(time, q);
    return t;
}

// Takes the tracks by value and moves them in, so each call needs its own tracks. The result is
// shared because several libraries may hold the same clip.
std::shared_ptr<Clip> clip(const std::string& name, float length, LoopMode loop,
                           std::vector<ClipTrack> tracks) {
    auto c = std::make_shared<Clip>(name, length, loop);
    for (auto& t : tracks)
        c->add_track(std::move(t));
    return c;
}

// root → Skeleton (arm → fore → finger) and a player beside it.
struct Rig {
    // The root comes first and the player and skeleton hang below it; the raw pointers are good
    // only while the Rig lives.
    Node root{"model"};
    Skeleton* skeleton;
    ClipPlayer* player;
    std::shared_ptr<ClipLibrary> library = std::make_shared<ClipLibrary>();
    int arm, fore, finger;
    Rig() {
        // The player is added before the skeleton exists, so a path such as "Skeleton:arm" has to
        // be resolved later, once the tree is complete.
        player = root.add_new<ClipPlayer>();
        skeleton = root.add_new<Skeleton>("Skeleton");
        // Arm and finger have rest rotations other than identity, so a bone put back to rest can
        // be told from one that was merely cleared.
        arm =
            skeleton->add_bone("arm", -1, {{0, 1, 0}, QQuaternion::fromAxisAndAngle(0, 0, 1, 90), {1, 1, 1}});
        fore = skeleton->add_bone("fore", arm, {{0, 1, 0}, {}, {1, 1, 1}});
        finger = skeleton->add_bone("finger", fore, {{0, 0.5f, 0}, about_y(10), {1, 1, 1}});
    }
    // The tests fill the library first and then hand it over.
    void use() { player->set_library(library); }
    // Many clips below let the arm's x follow the clip time or a fade's weight, so this one number
    // tells which pose was written.
    float arm_x() const { return skeleton->bone_pose(arm).position.x(); }
};

} // namespace

TEST(ClipTrack, SamplesKeysWithInterpolation) {
    ClipTrack lin = position_track("S:a", {{0.0f, {0, 0, 0}}, {1.0f, {2, 0, 0}}, {2.0f, {2, 4, 0}}});
    ClipTrack step = lin;
    step.interpolation = Interpolation::Step;
    struct Case {
        float t, lin_x, lin_y, step_x;
    };
    // Times outside the keys hold the nearest one: −1 shows the first, 5 the last. At 0.25 the
    // linear track is a quarter of the way from 0 to 2, so 0.5, while the stepped one still shows
    // 0. Exactly on a key, at 1, the stepped track already has the new value.
    for (const Case& c : {Case{-1, 0, 0, 0}, Case{0, 0, 0, 0}, Case{0.25f, 0.5f, 0, 0}, Case{1, 2, 0, 2},
                          Case{1.5f, 2, 2, 2}, Case{5, 2, 4, 2}}) {
        EXPECT_NEAR(lin.sample_vector(c.t).x(), c.lin_x, 1e-5) << c.t;
        EXPECT_NEAR(lin.sample_vector(c.t).y(), c.lin_y, 1e-5) << c.t;
        EXPECT_NEAR(step.sample_vector(c.t).x(), c.step_x, 1e-5) << c.t;
    }
    ClipTrack rot = rotation_track("S:a", {{0.0f, about_y(0)}, {1.0f, about_y(90)}});
    EXPECT_NEAR(angle_between(rot.sample_rotation(0.5f), about_y(45)), 0, 0.05);
    EXPECT_NEAR(angle_between(rot.sample_rotation(0.25f), about_y(22.5f)), 0, 0.05);
    // The shorter arc, whatever the sign of the stored quaternion.
    ClipTrack flip = rotation_track("S:a", {{0.0f, about_y(10)}, {1.0f, -about_y(30)}});
    // −q is the same pose as q but lies on the far side for a plain blend. The sampler has to flip
    // the sign first, or it would go the long way round instead of through 20°.
    EXPECT_NEAR(angle_between(flip.sample_rotation(0.5f), about_y(20)), 0, 0.05);
    // The colon splits the path: the node before it, the bone after it.
    EXPECT_EQ(rot.bone(), "a");
    EXPECT_EQ(rot.node_path(), "S");
    // Keys stay ordered; a key at an existing time replaces it.
    lin.insert_key(0.5f, QVector4D(9, 0, 0, 0));
    lin.insert_key(0.5f, QVector4D(7, 0, 0, 0));
    // Three keys and one new time make four. The second insert at 0.5 overwrites 9 with 7 instead
    // of adding a fifth.
    ASSERT_EQ(lin.key_count(), 4u);
    EXPECT_FLOAT_EQ(lin.times[1], 0.5f);
    EXPECT_FLOAT_EQ(lin.values[1].x(), 7);
}

TEST(ClipTrack, EulerYxzRoundTrips) {
    // The test compares angles, not rotations, so x must stay within ±π/2 and y and z within ±π;
    // beyond that, other angles describe the same turn.
    for (const QVector3D e :
         {QVector3D(0.3f, -1.1f, 0.7f), QVector3D(-0.2f, 2.5f, -0.4f), QVector3D(0, 0, 0)}) {
        const QVector3D back = euler_yxz(from_euler_yxz(e));
        EXPECT_NEAR(back.x(), e.x(), 1e-4);
        EXPECT_NEAR(back.y(), e.y(), 1e-4);
        EXPECT_NEAR(back.z(), e.z(), 1e-4);
    }
    // R_y · R_x · R_z: a pure turn about x reads as the x angle only.
    const QVector3D x = euler_yxz(QQuaternion::fromAxisAndAngle(1, 0, 0, 30));
    // The functions work in radians, so the 30° are divided by DEG, giving about 0.524.
    EXPECT_NEAR(x.x(), 30 / DEG, 1e-5);
    EXPECT_NEAR(x.y(), 0, 1e-5);
}

TEST(ClipPlayer, LoopModesAndQueue) {
    Rig r;
    // Between 0 and 1 s the arm's x equals the clip time, so position and pose can be checked
    // against the same number. Each clip gets fresh keys.
    auto keys = [&] { return position_track("Skeleton:arm", {{0.0f, {0, 0, 0}}, {1.0f, {1, 0, 0}}}); };
    r.library->add(clip("loop", 1, LoopMode::Linear, {keys()}));
    r.library->add(clip("pingpong", 1, LoopMode::PingPong, {keys()}));
    r.library->add(clip("once", 1, LoopMode::None, {keys()}));
    // A constant x of 5 lies outside the other clips' range and marks this clip at any of its
    // times.
    r.library->add(clip("next", 2, LoopMode::Linear, {position_track("Skeleton:arm", {{0.0f, {5, 0, 0}}})}));
    r.use();

    ASSERT_TRUE(r.player->play("loop"));
    r.player->advance(1.25);
    // 1.25 s in a clip of 1 s wraps to 0.25.
    EXPECT_NEAR(r.player->position(), 0.25, 1e-6);
    EXPECT_NEAR(r.arm_x(), 0.25, 1e-5);
    EXPECT_TRUE(r.player->is_playing());

    r.player->play("pingpong");
    r.player->advance(1.25);
    // The same 1.25 s goes to the end and 0.25 s back, so 0.75.
    EXPECT_NEAR(r.player->position(), 0.75, 1e-6);
    EXPECT_NEAR(r.arm_x(), 0.75, 1e-5);

    r.player->play("once");
    r.player->queue("next");
    ASSERT_EQ(r.player->queued().size(), 1u);
    // At 0.6 s the one-shot clip is still running and the queue waits. The next step reaches 1.2
    // s, past its end, and the queued clip takes over within that same call.
    r.player->advance(0.6);
    EXPECT_EQ(r.player->current_clip(), "once");
    r.player->advance(0.6);
    EXPECT_EQ(r.player->current_clip(), "next");
    EXPECT_NEAR(r.arm_x(), 5, 1e-5);

    // Without a queue a one-shot clip stops on its last pose.
    r.player->play("once");
    r.player->advance(3);
    // Three seconds overshoot a clip of 1 s, so the position is clamped to its end and the pose
    // stays there.
    EXPECT_FALSE(r.player->is_playing());
    EXPECT_NEAR(r.player->position(), 1, 1e-6);
    EXPECT_NEAR(r.arm_x(), 1, 1e-5);
    // Playing it again starts it over; an unknown clip changes nothing.
    EXPECT_FALSE(r.player->play("absent"));
    EXPECT_EQ(r.player->current_clip(), "once");
    // A finished clip starts over at 0, whereas playing a clip that is still running keeps its
    // position.
    r.player->play("once");
    EXPECT_TRUE(r.player->is_playing());
    EXPECT_NEAR(r.player->position(), 0, 1e-9);
}

TEST(ClipPlayer, CrossFadeWeightsAreLinear) {
    Rig r;
    // Each clip is one constant pose, so time cannot disturb the result: from a to b the arm's x
    // is the weight itself and the forearm's angle is 80° times it.
    r.library->add(clip("a", 1, LoopMode::Linear,
                        {position_track("Skeleton:arm", {{0.0f, {0, 0, 0}}}),
                         rotation_track("Skeleton:fore", {{0.0f, about_y(0)}})}));
    r.library->add(clip("b", 1, LoopMode::Linear,
                        {position_track("Skeleton:arm", {{0.0f, {1, 0, 0}}}),
                         rotation_track("Skeleton:fore", {{0.0f, about_y(80)}})}));
    r.library->add(clip("c", 1, LoopMode::Linear, {position_track("Skeleton:arm", {{0.0f, {3, 0, 0}}})}));
    r.use();
    r.player->play("a");
    r.player->advance(0);
    r.player->play("b", 0.2);
    struct Step {
        double dt, x, weight, degrees;
    };
    // The steps add up over a fade of 0.2 s: 0.05 gives weight 0.25, 0.15 gives 0.75, and 0.25 is
    // past the end and clamped to 1.
    for (const Step& s : {Step{0.05, 0.25, 0.25, 20}, Step{0.1, 0.75, 0.75, 60}, Step{0.1, 1.0, 1.0, 80}}) {
        r.player->advance(s.dt);
        EXPECT_NEAR(r.arm_x(), s.x, 1e-5);
        EXPECT_NEAR(r.player->current_weight(), s.weight, 1e-6);
        EXPECT_NEAR(angle_between(r.skeleton->bone_pose(r.fore).rotation, about_y(float(s.degrees))), 0,
                    0.05);
    }
    // A finished fade is dropped, so old clips do not pile up behind the current one.
    EXPECT_EQ(r.player->fade_count(), 0u);

    // Overlapping fades: a → b half done, then c over 0.4 s: x = mix(mix(0, 1, 0.5), 3, w_c).
    r.player->play("a");
    r.player->advance(0);
    r.player->play("b", 0.2);
    r.player->advance(0.1);
    // The new fade begins on top of one that is still running. The older one must keep advancing
    // underneath, or the arm would jump when c comes in.
    r.player->play("c", 0.4);
    r.player->advance(0.1); // a→b at 1.0 (that fade ends and drops a); c at 0.25
    // c has run 0.1 of 0.4 s, so x is 1 + 2 · 0.25 = 1.5.
    EXPECT_NEAR(r.arm_x(), 1 + (3 - 1) * 0.25, 1e-5);
    r.player->advance(0.3);
    EXPECT_NEAR(r.arm_x(), 3, 1e-5);
    // Blend 0 cuts at once.
    r.player->play("a");
    r.player->advance(0);
    EXPECT_NEAR(r.arm_x(), 0, 1e-6);
}

TEST(ClipPlayer, UntrackedBonesShowTheRestPose) {
    Rig r;
    // Only one of the two clips keys the finger, both key the arm's position, and neither keys the
    // forearm: one bone for each case checked below.
    r.library->add(clip("curl", 1, LoopMode::Linear,
                        {rotation_track("Skeleton:finger", {{0.0f, about_y(70)}}),
                         position_track("Skeleton:arm", {{0.0f, {0, 2, 0}}})}));
    r.library->add(clip("open", 1, LoopMode::Linear, {position_track("Skeleton:arm", {{0.0f, {0, 3, 0}}})}));
    r.use();
    // A bone no clip keys is the code's to pose: the player never writes it.
    r.skeleton->set_bone_pose_rotation(r.fore, about_y(33));
    r.player->play("curl");
    r.player->advance(0.1);
    EXPECT_NEAR(angle_between(r.skeleton->bone_pose(r.finger).rotation, about_y(70)), 0, 0.05);
    // This clip has no finger track, but the library has one, so the finger returns to its 10° of
    // rest. Otherwise it would stay curled at 70° from the clip before.
    r.player->play("open");
    r.player->advance(0.1);
    EXPECT_NEAR(
        angle_between(r.skeleton->bone_pose(r.finger).rotation, r.skeleton->bone_rest(r.finger).rotation), 0,
        0.05);
    EXPECT_NEAR(r.skeleton->bone_pose(r.arm).position.y(), 3, 1e-6);
    // Untracked components of a tracked bone are left alone too: arm rotation stays what code set.
    r.skeleton->set_bone_pose_rotation(r.arm, about_y(5));
    r.player->advance(0.1);
    EXPECT_NEAR(angle_between(r.skeleton->bone_pose(r.arm).rotation, about_y(5)), 0, 0.05);
    // The forearm kept its 33° through both clips and the change between them.
    EXPECT_NEAR(angle_between(r.skeleton->bone_pose(r.fore).rotation, about_y(33)), 0, 0.05);
}

TEST(ClipPlayer, AdvancesOnlyWhenToldSeeksAndStops) {
    Rig r;
    r.library->add(clip("walk", 2, LoopMode::Linear,
                        {position_track("Skeleton:arm", {{0.0f, {0, 0, 0}}, {2.0f, {2, 0, 0}}})}));
    r.library->add(clip("jump", 1, LoopMode::None,
                        {position_track("Skeleton:arm", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 1}}})}));
    r.use();
    r.player->play("walk");
    EXPECT_NEAR(r.arm_x(), 0, 1e-9); // playing writes nothing yet
    r.player->advance(0.5);
    r.player->play("walk", 0.0, 2.0); // already playing: only the speed changes
    EXPECT_NEAR(r.player->position(), 0.5, 1e-9);
    r.player->advance(0.25);
    // 0.5 + 0.25 · 2 = 1.0: the new speed applies from the next step on.
    EXPECT_NEAR(r.player->position(), 1.0, 1e-6);
    r.player->speed_scale = 0.5;
    r.player->advance(0.5);
    // The speed given to play and speed_scale multiply: 1.0 + 0.5 · 2 · 0.5 = 1.5.
    EXPECT_NEAR(r.player->position(), 1.5, 1e-6);
    r.player->advance(0); // dt 0 writes the pose without moving time
    EXPECT_NEAR(r.arm_x(), 1.5, 1e-5);
    // With false the seek moves the time but leaves the pose, so the arm still shows 1.5. The
    // default writes the pose at once, without an advance.
    r.player->seek(0.5, false);
    EXPECT_NEAR(r.arm_x(), 1.5, 1e-5);
    r.player->seek(0.25);
    EXPECT_NEAR(r.arm_x(), 0.25, 1e-5);
    r.player->seek(4.5); // wrapped by the loop
    // 4.5 s in a loop of 2 s leaves 0.5.
    EXPECT_NEAR(r.player->position(), 0.5, 1e-6);
    // A one-shot clip is clamped by seeks.
    r.player->play("jump");
    r.player->seek(3.0);
    EXPECT_NEAR(r.skeleton->bone_pose(r.arm).position.z(), 1, 1e-6);
    // Stopping writes nothing and forgets the clip.
    r.skeleton->set_bone_pose_position(r.arm, {7, 7, 7});
    r.player->stop();
    r.player->advance(1);
    EXPECT_EQ(r.player->current_clip(), "");
    EXPECT_NEAR(r.arm_x(), 7, 1e-9);
}

TEST(ClipPlayer, ALayerOverridesOnlyItsOwnTracks) {
    Rig r;
    r.library->add(clip("base", 1, LoopMode::Linear,
                        {position_track("Skeleton:arm", {{0.0f, {1, 0, 0}}}),
                         rotation_track("Skeleton:finger", {{0.0f, about_y(40)}})}));
    r.use();
    // The second player sits under the same root and writes to the same skeleton, but has a
    // library of its own.
    auto* layer = r.root.add_new<ClipPlayer>("layer");
    auto layer_library = std::make_shared<ClipLibrary>();
    layer_library->add(
        clip("reach", 1, LoopMode::None, {rotation_track("Skeleton:finger", {{0.0f, about_y(-20)}})}));
    layer->set_library(layer_library);
    r.player->play("base");
    r.player->advance(0.1);
    layer->play("reach");
    // Order matters: the main player has already written this frame and the layer writes over it,
    // so the last one to write a bone wins. Seeking is enough to apply the pose.
    layer->seek(0.5);
    EXPECT_NEAR(angle_between(r.skeleton->bone_pose(r.finger).rotation, about_y(-20)), 0, 0.05);
    // The layer's library has no arm track, so the layer neither moves the arm nor puts it back to
    // rest.
    EXPECT_NEAR(r.arm_x(), 1, 1e-6);
    // Once the layer stops, the next main frame shows the base clip's finger again.
    layer->stop();
    // Stopping the layer restores nothing by itself; the finger changes when the main player
    // writes it again.
    r.player->advance(0.1);
    EXPECT_NEAR(angle_between(r.skeleton->bone_pose(r.finger).rotation, about_y(40)), 0, 0.05);
}

TEST(ClipPlayer, LibraryEditsAndCopiesShareClips) {
    auto lib = std::make_shared<ClipLibrary>();
    lib->add(clip("a", 1, LoopMode::None, {}));
    lib->add(clip("b", 1, LoopMode::None, {}));
    auto copy = lib->copy();
    // Copying a library copies the list, not the clips: both hold the same clip object. Whoever
    // wants to edit one must copy the clip first and add the copy back.
    EXPECT_EQ(copy->get("a"), lib->get("a"));
    auto changed = copy->get("a")->copy();
    changed->add_track(position_track("S:x", {{0.0f, {1, 0, 0}}}));
    copy->add(changed); // replaces in place, keeps the order
    EXPECT_EQ(copy->names(), (std::vector<std::string>{"a", "b"}));
    // The new track went into the copied clip, so the first library still shows none.
    EXPECT_EQ(lib->get("a")->track_count(), 0u);
    EXPECT_EQ(copy->get("a")->track_count(), 1u);
    // A copied clip gets an identity of its own, even though its name is the same.
    EXPECT_NE(changed->uid(), lib->get("a")->uid());
    // The result tells whether there was anything to remove, and removing from the copy leaves the
    // first library complete.
    EXPECT_TRUE(copy->remove("b"));
    EXPECT_FALSE(copy->remove("b"));
    EXPECT_TRUE(lib->has("b"));
}

TEST(ClipLibrary, ReadsOurFileFormatAndRefusesBadOnes) {
    using nlohmann::json;
    // In a braced list, pairs that all begin with a string become an object and anything else an
    // array. Hence the extra braces around the single clip and the single track.
    const json good = {{"format", "velkora-clip-library"},
                       {"version", 1},
                       {"clips",
                        {{{"name", "Course"},
                          {"length", 0.5},
                          {"loop", true},
                          {"tracks",
                           {{{"path", "Skeleton:upperarm_l"},
                             {"type", "rotation"},
                             {"interpolation", "linear"},
                             {"times", {0.0, 0.5}},
                             {"values", {{0, 0, 0, 1}, {0, 0.7071, 0, 0.7071}}}}}}}}}};
    std::string error;
    auto lib = ClipLibrary::from_json(good, &error);
    ASSERT_TRUE(lib) << error;
    auto c = lib->get("Course");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->loop, LoopMode::Linear);
    ASSERT_EQ(c->track_count(), 1u);
    // The values are x, y, z, w. 0.7071 in y and w is a turn of 90° about y, so half of the 0.5 s
    // shows 45°. The tolerance is wider because the numbers are rounded.
    EXPECT_NEAR(angle_between(c->track(0).sample_rotation(0.25f), about_y(45)), 0, 0.1);

    // Each call edits a fresh copy of the good file, so exactly one thing is wrong at a time. A
    // refusal must return null and also fill in the message.
    auto broken = [&](auto edit) {
        json j = good;
        edit(j);
        std::string e;
        EXPECT_EQ(ClipLibrary::from_json(j, &e), nullptr) << j.dump();
        EXPECT_NE(e.find("Bibliothèque de clips"), std::string::npos);
    };
    broken([](json& j) { j["format"] = "other"; });
    broken([](json& j) { j["clips"] = 3; });
    broken([](json& j) { j["clips"][0]["length"] = "long"; });
    broken([](json& j) { j["clips"][0]["tracks"][0]["type"] = "colour"; });
    // Times must rise from key to key.
    broken([](json& j) { j["clips"][0]["tracks"][0]["times"] = {0.5, 0.0}; });
    // A rotation needs four numbers, not two.
    broken([](json& j) { j["clips"][0]["tracks"][0]["values"][1] = {0, 1}; });
    // Three times against two values: every key needs both.
    broken([](json& j) { j["clips"][0]["tracks"][0]["times"].push_back(1.0); });
    std::string e;
    // A missing file is reported like a bad one, by null and a message, not by an exception.
    EXPECT_EQ(ClipLibrary::load("/nonexistent/clips.res", &e), nullptr);
    EXPECT_NE(e.find("introuvable"), std::string::npos);
}
