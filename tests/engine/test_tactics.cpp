// The computer side's point plan: snake side, attack lane rotation, jobs and first covers, and
// the advance rules.
#include <gtest/gtest.h>

#include "stage_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::module;
using velkora::test::Stage;

namespace {
// Covers on both wings and in the middle of the computer's half.
json computer_half() {
    json m = velkora::test::stage_modules(); // snake rail at x = 5 (lane 0)
    for (const json& extra : {module("box", 6, 7, 2, 1, 1.3), module("box", 18, 6, 2, 1, 1.3),
                              module("box", 30, 7, 2, 1, 1.3), module("box", 18, 11, 2, 1, 1.3),
                              module("box", 29, 17, 2, 1, 1.3), module("box", 7, 17, 2, 1, 1.3)})
        m.push_back(extra);
    return m;
}

std::string role_of(const Tactics& t, int id) {
    const TacticsAssignment* a = t.assignment(id);
    return a ? a->role : "";
}
} // namespace

TEST(Tactics, AttackLaneTurnsWithSeedPointAndLevel) {
    struct Case {
        std::int64_t seed;
        int attack_lane, insert_lane;
    };
    // Index (seed + point + level) mod 3 into [snake lane, other wing, middle]; level 1, point 1.
    const Case cases[] = {{0, 1, 1}, {1, 0, 2}, {2, 2, 0}};
    for (const Case& c : cases) {
        Stage st(computer_half(), false, c.seed);
        st.sim.begin_point();
        const Tactics& t = st.sim.ai_tactics;
        EXPECT_EQ(t.snake_lane, 0);
        EXPECT_EQ(t.attack_lane, c.attack_lane) << c.seed;
        int insert = -1;
        for (const auto& [id, a] : t.assignments)
            if (a.role == "insert") insert = id;
        ASSERT_GE(insert, 0);
        EXPECT_EQ(t.assignment(insert)->lane, c.insert_lane) << c.seed;
    }
}

TEST(Tactics, JobsRolesAndFirstCovers) {
    Stage st(computer_half(), false, 1); // attack in the snake lane
    Simulation& sim = st.sim;
    sim.begin_point();
    const Tactics& t = sim.ai_tactics;
    ASSERT_EQ(t.assignments.size(), 5u);
    // The attacker: highest vitesse + esquive / 4, +20 for a snake player in the snake lane.
    EXPECT_EQ(t.attacker, 5); // "Snake avant", 74 + 17 + 20
    EXPECT_EQ(role_of(t, 5), "attack");
    EXPECT_EQ(sim.players[5].role, "snake");
    EXPECT_FALSE(sim.players[5].move_fire);
    // The anchor: the best vision of the four others.
    EXPECT_EQ(role_of(t, 7), "anchor");
    EXPECT_EQ(sim.players[7].role, "captain");
    int backs = 0;
    for (const auto& [id, a] : t.assignments) {
        if (a.role == "back") {
            ++backs;
            EXPECT_NE(a.lane, 1);
            EXPECT_LE(a.position.y, 0.25 * sim.rules.longueur_m);
        }
        if (a.role != "attack") {
            EXPECT_TRUE(sim.players[id].move_fire);
        }
        if (a.cover >= 0) {
            EXPECT_EQ(t.lane(sim, a.position), a.lane) << a.role;
            EXPECT_EQ(sim.nearest_cover(a.position), a.cover);
            // He is on his way there.
            EXPECT_LT(sim.players[id].dest.distance_to(a.position), 1.1);
        }
    }
    EXPECT_EQ(backs, 2);
    // No two jobs share a cover.
    for (const auto& [i, a] : t.assignments)
        for (const auto& [j, b] : t.assignments)
            if (i < j && a.cover >= 0) {
                EXPECT_NE(a.cover, b.cover);
            }
}

TEST(Tactics, WithoutCoverAJobHoldsItsSeat) {
    // Only obstacles in team 0's half: no job finds a first cover.
    Stage st(json::array({module("box", 10, 35, 2, 1, 1.3), module("box", 26, 35, 2, 1, 1.3)}));
    Simulation& sim = st.sim;
    std::array<Vec2, 10> seats;
    for (const SimPlayer& p : sim.players)
        seats[p.id] = p.pos;
    sim.ai_tactics.snake_lane = 0; // kept: this layout has no long low rail
    sim.begin_point();
    EXPECT_EQ(sim.ai_tactics.snake_lane, 0);
    // Only the computer's own base (lane 1) can cover a job there.
    int holding = 0;
    for (int id = 5; id < 10; ++id) {
        const SimPlayer& p = sim.players[id];
        const TacticsAssignment* a = sim.ai_tactics.assignment(id);
        ASSERT_NE(a, nullptr);
        if (a->cover >= 0) {
            EXPECT_EQ(sim.modules[a->cover].id, "base-loin");
            continue;
        }
        ++holding;
        EXPECT_EQ(a->position, seats[id]);
        EXPECT_EQ(p.mode, "hold");
        EXPECT_TRUE(p.path.empty());
        EXPECT_DOUBLE_EQ(p.opening_until, Simulation::OPENING_SECONDS);
        EXPECT_FALSE(p.shooting_paused);
        EXPECT_GE(p.opening_lane.y, sim.rules.longueur_m - 14.0);
    }
    EXPECT_GE(holding, 3);
    Stage plain(json::array({module("box", 10, 12, 2, 1, 1.3), module("box", 26, 35, 2, 1, 1.3)}));
    plain.sim.begin_point();
    EXPECT_EQ(plain.sim.ai_tactics.snake_lane, 2);
}

TEST(Tactics, AdvanceRules) {
    Stage st(computer_half(), false, 1);
    Simulation& sim = st.sim;
    sim.begin_point();
    Tactics& t = sim.ai_tactics;
    const double L = sim.rules.longueur_m;
    int insert = -1, back = -1, anchor = -1;
    for (const auto& [id, a] : t.assignments) {
        if (a.role == "insert") insert = id;
        if (a.role == "back" && a.lane == 2) back = id;
        if (a.role == "anchor") anchor = id;
    }
    ASSERT_GE(insert, 0);
    ASSERT_GE(back, 0);
    // Who may advance when.
    sim.point_time = 10;
    EXPECT_TRUE(t.may_advance(sim, sim.players[5]));
    EXPECT_FALSE(t.may_advance(sim, sim.players[insert]));
    sim.point_time = 18;
    EXPECT_TRUE(t.may_advance(sim, sim.players[insert]));
    EXPECT_FALSE(t.may_advance(sim, sim.players[back]));
    for (int id : {0, 1, 2})
        sim.eliminate(sim.players[id], -1);
    sim.point_time = 27.9;
    EXPECT_FALSE(t.may_advance(sim, sim.players[back]));
    sim.point_time = 28;
    EXPECT_TRUE(t.may_advance(sim, sim.players[back]));

    // Where a back may go: his lane, behind the attacker, never past 0.34 L (his wing is not
    // the snake side, where 0.27 L is the limit).
    SimPlayer& b = sim.players[back];
    const double x = 0.82 * sim.rules.largeur_m; // the middle of his lane
    sim.players[5].dest = {x, 40};
    for (SimPlayer& q : sim.players)
        if (q.team == 1 && q.id != back && q.id != 5) q.dest = {q.pos.x, 1.0};
    EXPECT_TRUE(t.position_allowed(sim, b, {x, 0.33 * L}, -1));
    EXPECT_FALSE(t.position_allowed(sim, b, {x, 0.35 * L}, -1));
    EXPECT_FALSE(t.position_allowed(sim, b, {36 - x, 0.2 * L}, -1)); // the other wing
    sim.players[5].dest = {x, 0.2 * L + 2};
    EXPECT_FALSE(t.position_allowed(sim, b, {x, 0.2 * L}, -1)); // not 3 m behind the attacker
    // Nobody heads for a mate's destination.
    sim.players[5].dest = {x, 40};
    sim.players[anchor].dest = {x + 1, 0.2 * L};
    EXPECT_FALSE(t.position_allowed(sim, b, {x, 0.2 * L}, -1));

    // The attacker falls: the most advanced living player, the insert counted 20 m ahead.
    sim.eliminate(sim.players[5], 0);
    t.may_advance(sim, sim.players[back]);
    EXPECT_EQ(t.attacker, insert);
    EXPECT_EQ(role_of(t, insert), "attack");
    EXPECT_EQ(t.attack_lane, t.lane(sim, sim.players[insert].pos));
}
