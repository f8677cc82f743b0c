// Target choice, charge threats, fire lanes beside a hidden target and the peek window.
#include <gtest/gtest.h>

#include "stage_fixture.h"

namespace velkora::test {
namespace {

// A tall wall across the middle of the field: a player at (18, 30) cannot see (18, 20).
nlohmann::json wall_modules() {
    return nlohmann::json::array({module("box", 18, 25, 4.0, 1.0, 2.0)});
}

constexpr Vec2 SHOOTER{18, 30};

// A live point with player 0 at SHOOTER; the opponents not listed are taken off the field.
struct TargetStage : Stage {
    // An empty list takes all opponents off; the tables below then bring back only those a case
    // names. Clearing alive directly avoids whatever eliminate does besides. The mates of player 0
    // stay in play, so he is not the last survivor unless a test removes them.
    explicit TargetStage(std::initializer_list<int> opponents, const nlohmann::json& modules = wall_modules())
        : Stage(modules) {
        go();
        for (SimPlayer& p : sim.players)
            if (p.team == 1 && std::find(opponents.begin(), opponents.end(), p.id) == opponents.end())
                p.alive = false;
        put(0, SHOOTER);
    }
};

TEST(Targeting, CurrentTargetAndScan) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, Vec2>> opponents;
        int current;
        double age;
        double speed_of_7;
        int want;
    } cases[] = {
        // 5 stands hidden behind the wall 10 m away, 6 in the open 14.1 m away.
        {"a hidden target chosen 7.9 s ago stays", {{5, {18, 20}}, {6, {8, 20}}}, 5, 7.9, 0, 5},
        {"after 8 s the hidden target gives way to the scan", {{5, {18, 20}}, {6, {8, 20}}}, 5, 8.0, 0, 6},
        // The scan would take 7, 6 m away in the open.
        {"a visible target stays whatever its age", {{6, {8, 20}}, {7, {24, 30}}}, 6, 30.0, 0, 6},
        {"a target out of range is dropped", {{5, {18, 20}}, {6, {18, 78}}}, 6, 0.0, 0, 5},
        // Scores 60 - 10 = 50 hidden, 60 - 30 + 25 = 55 in sight.
        {"in sight at 30 m beats hidden at 10 m", {{5, {18, 20}}, {6, {36, 6}}}, -1, 0, 0, 6},
        {"equal scores go to the lowest id", {{7, {28, 20}}, {6, {8, 20}}}, -1, 0, 0, 6},
        {"a moving opponent scores more", {{7, {28, 20}}, {6, {8, 20}}}, -1, 0, 0.5, 7},
        {"no opponent in range", {{5, {18, 78}}}, -1, 0, 0, -1},
    };
    // A score is 60 minus the distance, plus 25 in sight. Players 6 and 7 at (8, 20) and (28, 20)
    // are both 14.1 m away and score about 70.9. Player 6 then wins although he is listed second,
    // so the id decides and not the order; a speed of 0.5 is enough to turn the choice to 7.
    for (const Case& c : cases) {
        TargetStage st({});
        for (const auto& [id, at] : c.opponents) {
            st.sim.players[id].alive = true;
            st.put(id, at);
        }
        st.sim.players[7].speed = c.speed_of_7;
        SimPlayer& p = st.sim.players[0];
        p.target = c.current;
        p.target_age = c.age;
        // Starts above zero so that a reset can be told from a value that was never touched.
        p.aim_age = 1.5;
        st.sim.choose_target(p);
        EXPECT_EQ(p.target, c.want) << c.name;
        // A new target starts both ages again from zero, while a kept one must not lose its age:
        // the 8 s limit on a hidden target depends on it. The choice itself does not advance the
        // age.
        if (c.want != c.current) {
            EXPECT_EQ(p.target_age, 0.0) << c.name;
            EXPECT_EQ(p.aim_age, 0.0) << c.name;
        } else {
            EXPECT_EQ(p.target_age, c.age) << c.name;
        }
    }
}

TEST(Targeting, ChargeThreats) {
    struct Charger {
        int id;
        Vec2 at;
        bool charging;
        int at_player;
    };
    // The lowest urgency wins: the distance, less 3 m when the charge is aimed at this player. The
    // 12 m limit applies to the plain distance. From 12.5 m a charge at this player would count as
    // 9.5, yet it is no threat.
    struct Case {
        const char* name;
        std::vector<Charger> chargers;
        int want;
        int scan; // the choice under a fire order, which puts the charge second
    } cases[] = {
        // 11 - 3 = 8 < 9; the scan scores the nearer one higher.
        {"a charge at this player from 11 m beats one at a mate from 9 m",
         {{5, {9, 30}, true, 1}, {6, {29, 30}, true, 0}},
         6,
         5},
        {"a charge at a mate from 7 m beats one at this player from 11 m",
         {{5, {11, 30}, true, 1}, {6, {29, 30}, true, 0}},
         5,
         5},
        // 8 against 11 - 3 = 8.
        {"equal urgency goes to the lowest id", {{5, {10, 30}, true, 1}, {6, {29, 30}, true, 0}}, 5, 5},
        {"a charge behind the wall is no threat, however close", {{5, {18, 23}, true, 0}}, -1, -1},
        {"a charge beyond 12 m is no threat", {{5, {18, 42.5}, true, 0}}, -1, -1},
        {"a player who does not charge is no threat", {{5, {12, 30}, false, 0}}, -1, -1},
    };
    for (const Case& c : cases) {
        TargetStage st({});
        for (const Charger& ch : c.chargers) {
            SimPlayer& q = st.sim.players[ch.id];
            q.alive = true;
            st.put(ch.id, ch.at);
            q.dump_active = ch.charging;
            q.dump_target = ch.at_player;
        }
        SimPlayer& p = st.sim.players[0];
        EXPECT_EQ(st.sim.charge_threat(p), c.want) << c.name;
        // Without a threat the ordinary scan may still pick the same opponent, such as the one
        // standing 6 m away in the open, so the target would prove nothing here.
        if (c.want < 0) continue;
        // A value other than zero, to show that turning to a threat clears it.
        p.tracked_until = 12.0;
        st.sim.choose_target(p);
        EXPECT_EQ(p.target, c.want) << c.name;
        EXPECT_EQ(p.tracked_until, 0.0) << c.name;
        // Forgets the first choice. A visible target is otherwise kept, which would hide what the
        // scan prefers under the fire order.
        p.target = -1;
        p.fire_order = true;
        st.sim.choose_target(p);
        EXPECT_EQ(p.target, c.scan) << c.name;
    }
}

TEST(Targeting, LastSurvivorOfACoachedSideAimsOnlyWithFocus) {
    TargetStage st({6});
    st.put(6, {8, 20});
    // With his mates gone player 0 is the last of his side, and the opponent at (8, 20) stands in
    // the open. Only the last-survivor rule can therefore leave him without a target.
    for (int id = 1; id <= 4; ++id)
        st.sim.players[id].alive = false;
    SimPlayer& p = st.sim.players[0];
    st.sim.choose_target(p);
    EXPECT_EQ(p.target, -1);
    p.power_active = "focus";
    st.sim.choose_target(p);
    EXPECT_EQ(p.target, 6);
    // The computer side's last player still aims.
    TargetStage other({6});
    // He stands on the shooter's side of the wall, 10 m away, so the wall cannot be what decides
    // the result.
    SimPlayer& last = other.put(6, {18, 40});
    other.sim.choose_target(last);
    EXPECT_GE(last.target, 0);
}

// Behind a wall 2 m before the target, the first free lane lies 1.2 m to the side; a thin pole near
// the shooter blocks that lane once he steps 0.15 m aside.
nlohmann::json lane_modules() {
    // The first box spans x 17.2 to 18.8, the pole 18.2 to 18.3 at y = 29. The lane from (18, 30)
    // to (19.2, 20) passes the pole at x = 18.12 and is clear. From x = 18.15 it passes at 18.255
    // and hits the pole. Small changes to these numbers can undo the test.
    return nlohmann::json::array(
        {module("box", 18, 22, 1.6, 1.0, 2.0), module("box", 18.25, 29, 0.1, 0.1, 2.5)});
}

TEST(Targeting, FoundLaneThatBecomesBlockedIsSearchedAgainAtOnce) {
    Stage st(lane_modules());
    st.go();
    SimPlayer& p = st.put(0, SHOOTER);
    const Vec2 target{18, 20};
    const Vec2 first = st.sim.fire_lane(p, target, 1.0);
    // Pins the geometry first: if the first lane were another one, the step aside below might not
    // block it.
    ASSERT_NEAR(first.x, 19.2, 1e-9);
    ASSERT_NEAR(first.y, 20.0, 1e-9);
    // Still within 0.2 m of the search's spot and at the same eye height.
    p.pos.x += 0.15;
    // Confirms that the remembered lane is now blocked, seen from the eye at 0.88 of the height.
    // Otherwise the next call could just return it again.
    ASSERT_FALSE(st.sim.line_clear(p.pos, 0.88 * p.height, first, 1.0));
    const Vec2 second = st.sim.fire_lane(p, target, 1.0);
    // A negative x means that no lane was found. The lane on the right is blocked by the pole, so
    // the new one must lie left of the target.
    EXPECT_GE(second.x, 0) << "the blocked lane was taken for a failed search";
    EXPECT_LT(second.x, 18.0);
    EXPECT_TRUE(st.sim.line_clear(p.pos, 0.88 * p.height, second, 1.0));
    // A lane still clear is kept without a search.
    p.lane_origin = {-99, -99};
    // The target has moved 0.3 m, yet the lane keeps exactly the same x. A search would have
    // written the player's position over the -99.
    EXPECT_EQ(st.sim.fire_lane(p, {18.3, 20}, 1.0).x, second.x);
    EXPECT_EQ(p.lane_origin.x, -99);
}

TEST(Targeting, FailedLaneSearchIsRememberedForAQuarterSecondOnTheSameSpot) {
    // A wide wall just before the target hides every candidate.
    const nlohmann::json wide = nlohmann::json::array({module("box", 18, 22, 8.0, 1.0, 2.5)});
    struct Case {
        const char* name;
        double age_left, step_aside, height_change, target_shift;
        bool searched;
    } cases[] = {
        {"within the quarter second, same spot", 0.1, 0, 0, 0, false},
        {"after the quarter second", 0, 0, 0, 0, true},
        {"moved 0.15 m", 0.1, 0.15, 0, 0, false},
        {"moved 0.25 m", 0.1, 0.25, 0, 0, true},
        {"eye 0.04 m lower", 0.1, 0, -0.04 / 0.88, 0, false},
        {"eye 0.06 m lower", 0.1, 0, -0.06 / 0.88, 0, true},
        {"target moved 0.9 m", 0.1, 0, 0, 0.9, true},
    };
    // The first failed search sets the memory, then each case changes one thing and asks again.
    // Both answers are failures, so only lane_age and lane_origin tell whether a second search
    // took place.
    for (const Case& c : cases) {
        Stage st(wide);
        st.go();
        SimPlayer& p = st.put(0, SHOOTER);
        const Vec2 target{18, 20};
        ASSERT_LT(st.sim.fire_lane(p, target, 1.0).x, 0) << c.name;
        ASSERT_EQ(p.lane_age, 0.25) << c.name;
        // Sets the time left directly instead of stepping the simulation. The value 0.1 differs
        // from the 0.25 that a search writes, so the two outcomes cannot be confused.
        p.lane_age = c.age_left;
        p.pos.x += c.step_aside;
        // The eye is at 0.88 of the height, which is why the table divides by 0.88: the eye itself
        // then drops by exactly 0.04 or 0.06 m, on either side of the tolerance.
        p.height += c.height_change;
        EXPECT_LT(st.sim.fire_lane(p, target + Vec2{c.target_shift, 0}, 1.0).x, 0) << c.name;
        EXPECT_EQ(p.lane_age, c.searched ? 0.25 : c.age_left) << c.name;
        // A skipped search keeps the old origin, even after a step of 0.15 m. Small steps are thus
        // measured from the spot of the last search and cannot add up unnoticed.
        EXPECT_EQ(p.lane_origin.x, c.searched ? p.pos.x : SHOOTER.x) << c.name;
    }
}

TEST(Targeting, TeamMatesOfOppositeParityTryOppositeSidesFirst) {
    Stage st(nlohmann::json::array());
    st.go();
    // Both players share one spot and one target, so nothing but the id can send them to different
    // sides.
    SimPlayer& even = st.put(0, SHOOTER);
    SimPlayer& odd = st.put(1, SHOOTER);
    const Vec2 target{18, 20};
    const Vec2 a = st.sim.fire_lane(even, target, 1.2), b = st.sim.fire_lane(odd, target, 1.2);
    EXPECT_NEAR(a.distance_to(target), 0.45, 1e-9);
    EXPECT_NEAR(b.distance_to(target), 0.45, 1e-9);
    EXPECT_NEAR(a.x - 18, 18 - b.x, 1e-9);
    // Two points 0.45 m from the target on opposite sides are 0.9 m apart. More than 0.8 m in x
    // shows that the offset runs across the line of fire and not along it.
    EXPECT_GT(std::fabs(a.x - b.x), 0.8);
    // Beside the field's edge the candidates outside it are skipped: the other side is taken.
    odd.pos = {0.8, 30};
    // On this line the two sides are x = 0.8 - 0.45 = 0.35, too close to the edge, and 1.25, which
    // is allowed.
    const Vec2 edge = st.sim.fire_lane(odd, {0.8, 20}, 1.2);
    EXPECT_GE(edge.x, 0.5);
    EXPECT_NEAR(edge.distance_to({0.8, 20}), 0.45, 1e-9);
}

TEST(Targeting, PeekWindow) {
    struct Case {
        const char* name;
        int id;
        bool network, support;
        double suppressed, pressure, period, want;
    } cases[] = {
        // Coached window 3.0 s (floor 1.2 s under pressure), computer window 2.0 s.
        {"coached", 0, false, false, 0, 0, 4.0, 3.0},
        {"computer", 5, false, false, 0, 0, 4.0, 2.0},
        {"computer side of a two-coach match", 5, true, false, 0, 0, 4.0, 3.0},
        {"capped by the period", 0, false, false, 0, 0, 3.2, 2.85},
        {"coached, covering a mate", 0, false, true, 0, 0, 4.0, 2.45},
        {"coached, covering a mate, short period", 0, false, true, 0, 0, 2.6, 2.25},
        {"computer, covering a mate", 5, false, true, 0, 0, 4.0, 2.1},
        {"computer, covering a mate, short period", 5, false, true, 0, 0, 2.4, 1.95},
        {"coached, suppressed without pressure", 0, false, false, 1, 0, 4.0, 1.65},
        {"coached, suppressed, full pressure: the floor", 0, false, false, 1, 1, 4.0, 1.2},
        {"pressure above 1 counts as 1", 0, false, false, 1, 3, 4.0, 1.2},
        {"computer, suppressed, full pressure", 5, false, false, 1, 1, 4.0, 0.76},
        {"computer, suppressed, covering a mate", 5, false, true, 1, 1, 4.0, 0.798},
        {"suppressed under a short period", 0, false, false, 1, 0, 1.8, 1.45},
    };
    // The cap is the period less 0.35 s for a coached player: 3.2 gives 2.85. Suppression comes
    // before the cap: 3.0 x 0.55 = 1.65, then 1.8 - 0.35 = 1.45. Capping first would give about
    // 0.8 and end at the 1.2 floor. For the computer, full pressure gives 2.0 x 0.38 = 0.76, below
    // that floor, and covering a mate adds 5 percent: 0.798.
    for (const Case& c : cases) {
        Stage st(stage_modules(), false, 5, c.network);
        st.go();
        // Set on the running stage, so the expected values depend on these numbers and not on the
        // rules in the data.
        st.sim.rules.fenetre_tir_humain_s = 3.0;
        st.sim.rules.fenetre_tir_humain_pression_s = 1.2;
        st.sim.rules.fenetre_snap_s = 2.0;
        st.sim.rules.periode_snap_s = c.period;
        SimPlayer& p = st.sim.players[c.id];
        // The mate covered must be of the same side: 1 for player 0, 6 for player 5. A value of -1
        // means that he covers nobody.
        p.support_id = c.support ? (c.id < 5 ? 1 : 6) : -1;
        p.suppressed = c.suppressed;
        p.pressure = c.pressure;
        EXPECT_NEAR(st.sim.peek_window(p), c.want, 1e-9) << c.name;
    }
}

} // namespace
} // namespace velkora::test
