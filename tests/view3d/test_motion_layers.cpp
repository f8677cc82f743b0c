// The motion layers over the clip pose: running sway by speed, what stops it, recoil, breathing,
// the waiting pose, and that apply and clear leave the clip pose exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/render/clip.h"
#include "view3d/athlete.h"
#include "view3d/running_motion.h"
#include "view3d/secondary_motion.h"

using namespace velkora;

namespace {

// One step of a 60 Hz frame, used both to move the figure and to advance its animation.
constexpr double DT = 1.0 / 60.0;

struct Figure {
    render::Node parent;
    Athlete builder;
    AthleteActor a;
    std::vector<Obstacle> obstacles;
    Figure() { a = builder.build(&parent, 0, 0, "21b9ab"); }
    // Moves the figure along its path at the stated speed, so position and speed agree: at 5.0 it
    // goes about 0.083 per frame. The sample is changed in place, so a later call goes on from
    // there.
    void frames(PoseSample& s, int n) {
        for (int i = 0; i < n; ++i) {
            s.pos += Vec2{0, -1} * (s.speed * DT);
            builder.update(a, s, obstacles, DT);
        }
    }
    int bone(const char* name) const { return a.skeleton->find_bone(name); }
    // Every bone's pose as the clip left it (the layers undone); the layered pose is put back.
    std::vector<render::BonePose> clip_poses() {
        std::vector<render::BonePose> now, clip;
        for (int b = 0; b < a.skeleton->bone_count(); ++b)
            now.push_back(a.skeleton->bone_pose(b));
        // Clearing a layer also empties its record of changed bones. The records are saved here
        // and put back at the end, so the next update can still undo the layered pose.
        const auto running = a.running_pose, secondary = a.secondary_pose;
        // The secondary layer was applied over the running one, so it has to be undone first.
        SecondaryMotion::clear(a);
        RunningMotion::clear(a);
        for (int b = 0; b < a.skeleton->bone_count(); ++b) {
            // The clip pose is read before the layered pose is written back to the same bone.
            clip.push_back(a.skeleton->bone_pose(b));
            a.skeleton->set_bone_pose(b, now[std::size_t(b)]);
        }
        a.running_pose = running;
        a.secondary_pose = secondary;
        return clip;
    }
};

PoseSample moving(double speed) {
    PoseSample s;
    s.speed = speed;
    s.has_path = true;
    s.first_waypoint = {0, -10};
    return s;
}

double angle(const QQuaternion& a, const QQuaternion& b) {
    // The absolute value is needed because q and -q are the same rotation. Rounding can lift the
    // product just over 1, where acos would give NaN, hence the limit.
    return 2.0 * std::acos(std::min(1.0f, std::abs(QQuaternion::dotProduct(a.normalized(), b.normalized()))));
}

void expect_near(const QQuaternion& a, const QQuaternion& b, double tol, const std::string& what) {
    EXPECT_LT(angle(a, b), tol) << what;
}

} // namespace

TEST(MotionLayers, SwayScalesWithSpeedUpToFive) {
    struct Case {
        double speed, amount;
    };
    // The amount is speed / 5, limited to 1: 2.5 gives 0.5 and 7.0 still gives 1. At 0.3 the
    // formula would give 0.06, but sway is off below 0.4.
    for (const Case c : {Case{5.0, 1.0}, Case{7.0, 1.0}, Case{2.5, 0.5}, Case{0.3, 0.0}}) {
        SCOPED_TRACE(c.speed);
        Figure f;
        ASSERT_TRUE(f.a.skeleton) << f.builder.error;
        PoseSample s = moving(c.speed);
        f.frames(s, 20);
        // Read after the last frame, so it is the phase the sway was worked out from.
        const double phi = RunningMotion::clip_phase(f.a);
        // Pitch swings twice per cycle, yaw and roll once. At full amount and a phase of 90
        // degrees the pitch is 0, yaw and roll are 0.075 rad, and the lift below is 0.01 * (1 + 1)
        // = 0.02.
        const QQuaternion turn = render::from_euler_yxz(QVector3D(float(0.055 * std::sin(2 * phi) * c.amount),
                                                                  float(0.075 * std::sin(phi) * c.amount),
                                                                  float(0.075 * std::sin(phi) * c.amount)));
        const QVector3D lift(0, float(0.01 * (1 - std::cos(2 * phi)) * c.amount), 0);
        const auto clips = f.clip_poses();
        for (const char* name : {"clavicle_l", "clavicle_r", "marker"}) {
            const int b = f.bone(name);
            const render::BonePose now = f.a.skeleton->bone_pose(b);
            const render::BonePose& clip = clips[std::size_t(b)];
            expect_near(now.rotation, turn * clip.rotation, 1e-3, name);
            // The turn swings the bone's position around its parent's origin as well as turning
            // the bone itself, and the lift is added afterwards, unturned.
            EXPECT_LT((now.position - (turn.rotatedVector(clip.position) + lift)).length(), 1e-5) << name;
        }
        // With no sway no bone is recorded, which is different from recording bones with a zero
        // turn.
        EXPECT_EQ(f.a.running_pose.bones.empty(), c.amount == 0.0);
    }
}

TEST(MotionLayers, ShootingOnTheMoveOrAFireOrderDropsSwayAndBounceNextFrame) {
    for (int which : {0, 1}) {
        Figure f;
        PoseSample s = moving(5.0);
        f.frames(s, 20);
        ASSERT_FALSE(f.a.running_pose.bones.empty());
        ASSERT_FALSE(f.a.secondary_pose.bones.empty()) << "head bounce while running";
        (which == 0 ? s.move_fire : s.fire_order) = true;
        // A single frame has to do it: the layers are dropped at once and don't fade out.
        f.frames(s, 1);
        EXPECT_TRUE(f.a.running_pose.bones.empty());
        EXPECT_TRUE(f.a.secondary_pose.bones.empty());
    }
}

TEST(MotionLayers, RecoilBreathingAndWaiting) {
    const auto recoil_turn = [](double k) { return render::from_euler_yxz(QVector3D(float(-0.009 * k), 0, 0)); };
    struct Case {
        const char* what;
        double speed, flash, height; // height as a share of standing
        bool waiting;
        bool touched;      // the secondary layer changes the clavicles
        double recoil = 0; // expected recoil share (moving between 0.18 and 0.4 m/s: recoil only)
    };
    // The recoil share is the flash time divided by 0.06, limited to 1, so 0.03 gives 0.5. The
    // speed of 0.3 lies where sway and breathing are both silent, which leaves recoil as the only
    // change. Waiting suppresses even a full flash.
    const Case cases[] = {
        {"recoil full at 0.06", 0.3, 0.06, 1.0, false, true, 1.0},
        {"recoil full above 0.06", 0.3, 0.2, 1.0, false, true, 1.0},
        {"recoil fading", 0.3, 0.03, 1.0, false, true, 0.5},
        {"0.18 to 0.4 m/s without a shot", 0.3, 0.0, 1.0, false, false},
        {"prone at rest", 0.0, 0.0, 0.3, false, false},
        {"crouched at rest breathes", 0.0, 0.0, 0.6, false, true},
        {"waiting before the point", 0.0, 0.06, 0.6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f;
        PoseSample s = moving(c.speed);
        s.height = c.height * s.standing;
        s.flash = c.flash;
        s.start_waiting = c.waiting;
        f.frames(s, 10);
        EXPECT_TRUE(f.a.running_pose.bones.empty()) << "no sway under 0.4 m/s";
        EXPECT_EQ(!f.a.secondary_pose.bones.empty(), c.touched);
        if (c.recoil > 0) {
            const int b = f.bone("clavicle_l");
            const render::BonePose now = f.a.skeleton->bone_pose(b);
            const render::BonePose clip = f.clip_poses()[std::size_t(b)];
            const QQuaternion turn = recoil_turn(c.recoil);
            expect_near(now.rotation, turn * clip.rotation, 1e-4, "recoil turn");
            // Besides the turn, recoil pushes the bone back along z by 0.0018 at full share, so
            // 0.0009 at half. The turned clip position is subtracted first, so only the push is
            // left.
            EXPECT_NEAR(now.position.z() - turn.rotatedVector(clip.position).z(), -0.0018 * c.recoil, 1e-6);
        }
    }
}

TEST(MotionLayers, ApplyThenClearLeavesTheClipPoseBitIdentical) {
    Figure f;
    render::Skeleton& sk = *f.a.skeleton;
    // The reference pose, taken before any layer has run.
    std::vector<render::BonePose> start;
    for (int b = 0; b < sk.bone_count(); ++b)
        start.push_back(sk.bone_pose(b));
    PoseSample s;
    for (int i = 0; i < 600; ++i) {
        // Speed climbs from 0 to 5.95 and starts again every 120 frames, so the layers switch on
        // and off many times.
        s.speed = (i % 120) / 20.0; // idle, between, running
        // Five frames in every 50 carry a flash, falling from 0.08 to 0.04 and so passing the 0.06
        // where recoil starts to fade.
        s.flash = (i % 50) < 5 ? 0.08 - 0.01 * (i % 5) : 0.0;
        s.height = (i % 200) < 100 ? s.standing : 0.6 * s.standing;
        f.a.visual_time = i * DT;
        // The lower limit keeps fmod from dividing by zero on a clip without length. The
        // comparison with the starting pose relies on this seek not writing the bones.
        f.a.animation->seek(std::fmod(i * DT, std::max(0.01, f.a.animation->length())), false);
        RunningMotion::apply(f.a, s);
        SecondaryMotion::apply(f.a, s);
        // Cleared in the reverse order of applying, since each layer restores the bones as it
        // found them.
        SecondaryMotion::clear(f.a);
        RunningMotion::clear(f.a);
    }
    for (int b = 0; b < sk.bone_count(); ++b) {
        const render::BonePose& p = sk.bone_pose(b);
        // Compares bytes, so even a last-bit difference fails. Undoing a layer by the inverse turn
        // would leave rounding errors that grow over 600 rounds; only putting the saved values
        // back passes.
        EXPECT_EQ(std::memcmp(&p.position, &start[std::size_t(b)].position, sizeof p.position), 0) << b;
        EXPECT_EQ(std::memcmp(&p.rotation, &start[std::size_t(b)].rotation, sizeof p.rotation), 0) << b;
    }
}
