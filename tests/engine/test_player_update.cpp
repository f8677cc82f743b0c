// The live tick of a player: reaction delay, jumps and landing, crawling, stance in cover,
// reload speed, orders on a fallen target, and target acquisition.
#include <gtest/gtest.h>

#include "sim_fixture.h"

using namespace velkora;
using velkora::test::data_with_modules;
using velkora::test::module;
using velkora::test::official_data;
using velkora::test::run;

namespace {
// A live point on a small field of our own, the computer side out of the way.
void quiet_point(Simulation& sim, const MatchData& d) {
    // ASSERT_ macros return from the function they stand in, so this helper has to return void.
    // The arguments pick layout 0, difficulty row 1 and seed 3.
    ASSERT_TRUE(sim.setup(d, 0, 1, 3));
    sim.begin_point();
    // Player 5 is left standing, so the computer side is not wholly eliminated and the point can
    // go on. A shooter of -1 credits the eliminations to nobody.
    for (int id = 6; id < 10; ++id)
        sim.eliminate(sim.players[id], -1);
    // Starting the point and taking out four players may queue events; the tests begin with an
    // empty list.
    sim.events.clear();
}
} // namespace

TEST(PlayerUpdate, AutomaticMoveWaitsItsReaction) {
    Simulation sim;
    quiet_point(sim, data_with_modules({module("box", 10, 35, 2, 1, 1.2), module("box", 26, 10, 2, 1, 1.2)}));
    SimPlayer& p = sim.players[0];
    p.shooting_paused = false;
    ASSERT_TRUE(sim.move(p, {18, 30}, false));
    // Copied because p refers to the live player, and the full delay is needed again after the
    // simulation has advanced.
    const double reaction = p.reaction;
    // Better vision shortens the wait: at vision 50 half of the bonus comes off the base delay, at
    // 100 the whole bonus.
    EXPECT_NEAR(reaction,
                sim.rules.delai_reaction_base - p.attr.vision / 100 * sim.rules.delai_reaction_bonus, 1e-12);
    const Vec2 start = p.pos;
    sim.step(1.0 / 60.0);
    // One tick is shorter than the delay, so position, stance and status must still be those of a
    // player at rest, although his move has been accepted.
    EXPECT_EQ(p.pos, start);
    EXPECT_EQ(p.stance, "Debout");
    EXPECT_TRUE(p.status == "À couvert" || p.status == "En appui") << p.status.c_str();
    run(sim, reaction + 0.1);
    EXPECT_GT(p.pos.distance_to(start), 0.1);
    EXPECT_EQ(p.status, "Progression");
}

TEST(PlayerUpdate, JumpOverARailAndAMoveMadeOnLanding) {
    Simulation sim;
    // The rail is 16 m long and turned by 90 degrees, so it lies across the straight way from y 33
    // to y 27. That is why the route is expected to hold exactly one vault.
    quiet_point(sim, data_with_modules(
                         {module("snake", 18, 30, 0.8, 16, 0.8, 90), module("box", 26, 10, 2, 1, 1.2)}));
    SimPlayer& p = sim.players[2];
    p.pos = p.anchor = p.dest = {18, 33};
    ASSERT_TRUE(sim.order(2, "move", {18, 27}, -1, 0));
    ASSERT_EQ(p.vaults.size(), 1u);
    int steps = 0;
    // The limit of 300 ticks, 5 seconds, turns a jump that does not come into a failed assertion
    // instead of an endless loop.
    while (!p.jumping() && steps++ < 300)
        sim.step(1.0 / 60.0);
    ASSERT_TRUE(p.jumping());
    // Read while the jump is under way, to be compared with the highest lift seen once he has
    // landed.
    const double height = p.jump_height;
    // A manual move during the jump is queued and made on landing.
    ASSERT_TRUE(sim.order(2, "move", {10, 25}, -1, 0));
    EXPECT_TRUE(p.pending_move);
    int jump_steps = 0;
    double top = 0;
    while (p.jumping()) {
        sim.step(1.0 / 60.0);
        top = std::max(top, p.lift);
        ++jump_steps;
        // The step just made may have landed him, so the jump status is expected only if he is
        // still in the air.
        if (p.jumping()) {
            EXPECT_EQ(p.status, "Franchissement");
        }
    }
    // The jump ends on a whole tick, so its measured length may differ from the planned one by up
    // to a tick and a half.
    EXPECT_NEAR(jump_steps / 60.0, p.jump_duration, 1.5 / 60.0);
    EXPECT_NEAR(top, height, 0.01);
    EXPECT_FALSE(p.pending_move);
    // The destination may be shifted a little from the ordered spot, hence the 3 m. The path that
    // is not empty shows that the queued move was really started on landing.
    EXPECT_LT(p.dest.distance_to({10, 25}), 3.0);
    EXPECT_FALSE(p.path.empty());
}

TEST(PlayerUpdate, CrawlingAlongALongRail) {
    Simulation sim;
    quiet_point(
        sim, data_with_modules({module("snake", 5, 22.5, 0.8, 12, 0.8), module("box", 26, 30, 2, 1, 1.2)}));
    SimPlayer& p = sim.players[1];
    // A tap beside the rail sends him to its side; along it he crawls.
    p.pos = p.anchor = p.dest = {5 + 0.4 + sim.rules.rayon_m + 0.2, 26};
    // He starts out already attached to rail 0. The rail covers y 16.5 to 28.5, so both his place
    // at 26 and the ordered 19 lie beside it, and the order must keep that attachment.
    p.crawl_cover = 0;
    ASSERT_TRUE(sim.order(1, "move", {5.7, 19}, -1, 0));
    EXPECT_EQ(p.crawl_cover, 0);
    run(sim, 0.3);
    ASSERT_TRUE(sim.crawling(p));
    EXPECT_EQ(p.status, "Rampe le long du boudin");
    EXPECT_EQ(p.stance, "Rampe");
    // His upright running speed: base plus the share given by his speed attribute, times 1.08.
    // Crawling takes 48 percent of it, and the tiredness factor comes in once endurance has run
    // out.
    const double full = (sim.rules.vitesse_base + p.attr.vitesse / 100 * sim.rules.vitesse_bonus) * 1.08;
    EXPECT_NEAR(p.speed, full * 0.48 * (p.endurance <= 0 ? sim.rules.fatigue_vitesse : 1.0), 0.05);
    // Crawling must keep him lower than the rail: at most 85 percent of its 0.8 m, which is 0.68
    // m.
    EXPECT_LE(p.height, 0.85 * 0.8 + 1e-9);
}

TEST(PlayerUpdate, StanceBehindLowAndVeryLowCover) {
    Simulation sim;
    quiet_point(sim,
                data_with_modules({module("box", 10, 35, 3, 1, 1.3), module("box", 26, 35, 1.5, 1.5, 0.5)}));
    SimPlayer& p = sim.players[3];
    // Not tucked, not peeking: no target, shooting on, at the start of his peek cycle.
    auto settle = [&](Vec2 at) {
        // Position, anchor and destination move together so that he counts as standing there.
        // Cover is reset to -1, so the index checked afterwards has to be found by the tick
        // itself.
        p.pos = p.anchor = p.dest = at;
        p.cover = -1;
        p.mode = "hold";
        p.shooting_paused = false;
        p.target = -1;
        p.think = 100;
        p.snap = 0;
        sim.step(1.0 / 60.0);
    };
    // Half the depth of the box plus a gap of 0.5 m puts him at y 34, close behind a box 1.3 m
    // high. The second box is 0.5 m high, too low for crouching, so there he lies down.
    settle({10, 35 - 0.5 - 0.5});
    EXPECT_EQ(p.cover, 0);
    EXPECT_EQ(p.stance, "Accroupi");
    EXPECT_NEAR(p.height, p.standing * sim.rules.hauteur_accroupi, 1e-9);
    settle({26, 35 - 0.75 - 0.5});
    EXPECT_EQ(p.cover, 1);
    EXPECT_EQ(p.stance, "Au sol");
    EXPECT_NEAR(p.height, p.standing * sim.rules.hauteur_rampant, 1e-9);
}

TEST(PlayerUpdate, ReloadSpeedFollowsTheTap) {
    double lengths[3];
    const double rates[3] = {1.0, 1.18, 0.88};
    // A fresh simulation for each rate keeps ammunition and reload state from carrying over.
    for (int k = 0; k < 3; ++k) {
        Simulation sim;
        quiet_point(sim, data_with_modules({module("box", 10, 35, 2, 1, 1.2)}));
        SimPlayer& p = sim.players[0];
        p.ammo = 0;
        ASSERT_TRUE(sim.reload(p));
        p.reload_rate = rates[k];
        // The player's own tick only, so that nothing else of the point interferes.
        int steps = 0;
        // The cap of 1000 ticks ends the loop even if the reload does not finish.
        while (p.reloading() && steps < 1000) {
            sim.update_player(p, 1.0 / 60.0);
            ++steps;
        }
        lengths[k] = steps / 60.0;
        // One reload brings in at most a pod, and no more than the loader holds, whatever its
        // speed.
        EXPECT_EQ(p.ammo, std::min(sim.rules.loader, sim.rules.capacite_pod));
    }
    EXPECT_LT(lengths[1], lengths[0]);
    EXPECT_GT(lengths[2], lengths[0]);
}

TEST(PlayerUpdate, FireOrderGoesOnAtAFallenTargetsLastPosition) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 3));
    install_headless_plans(sim);
    sim.begin_point();
    run(sim, 3);
    int shooter = -1, target = -1;
    // Takes the first living player who has finished his route, so that the shot is ordered from a
    // standing position.
    for (int id = 0; id < 5 && shooter < 0; ++id)
        if (sim.players[id].alive && sim.players[id].path.empty()) shooter = id;
    for (int id = 5; id < 10 && target < 0; ++id)
        if (sim.players[id].alive) target = id;
    ASSERT_GE(shooter, 0);
    ASSERT_GE(target, 0);
    ASSERT_TRUE(sim.order(shooter, "fire", sim.players[target].pos, target, 0));
    run(sim, 0.2);
    // Copied before the elimination, because the order must go on at the place where the target
    // stood when he fell.
    const Vec2 last = sim.players[target].pos;
    sim.eliminate(sim.players[target], -1);
    sim.step(1.0 / 60.0);
    const SimPlayer& p = sim.players[shooter];
    // The opponents shoot too during these ticks. A fallen shooter has no order left to check, so
    // the test is skipped rather than failed.
    if (!p.alive) GTEST_SKIP() << "shooter eliminated meanwhile";
    EXPECT_EQ(p.fire_target, -1);
    EXPECT_TRUE(p.fire_order);
    EXPECT_EQ(p.fire_point, last);
}

TEST(PlayerUpdate, ComputerPlayersAcquireMoreSlowly) {
    Simulation sim;
    ASSERT_TRUE(sim.setup(official_data(), 0, 1, 3));
    sim.begin_point();
    SimPlayer& human = sim.players[0];
    SimPlayer& computer = sim.players[5];
    // Put both in the open facing each other, with the same vision.
    for (SimPlayer* p : {&human, &computer}) {
        p->attr.vision = 50;
        p->was_visible = false;
        p->opening_until = 0;
        p->mode = "hold";
    }
    human.pos = human.anchor = human.dest = {18, 25};
    computer.pos = computer.anchor = computer.dest = {18, 20};
    human.target = 5;
    computer.target = 0;
    sim.step(1.0 / 60.0);
    // With vision 50 the factor is 1.25 - 0.25 = 1, so the base equals the acquisition time of the
    // rules.
    const double base = sim.rules.acquisition_tir_s * (1.25 - 50 / 200.0);
    EXPECT_NEAR(human.acquire, base, 1e-9);
    // Vision is equal on both sides, so the difference comes from the reaction factor of
    // difficulty row 1 and a further 1.75.
    EXPECT_NEAR(computer.acquire, base * sim.rules.difficultes[1].reaction * 1.75, 1e-9);
}
