// The once-per-process clip rework of the figures, on hand-made clips and on the body model.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/data.h"
#include "platform/render/gltf_loader.h"
#include "view3d/athlete.h"
#include "view3d/locomotion_clips.h"

using namespace velkora;
using namespace velkora::render;

namespace {

// Turns radians into degrees, so angles and their tolerances below read in degrees.
constexpr float DEG = 180.0f / float(M_PI);

QQuaternion about(float x, float y, float z, float degrees) {
    return QQuaternion::fromAxisAndAngle(x, y, z, degrees);
}

// The relative turn's angle, from 0 to 180 degrees. The length of its vector part and the size of
// its scalar part are the sine and cosine of half the angle, so turns of 10° and 30° about one
// axis give 2 · 10° = 20°. The absolute value makes q and −q count as the same pose.
float angle_between(const QQuaternion& a, const QQuaternion& b) {
    const QQuaternion r = a.conjugated() * b;
    const double v = std::sqrt(double(r.x()) * r.x() + double(r.y()) * r.y() + double(r.z()) * r.z());
    return float(2.0 * std::atan2(v, std::abs(double(r.scalar()))) * DEG);
}

// The path must carry the same "Skeleton:" prefix that track() searches for. Keys go through
// insert_key, which also keeps them in time order.
ClipTrack rotation(const std::string& bone, std::vector<std::pair<float, QQuaternion>> keys) {
    ClipTrack t;
    t.path = "Skeleton:" + bone;
    t.type = TrackType::Rotation;
    for (auto& [time, q] : keys)
        t.insert_key(time, q);
    return t;
}

// A position has three numbers but insert_key takes four here, so w is padded with 0.
ClipTrack position(const std::string& bone, std::vector<std::pair<float, QVector3D>> keys) {
    ClipTrack t;
    t.path = "Skeleton:" + bone;
    t.type = TrackType::Position;
    for (auto& [time, v] : keys)
        t.insert_key(time, QVector4D(v, 0));
    return t;
}

// An absent track is reported but does not end the test, so the index falls back to 0; casting −1
// to size_t would give a huge index. The clip therefore needs at least one track, and the
// reference must not outlive it.
const ClipTrack& track(const Clip& c, const std::string& bone, TrackType type = TrackType::Rotation) {
    const int i = c.find_track("Skeleton:" + bone, type);
    EXPECT_GE(i, 0) << bone;
    return c.track(std::size_t(std::max(0, i)));
}

} // namespace

TEST(LocomotionClips, PlayRulesAndReloadPhases) {
    for (const char* once : {"Vers_droite", "Recharge_sol_gauche", "Saut_MG", "Glissade"})
        EXPECT_EQ(LocomotionClips::play_rule(once), LoopMode::None) << once;
    for (const char* loop : {"Tir_droite", "Course_basse_MG", "Au_sol", "Ramper_gauche", "Pas_bas_gauche"})
        EXPECT_EQ(LocomotionClips::play_rule(loop), LoopMode::Linear) << loop;
    // Phases are fractions of the clip's length: `phase` is where the retimed clip is, `source`
    // the moment of the original clip shown there.
    struct Case {
        double phase, source;
    };
    // The source runs ahead, waits at 0.6 from 0.43 to 0.73, then catches up: 0.78 is halfway from
    // 0.73 to 0.83, so it shows 0.6 + 0.5 · 0.23 = 0.715. From 0.83 on, both phases agree.
    for (const Case& c : {Case{0, 0}, Case{0.09, 0.1}, Case{0.18, 0.2}, Case{0.43, 0.6}, Case{0.5, 0.6},
                          Case{0.73, 0.6}, Case{0.78, 0.715}, Case{0.83, 0.83}, Case{1, 1}})
        EXPECT_NEAR(LocomotionClips::reload_source_phase(c.phase), c.source, 1e-9) << c.phase;
}

TEST(LocomotionClips, ReloadRetimeHoldsTheMiddlePose) {
    Clip c("Recharge", 2.0f, LoopMode::None);
    // The hand's x climbs evenly from 0 to 1 over the clip, so after retiming each x value is
    // itself the source phase being shown.
    c.add_track(position("hand_l", {{0.0f, {0, 0, 0}}, {2.0f, {1, 0, 0}}}));
    c.add_track(rotation("marker", {{0.0f, about(1, 0, 0, 0)}, {2.0f, about(1, 0, 0, 80)}}));
    LocomotionClips::retime_reload(c);
    const ClipTrack& hand = track(c, "hand_l", TrackType::Position);
    // 81 keys make 80 equal steps, so key k lies at phase k/80. The last key stays at 2 s:
    // retiming moves poses within the clip without changing its length.
    ASSERT_EQ(hand.key_count(), 81u);
    EXPECT_FLOAT_EQ(hand.times[80], 2.0f);
    // Phase 0.5 (key 40) shows source phase 0.6; the pose of 0.6 holds from 43 % to 73 %.
    EXPECT_NEAR(hand.values[40].x(), 0.6, 1e-5);
    for (int k = 35; k <= 58; ++k)
        EXPECT_NEAR(hand.values[std::size_t(k)].x(), 0.6, 1e-5) << k; // 0.4375..0.725
    // Key 34 is the last one before the hold: 0.42 + 0.171 = 0.591, just short of 0.6.
    EXPECT_NEAR(hand.values[34].x(), 0.42 + 0.18 * 0.95, 1e-5);       // phase 0.425
    // Key 64 is 0.7 of the way from 0.73 to 0.83, so x is 0.6 + 0.161 = 0.761.
    EXPECT_NEAR(hand.values[64].x(), 0.6 + 0.23 * 0.7, 1e-5);         // phase 0.8
    // Rotations are retimed too: 1 s is phase 0.5, which shows source phase 0.6, and 0.6 · 80° =
    // 48°.
    EXPECT_NEAR(angle_between(track(c, "marker").sample_rotation(1.0f), about(1, 0, 0, 48)), 0, 0.05);
}

TEST(LocomotionClips, CrawlLegsStrideAndFingers) {
    // Crawl: the left leg about its pose at 0, the right about its pose at half length, 48 % of the swing.
    Clip crawl("Ramper", 1.2f, LoopMode::Linear);
    // All three bones get the same keys, so the different results below come from the bone's name
    // alone.
    crawl.add_track(rotation("thigh_l", {{0.0f, about(1, 0, 0, 0)}, {1.2f, about(1, 0, 0, 50)}}));
    crawl.add_track(rotation("thigh_r", {{0.0f, about(1, 0, 0, 0)}, {1.2f, about(1, 0, 0, 50)}}));
    crawl.add_track(rotation("spine_01", {{0.0f, about(1, 0, 0, 0)}, {1.2f, about(1, 0, 0, 50)}}));
    LocomotionClips::refine_crawl(crawl);
    // Measured from its pose at 0, the left thigh keeps 0.48 · 50° = 24°.
    EXPECT_NEAR(angle_between(track(crawl, "thigh_l").sample_rotation(1.2f), about(1, 0, 0, 24)), 0, 0.05);
    // Right: extension 25°; keys 0° → 25 − 0.48·25 = 13°, 50° → 25 + 0.48·25 = 37°.
    EXPECT_NEAR(angle_between(track(crawl, "thigh_r").sample_rotation(0.0f), about(1, 0, 0, 13)), 0, 0.05);
    EXPECT_NEAR(angle_between(track(crawl, "thigh_r").sample_rotation(1.2f), about(1, 0, 0, 37)), 0, 0.05);
    // The spine is no leg, so its full swing stays.
    EXPECT_NEAR(angle_between(track(crawl, "spine_01").sample_rotation(1.2f), about(1, 0, 0, 50)), 0, 0.05);

    // Strides: the swing about X grows 7 % on thighs and 4 % on calves, relative to the first key.
    const QQuaternion r = about(0, 1, 0, 10);
    Clip run("Course", 0.66f, LoopMode::Linear);
    // The first key is a turn r about another axis. Only the motion after it may grow; scaling the
    // whole rotation would enlarge r as well and tilt the leg.
    run.add_track(rotation("thigh_l", {{0.0f, r}, {0.33f, r * about(1, 0, 0, 40)}}));
    run.add_track(rotation("calf_l", {{0.0f, r}, {0.33f, r * about(1, 0, 0, 50)}}));
    run.add_track(rotation("foot_l", {{0.0f, r}, {0.33f, r * about(1, 0, 0, 50)}}));
    LocomotionClips::lengthen_strides(run);
    // 40° · 1.07 = 42.8° for the thigh and 50° · 1.04 = 52° for the calf, while the foot keeps its
    // 50°.
    EXPECT_NEAR(angle_between(track(run, "thigh_l").sample_rotation(0.33f), r * about(1, 0, 0, 42.8f)), 0,
                0.05);
    EXPECT_NEAR(angle_between(track(run, "calf_l").sample_rotation(0.33f), r * about(1, 0, 0, 52)), 0, 0.05);
    EXPECT_NEAR(angle_between(track(run, "foot_l").sample_rotation(0.33f), r * about(1, 0, 0, 50)), 0, 0.05);

    // Support fingers: a left-handed run holds the right hand's fingers as the left-hand aim does.
    const QQuaternion grip = about(0, 0, 1, 35);
    Clip aim("Tir_gauche", 2.4f, LoopMode::Linear);
    // The aim's finger moves on to 5°, so the test can tell its first pose from a later one: the
    // run must hold 35° throughout.
    aim.add_track(rotation("index_01_r", {{0.0f, grip}, {1.0f, about(0, 0, 1, 5)}}));
    Clip left_run("Course_gauche", 0.66f, LoopMode::Linear);
    left_run.add_track(
        rotation("index_01_r", {{0.0f, about(0, 0, 1, 0)}, {0.2f, about(0, 0, 1, 60)}, {0.66f, {}}}));
    left_run.add_track(rotation("middle_01_r", {{0.0f, about(0, 0, 1, 0)}, {0.2f, about(0, 0, 1, 60)}}));
    left_run.add_track(rotation("index_01_l", {{0.0f, about(0, 0, 1, 0)}, {0.2f, about(0, 0, 1, 60)}}));
    LocomotionClips::refine_support_fingers(left_run, aim);
    const ClipTrack& held = track(left_run, "index_01_r");
    // The three keys of the run became two equal ones, at 0 and at the clip's end, which keeps the
    // finger still over the whole loop.
    ASSERT_EQ(held.key_count(), 2u);
    EXPECT_FLOAT_EQ(held.times[1], 0.66f);
    EXPECT_NEAR(angle_between(held.sample_rotation(0.3f), grip), 0, 0.05);
    EXPECT_EQ(track(left_run, "middle_01_r").key_count(), 2u); // not animated by the aim: kept
    // A held track has two keys as well, so the count alone proves nothing here; the 60° at 0.2 s
    // shows the run's own motion survived.
    EXPECT_NEAR(angle_between(track(left_run, "middle_01_r").sample_rotation(0.2f), about(0, 0, 1, 60)), 0,
                0.05);
    EXPECT_NEAR(angle_between(track(left_run, "index_01_l").sample_rotation(0.2f), about(0, 0, 1, 60)), 0,
                0.05);
}

TEST(LocomotionClips, ArticulationAndReloadLayer) {
    Clip run("Course", 0.66f, LoopMode::Linear);
    run.add_track(rotation("upperarm_l", {{0.0f, about(1, 0, 0, 10)}}));
    run.add_track(position("upperarm_l", {{0.0f, {0, 1, 0}}}));
    run.add_track(rotation("thigh_l", {{0.0f, about(1, 0, 0, 20)}}));
    Clip art("Course", 0.66f, LoopMode::Linear);
    art.add_track(rotation("upperarm_l", {{0.0f, about(1, 0, 0, 70)}, {0.3f, about(1, 0, 0, 80)}}));
    LocomotionClips::articulate(run, art);
    // Still three tracks: the arm's rotation was replaced, not added beside the old one. Tracks
    // match by path and type together, so the position track of the same bone stays.
    ASSERT_EQ(run.track_count(), 3u);
    EXPECT_EQ(track(run, "upperarm_l").key_count(), 2u);
    EXPECT_NEAR(angle_between(track(run, "upperarm_l").sample_rotation(0), about(1, 0, 0, 70)), 0, 0.05);
    EXPECT_GE(run.find_track("Skeleton:upperarm_l", TrackType::Position), 0);

    ClipLibrary full;
    auto reload = std::make_shared<Clip>("Recharge_basse", 1.6f, LoopMode::Linear);
    // Identity keys are enough, since the layer picks its tracks by bone name.
    for (const char* bone :
         {"marker", "reload_pod", "hand_l", "index_01_r", "clavicle_r", "thigh_l", "spine_01", "Head"})
        reload->add_track(rotation(bone, {{0.0f, {}}}));
    full.add(reload);
    full.add(std::make_shared<Clip>("Course", 0.66f, LoopMode::Linear));
    auto layer = LocomotionClips::reload_layer(full);
    ASSERT_EQ(layer->names(), std::vector<std::string>{"Recharge_basse"});
    auto c = layer->get("Recharge_basse");
    // The source clip loops, but the layer's copy plays once.
    EXPECT_EQ(c->loop, LoopMode::None);
    std::vector<std::string> kept;
    for (const auto& t : c->tracks())
        kept.push_back(t.bone());
    // Arm, hand, finger, marker and pod tracks stay in their order; thigh, spine and head are
    // dropped so the clip underneath keeps moving them.
    EXPECT_EQ(kept, (std::vector<std::string>{"marker", "reload_pod", "hand_l", "index_01_r", "clavicle_r"}));
    EXPECT_EQ(reload->track_count(), 8u); // the source is untouched
}

TEST(LocomotionClips, BodyModelLibrariesPerKind) {
    std::ifstream in((packed_dir() / "tools/athlete_contract.json").string());
    const auto contract = nlohmann::json::parse(in, nullptr, false);
    auto model = GltfLoader::load(MatchData::resolve(Athlete::MODEL).string());
    ASSERT_TRUE(model);
    auto full = Athlete::prepared(false), preview = Athlete::prepared(true);
    ASSERT_TRUE(full && preview);
    // A second call returns the same library, so whoever edits it changes it for every later
    // caller.
    EXPECT_EQ(Athlete::prepared(false), full);
    for (const auto& [name, rule] : contract["clips"].items()) {
        for (const auto& lib : {full, preview}) {
            auto c = lib->get(name);
            ASSERT_TRUE(c) << name;
            EXPECT_EQ(c->loop, rule == "loop" ? LoopMode::Linear : LoopMode::None) << name;
            EXPECT_NE(c, model->clips->get(name)) << name; // copies, never the model's own clips
        }
        // Even clips that the contract marks as looping keep their one-shot mode in the model, so
        // preparing wrote only to the copies.
        EXPECT_EQ(model->clips->get(name)->loop, LoopMode::None);
    }
    // Reloads are retimed in the full library only.
    const auto& retimed = full->get("Recharge")->track(0);
    EXPECT_EQ(retimed.key_count(), 81u);
    EXPECT_EQ(preview->get("Recharge")->track(0).key_count(),
              model->clips->get("Recharge")->track(0).key_count());
    auto layer = Athlete::prepared_reload();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->size(), 6u);
    // rfind with position 0 can match only at the start, so this is a starts-with test. A reload
    // must leave both thighs and the pelvis to the clip below it.
    for (const auto& c : layer->clips())
        for (const auto& t : c->tracks())
            EXPECT_TRUE(t.bone().rfind("thigh_", 0) != 0 && t.bone() != "pelvis") << t.path;
    // The articulation replaced the arm tracks of the run: the refined clip has the file's keys.
    auto art = ClipLibrary::load(MatchData::resolve(Athlete::ARM_ARTICULATION).string());
    ASSERT_TRUE(art);
    const auto& art_arm = art->get("Course")->track(0);
    const int i = full->get("Course")->find_track(art_arm.path, art_arm.type);
    // The assertion must stop the test here, because −1 cast to size_t would index far outside the
    // clip.
    ASSERT_GE(i, 0);
    EXPECT_EQ(full->get("Course")->track(std::size_t(i)).key_count(), art_arm.key_count());
}
