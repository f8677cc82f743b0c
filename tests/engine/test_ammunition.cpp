// Counted paintballs: modes, the last-pod bursts and their rate caps, the computer's bursts and
// the alerts, each shown by the shots a placed player fires.
#include <algorithm>

#include <gtest/gtest.h>

#include "stage_fixture.h"

using namespace velkora;
using velkora::test::Stage;

namespace {

// Player 0 fires at an empty spot 10 m ahead (the order names opponent 5, then goes on at a
// point), so that no ball ends the exercise.
void fire_at_spot(Stage& st) {
    Simulation& sim = st.sim;
    ASSERT_TRUE(sim.order(0, "fire", sim.players[5].pos, 5));
    SimPlayer& p = sim.players[0];
    p.fire_target = -1;
    p.fire_point = {18, 20};
}

Stage& staged_shooter(Stage& st) {
    st.go();
    st.put(0, {18, 30});
    st.put(5, {26, 8}).shooting_paused = true;
    return st;
}

} // namespace

TEST(Ammunition, CountingOffIgnoresModes) {
    Stage st;
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = sim.players[0];
    EXPECT_FALSE(Ammo::counted(sim));
    EXPECT_FALSE(sim.order(0, "ammo_pause"));
    EXPECT_EQ(p.ammo_mode, "max");
    p.ammo_mode = "pause"; // even a mode left over from elsewhere does not hold fire
    EXPECT_TRUE(Ammo::allowed(sim, p));
    p.ammo = 0;
    EXPECT_FALSE(Ammo::allowed(sim, p));
    p.ammo = 10;
    p.reload = 1.0;
    EXPECT_FALSE(Ammo::allowed(sim, p));

    // Only the boolean true switches counting on.
    for (const nlohmann::json& v : {nlohmann::json(1), nlohmann::json("true"), nlohmann::json(true)}) {
        sim.cfg["match"]["billes_comptees"] = v;
        sim.apply_rules();
        EXPECT_EQ(Ammo::counted(sim), v.is_boolean()) << v.dump();
    }
}

TEST(Ammunition, ModesSetTheRateOfFire) {
    struct Case {
        const char* order;
        int min_shots, max_shots;
    };
    // Normal rate for `billes` 55: 5.5 + 0.55 x 5 = 8.25 balls a second.
    const Case cases[] = {{"ammo_max", 21, 27}, {"ammo_eco", 13, 16}, {"ammo_pause", 0, 0}};
    for (const Case& c : cases) {
        Stage st(velkora::test::stage_modules(), true);
        staged_shooter(st);
        Simulation& sim = st.sim;
        ASSERT_TRUE(Ammo::counted(sim));
        ASSERT_TRUE(sim.order(0, c.order)) << c.order;
        EXPECT_FALSE(sim.order(0, "ammo_all"));
        fire_at_spot(st);
        st.run(3.0);
        const int shots = st.count(EventType::Shot, 0);
        EXPECT_GE(shots, c.min_shots) << c.order;
        EXPECT_LE(shots, c.max_shots) << c.order;
        EXPECT_EQ(sim.players[0].ammo, sim.rules.loader - shots);
        // Counting pods: a reload with more than a pod's room left is refused.
        EXPECT_FALSE(sim.order(0, "reload"));
    }
}

TEST(Ammunition, LastPodBurstsForTheCoachedSide) {
    Stage st(velkora::test::stage_modules(), true);
    staged_shooter(st);
    Simulation& sim = st.sim;
    SimPlayer& p = sim.players[0];
    p.pods = 0;
    p.ammo = 31;
    p.cooldown = 0;
    fire_at_spot(st);
    // 31 balls on the last pod: one shot at no more than 5 a second, the one that leaves 30.
    st.run(1.0);
    EXPECT_EQ(st.count(EventType::Shot, 0), 1);
    EXPECT_EQ(p.ammo, 30);
    EXPECT_TRUE(Ammo::low(sim, p));
    EXPECT_EQ(p.ammo_burst, 0);
    // The alerts went out once each, "last" first.
    ASSERT_EQ(st.count(EventType::AmmoAlert, 0), 2);
    auto first_alert = std::find_if(st.seen.begin(), st.seen.end(),
                                    [](const SimEvent& e) { return e.type == EventType::AmmoAlert; });
    EXPECT_EQ(first_alert->level, "last");
    EXPECT_EQ(st.last(EventType::AmmoAlert, 0)->level, "low");

    // Each fire order now grants two balls at most once a second, fired at 2 a second.
    fire_at_spot(st);
    EXPECT_EQ(p.ammo_burst, 2);
    st.run(0.3);
    fire_at_spot(st); // too soon: no new burst
    st.run(1.2);
    EXPECT_EQ(st.count(EventType::Shot, 0), 3);
    std::vector<double> times;
    fire_at_spot(st);
    EXPECT_EQ(p.ammo_burst, 2);
    const int before = st.count(EventType::Shot, 0);
    for (int i = 0; i < 90; ++i) {
        st.run(1.0 / 60.0);
        if (st.count(EventType::Shot, 0) > before + static_cast<int>(times.size())) times.push_back(sim.point_time);
    }
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1] - times[0], 0.5, 0.05);
    EXPECT_EQ(st.count(EventType::AmmoAlert, 0), 2);

    // Switching to "pause" drops a pending burst and grants none.
    fire_at_spot(st);
    st.run(1.1);
    fire_at_spot(st);
    ASSERT_GT(p.ammo_burst, 0);
    ASSERT_TRUE(sim.order(0, "ammo_pause"));
    EXPECT_EQ(p.ammo_burst, 0);
    st.run(1.1);
    fire_at_spot(st);
    EXPECT_EQ(p.ammo_burst, 0);
    EXPECT_FALSE(Ammo::allowed(sim, p));

    // One ball left: a burst of one.
    ASSERT_TRUE(sim.order(0, "ammo_max"));
    p.ammo = 1;
    st.run(1.1);
    fire_at_spot(st);
    EXPECT_EQ(p.ammo_burst, 1);
}

TEST(Ammunition, ComputerFiresTwoBallBurstsOnItsLastBalls) {
    Stage st(velkora::test::stage_modules(), true);
    st.go();
    Simulation& sim = st.sim;
    SimPlayer& p = st.put(5, {18, 12});
    p.mode = "hold";
    p.pods = 0;
    p.ammo = 30;
    // He pre-aims an empty lane for the whole point.
    p.opening_lane = {18, 24};
    p.opening_until = 3600;
    std::vector<double> times;
    for (int i = 0; i < 60 * 6; ++i) {
        const int before = st.count(EventType::Shot, 5);
        st.run(1.0 / 60.0);
        if (st.count(EventType::Shot, 5) > before) times.push_back(sim.point_time);
    }
    // Bursts of two, 0.5 s apart inside a burst, a new burst every 1.8 s.
    ASSERT_GE(times.size(), 6u);
    // (the first burst waits for the shot cooldown drawn at preparation, up to 0.2 s)
    for (std::size_t i = 0; i + 1 < times.size(); i += 2) {
        EXPECT_NEAR(times[i + 1] - times[i], 0.5, 0.05);
        if (i + 2 < times.size()) {
            EXPECT_NEAR(times[i + 2] - times[i], 1.8, i == 0 ? 0.22 : 0.02);
        }
    }
    EXPECT_EQ(st.count(EventType::AmmoAlert, 5), 2);

    // Without counting the same player empties his loader at his normal rate.
    Stage free;
    free.go();
    SimPlayer& q = free.put(5, {18, 12});
    q.mode = "hold";
    q.opening_lane = {18, 24};
    q.opening_until = 3600;
    q.ammo = 30;
    free.run(6.0);
    EXPECT_GE(free.count(EventType::Shot, 5), 30);
    EXPECT_EQ(free.count(EventType::AmmoAlert), 0);
}
