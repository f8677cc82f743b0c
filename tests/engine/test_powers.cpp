// Powers: their texts, when they may be used, and the effect of each in a small staged match.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "stage_fixture.h"

using namespace velkora;
using nlohmann::json;
using velkora::test::Stage;

namespace {

// The description "x" is a marker: for the known types the text is built from type, name and
// duration, so it must not appear in the results.
json power(const char* type, const char* name, double duration = 6) {
    return {{"type", type}, {"nom", name}, {"description", "x"}, {"duration", duration}};
}

// Searches both the events already collected while the stage ran and those still waiting in the
// simulation, so it works before and after a run.
bool has_power_text(const Stage& st, int id, const std::string& text) {
    for (const auto* list : {&st.seen, &st.sim.events})
        for (const SimEvent& e : *list)
            if (e.type == EventType::Power && e.id == id && e.text == text) return true;
    return false;
}

// Distance run in one second after a manual move, with or without a power used at once.
double run_one_second(const char* type) {
    Stage st;
    st.go();
    st.put(0, {18, 40});
    // The goal is 16 m away, too far to be reached within the second, so the distance measures
    // speed and is not cut short by arrival.
    EXPECT_TRUE(st.sim.order(0, "move", {18, 24}));
    if (type) {
        st.give_power(0, power(type, "Test"));
        // The last argument is the side that asks; it has to be the team of the player whose power
        // is used.
        EXPECT_TRUE(Powers::activate(st.sim, 0, 0));
    }
    st.run(1.0);
    return st.sim.players[0].pos.distance_to({18, 40});
}

// The pressure that the first ball splashing on his cover puts on a player behind it.
double first_pressure(const char* type) {
    Stage st;
    st.go();
    SimPlayer& shooter = st.put(3, {30, 25});
    SimPlayer& target = st.put(5, {30, 11.1});
    // Kept from shooting, so he cannot take out the shooter before the first ball lands.
    target.shooting_paused = true;
    EXPECT_TRUE(st.sim.order(3, "fire", target.pos, 5));
    // The order named player 5, but the aim is then fixed by hand on his cover. The balls splash
    // on the box instead of hitting him, and pressure is what they cause.
    shooter.fire_target = -1;
    shooter.fire_point = {30, 12}; // the box he hides behind
    if (type) {
        st.give_power(3, power(type, "Test"));
        EXPECT_TRUE(Powers::activate(st.sim, 3, 0));
    }
    // Stops as soon as there is pressure, so the result is that of the first splash and the runs
    // can be compared exactly.
    st.run(3.0, [&] { return target.pressure > 0; });
    return target.pressure;
}

// Mean lateral miss of a player's first shots at a spot 12 m away.
double mean_lateral(bool focus) {
    Stage st;
    st.go();
    SimPlayer& p = st.put(4, {18, 32});
    EXPECT_TRUE(st.sim.order(4, "fire", st.sim.players[5].pos, 5));
    // Dropping the target keeps the aim on one fixed spot, 12 m straight ahead, whatever player 5
    // does.
    p.fire_target = -1;
    p.fire_point = {18, 20};
    if (focus) {
        st.give_power(4, power("focus", "Concentration"));
        EXPECT_TRUE(Powers::activate(st.sim, 4, 0));
    }
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 60 * 3; ++i) {
        // The shot count before and after a single tick tells how many balls are new in that tick.
        const int before = st.count(EventType::Shot, 4);
        st.run(1.0 / 60.0);
        // A new ball is the last of the list (too young to have stopped).
        const int fresh = st.count(EventType::Shot, 4) - before;
        // Goes back from the end of the list over the new balls, and stops at its size in case it
        // holds fewer.
        for (int k = 0; k < fresh && k < static_cast<int>(st.sim.bullets.size()); ++k) {
            const Ball& b = st.sim.bullets[st.sim.bullets.size() - 1 - k];
            // Sideways offset of the ball's line where it passes the aimed spot.
            sum += std::fabs(b.dir.x * 12.0 / std::max(1e-9, -b.dir.y));
            ++n;
        }
    }
    EXPECT_GT(n, 10);
    // A failed EXPECT does not stop the function, so the divisor is kept at 1 or more even without
    // a shot.
    return sum / std::max(1, n);
}

} // namespace

TEST(Powers, Descriptions) {
    struct Case {
        json stats;
        bool brief;
        std::string text;
    };
    // The brief form ends after the first sentence. A duration of 7.9 is shown as 7, a missing one
    // as 6, and a missing name as "Ce joueur". An unknown type falls back on its own description,
    // and an empty power or a value that is no player gives the text for having no power.
    const Case cases[] = {
        {{{"nom", "Ilan"}, {"special", power("sprint", "S", 5)}},
         false,
         "Une fois par match : Ilan court 20 % plus vite pendant 5 secondes. Donne un déplacement puis active S. "
         "Le joueur reste vulnérable. Le bonus ne se cumule pas avec la vitesse du Dump."},
        {{{"nom", "Ilan"}, {"special", power("sprint", "S", 7.9)}},
         true,
         "Une fois par match : Ilan court 20 % plus vite pendant 7 secondes."},
        {{{"special", {{"type", "cover"}}}},
         true,
         "Une fois par match : Ce joueur augmente de 65 % la pression de ses tirs pendant 6 secondes."},
        {{{"nom", "Noa"}, {"special", power("shield", "B")}},
         false,
         "Une fois par match : Noa ignore la prochaine bille reçue, jusqu’à la fin du point. La deuxième touche "
         "l’élimine normalement."},
        {{{"nom", "Noa"}, {"special", power("ghost", "G")}},
         false,
         "Une fois par match : Noa rejoint le coin snake adverse sans être éliminé pendant sa course. Prépare S "
         "avant le départ ou active-le dans les cinq premières secondes. Le joueur redevient vulnérable à "
         "l’arrivée."},
        {{{"nom", "Lina"}, {"special", power("focus", "F", 6)}},
         false,
         "Une fois par match : Lina vise automatiquement et tire avec une grande précision en courant pendant 6 "
         "secondes."},
        {{{"nom", "Lina"}, {"special", power("pressure", "P", 4)}},
         false,
         "Une fois par match : Lina maintient les adversaires sous pression pendant 4 secondes."},
        {{{"nom", "Yanis"}, {"special", Powers::double_definition()}},
         false,
         "Une fois par match : Yanis touche à bout portant jusqu’à deux adversaires proches, puis sort du jeu."},
        {{{"nom", "Yanis"}, {"special", {{"type", "laser"}, {"description", "Son propre texte."}}}},
         false,
         "Son propre texte."},
        {{{"nom", "Yanis"}, {"special", json::object()}},
         false,
         "Pas de super-pouvoir. Entraîne ses compétences pour progresser."},
        {json("pas un joueur"), false, "Pas de super-pouvoir. Entraîne ses compétences pour progresser."},
    };
    // The player's JSON is printed with a failure, since the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(Powers::description(c.stats, c.brief), c.text) << c.stats.dump();
    const json d = Powers::double_definition();
    EXPECT_EQ(d["type"], "double");
    EXPECT_EQ(d["nom"], "Double impact");
    EXPECT_EQ(d["duration"], 8);
    EXPECT_EQ(d["targets"], 2);
}

TEST(Powers, AvailabilityAndTheAskingSide) {
    // Unlike the default stage below, this one has a coach on both sides, so the powers of team 1
    // can be used too.
    Stage st(velkora::test::stage_modules(), false, 5, true);
    Simulation& sim = st.sim;
    st.give_power(5, power("sprint", "Départ"));
    st.give_power(2, power("ghost", "Fantôme"));
    // In preparation only the ghost may be used (armed); the other powers wait for the point.
    EXPECT_FALSE(Powers::available(sim, sim.players[5]));
    EXPECT_TRUE(Powers::available(sim, sim.players[2]));
    sim.start_countdown();
    // The ghost can be armed in preparation, but the countdown closes that chance as well.
    EXPECT_FALSE(Powers::available(sim, sim.players[2]));
    st.go();
    // The network peer's command for team 1 cannot spend a power of team 0, nor the reverse.
    EXPECT_FALSE(Powers::activate(sim, 5, 0));
    EXPECT_FALSE(Powers::activate(sim, 2, 1));
    // There are ten players, 0 to 9; an id beyond them is refused before it can be used as an
    // index.
    EXPECT_FALSE(Powers::activate(sim, 10, 1));
    EXPECT_TRUE(Powers::activate(sim, 5, 1));
    // Used powers are kept by side and slot: player 5 is slot 0 of team 1.
    EXPECT_TRUE(sim.enemy_powers_used[0]);
    EXPECT_FALSE(Powers::activate(sim, 5, 1)); // once per match
    // The refused attempt of the other side has not spent the ghost of player 2.
    EXPECT_FALSE(sim.powers_used[2]);

    // A computer-coached player never sees his power.
    Stage local;
    local.give_power(6, power("sprint", "Départ"));
    local.go();
    EXPECT_FALSE(Powers::available(local.sim, local.sim.players[6]));
    // No asking side is named here, and the call is still refused: it is the computer coach that
    // rules it out, not the side.
    EXPECT_FALSE(Powers::activate(local.sim, 6));
    EXPECT_TRUE(Powers::definition(local.sim.players[6]).empty());
    EXPECT_FALSE(Powers::definition(local.sim.players[0]).empty()); // the roster's sprint
}

TEST(Powers, SprintRunsFasterForItsDuration) {
    const double plain = run_one_second(nullptr);
    const double sprint = run_one_second("sprint");
    // Both runs have the same start and goal, so 20 percent more speed shows directly as 20
    // percent more distance.
    EXPECT_NEAR(sprint / plain, 1.2, 0.02);

    Stage st;
    st.go();
    SimPlayer& p = st.put(0, {18, 40});
    ASSERT_TRUE(Powers::activate(st.sim, 0, 0)); // the roster's "Départ canon", 5 s
    EXPECT_TRUE(has_power_text(st, 0, "Ilan Maréchal · Départ canon"));
    // 4.9 s is just inside the 5 s of the power; the 0.2 s that follow carry it just past the end.
    st.run(4.9);
    EXPECT_EQ(p.power_active, "sprint");
    EXPECT_EQ(p.status, "S · Départ canon");
    st.run(0.2);
    EXPECT_EQ(p.power_active, "");
    // The end of the effect does not give the power back: it stays used for the match.
    EXPECT_FALSE(Powers::available(st.sim, p));
}

TEST(Powers, CoverAndPressureStrengthenEachBall) {
    const double plain = first_pressure(nullptr);
    ASSERT_GT(plain, 0);
    // The 65 percent promised in the description is a factor of 1.65. Because one splash is
    // measured in an otherwise equal run, the ratio can be checked almost exactly.
    EXPECT_NEAR(first_pressure("cover") / plain, 1.65, 1e-9);
    EXPECT_NEAR(first_pressure("pressure") / plain, 2.2, 1e-9);
}

TEST(Powers, FocusTightensTheAimAndShootsForALastSurvivor) {
    const double plain = mean_lateral(false), focus = mean_lateral(true);
    // Focus must cut the mean sideways miss to less than three tenths of the ordinary one.
    EXPECT_LT(focus, 0.3 * plain);

    // The last survivor of a coached side waits for orders, unless his focus runs.
    for (bool focus_on : {false, true}) {
        Stage st;
        st.go();
        // Takes out the four team-mates, so that player 4 is the last one of his side.
        for (int id = 0; id < 4; ++id)
            st.sim.eliminate(st.sim.players[id], -1);
        SimPlayer& p = st.put(4, {18, 30});
        // The opponent stands 11 m away and does not shoot, so he cannot end the test by hitting
        // the survivor.
        st.put(5, {18, 19}).shooting_paused = true;
        if (focus_on) {
            st.give_power(4, power("focus", "Concentration", 6));
            ASSERT_TRUE(Powers::activate(st.sim, 4, 0));
        }
        st.run(3.0);
        if (focus_on)
            EXPECT_GT(st.count(EventType::Shot, 4), 5);
        else
            EXPECT_EQ(st.count(EventType::Shot, 4), 0);
        // With focus he has a target or has already taken out player 5, so both outcomes count.
        // Without it neither may happen.
        EXPECT_EQ(p.target >= 0 || !st.sim.players[5].alive, focus_on);
    }
}

TEST(Powers, ShieldAbsorbsOneBall) {
    Stage st;
    st.go();
    SimPlayer& p = st.put(1, {18, 30});
    st.put(5, {18, 20}).shooting_paused = true;
    // No power is handed out here: the shield is the one player 1 has in the roster.
    ASSERT_TRUE(Powers::activate(st.sim, 1, 0));
    EXPECT_EQ(p.shield, 1);
    st.ball_at(5, 1);
    st.run(0.1);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.shield, 0);
    // The ball that uses up the shield also ends the power at once, without waiting for the end of
    // the point.
    EXPECT_EQ(p.power_active, "");
    EXPECT_TRUE(has_power_text(st, 1, "Noa Lefèvre efface sa première touche et reste en jeu !"));
    ASSERT_NE(st.last(EventType::Impact), nullptr);
    // The stopped ball still gives an impact event, with -1 because it struck no obstacle.
    EXPECT_EQ(st.last(EventType::Impact)->bunker, -1);
    // The same ball once more, now without a shield, must take him out.
    st.ball_at(5, 1);
    st.run(0.1);
    EXPECT_FALSE(p.alive);
}

TEST(Powers, GhostArmedRunsUntouchableToTheSnakeCorner) {
    Stage st;
    Simulation& sim = st.sim;
    st.give_power(2, power("ghost", "Snake fantôme"));
    SimPlayer* p = &sim.players[2];
    ASSERT_TRUE(Powers::activate(sim, 2, 0));
    EXPECT_TRUE(p->power_armed);
    // In preparation each call switches between armed and not armed. After three calls he is
    // armed, and there is one message for each change.
    ASSERT_TRUE(Powers::activate(sim, 2, 0));
    EXPECT_FALSE(p->power_armed);
    ASSERT_TRUE(Powers::activate(sim, 2, 0));
    EXPECT_FALSE(sim.powers_used[2]); // arming does not use it
    std::vector<std::string> texts;
    for (const SimEvent& e : sim.events)
        if (e.type == EventType::Power) texts.push_back(e.text.str());
    EXPECT_EQ(texts, (std::vector<std::string>{"Snake fantôme préparé pour le départ.", "Snake fantôme désarmé.",
                                               "Snake fantôme préparé pour le départ."}));
    st.go({2});
    p = &sim.players[2];
    // Nobody calls activate after the start: an armed ghost sets off by itself, and this is the
    // moment when the power counts as used.
    EXPECT_EQ(p->power_active, "ghost");
    EXPECT_TRUE(sim.powers_used[2]);
    EXPECT_FALSE(p->power_armed);
    EXPECT_EQ(p->mode, "power");
    // His destination: the obstacle of the opponents' snake corner (x >= 24, depth <= 14).
    ASSERT_FALSE(p->path.empty());
    // The destination is a spot beside an obstacle, so the obstacle is looked up from it before
    // its place is compared with the corner.
    const int corner = sim.nearest_cover(p->dest);
    ASSERT_GE(corner, 0);
    EXPECT_GE(sim.modules[corner].x, 24.0);
    EXPECT_LE(sim.modules[corner].y, 14.0);
    EXPECT_FALSE(sim.order(2, "hold")); // the coach's orders wait for the arrival
    st.run(1.0);
    // A ball sent at him during the run must leave him in the game.
    st.ball_at(7, 2);
    st.run(0.1);
    EXPECT_TRUE(p->alive);
    // Waits up to 8 s but stops on arrival, when the active power is cleared.
    st.run(8.0, [&] { return p->power_active.empty(); });
    EXPECT_EQ(p->power_active, "");
    EXPECT_TRUE(has_power_text(st, 2, std::string(p->attr.nom.view()) + " est arrivé à couvert dans le coin adverse."));
    EXPECT_LT(p->pos.distance_to(p->dest), 0.1);
    EXPECT_GT(p->cover_pause, 5.0);
    // A ball from an opponent whose last 2 m to him are open.
    int from = -1;
    for (int id = 5; id < 10 && from < 0; ++id) {
        // The direction points from the opponent to him. The line is tested from 2 m in front of
        // him, at 0.6 of his height, so that his new cover does not stop the ball and hide the
        // result.
        const Vec2 dir = (p->pos - sim.players[id].pos).normalized();
        if (sim.line_clear(p->pos - dir * 2.0, 0.6 * p->height, p->pos, 0.6 * p->height)) from = id;
    }
    ASSERT_GE(from, 0);
    st.ball_at(from, 2);
    st.run(0.1);
    EXPECT_FALSE(p->alive); // vulnerable again

    // During play the ghost may start in the first five seconds only.
    for (double t : {5.0, 5.01}) {
        // A new stage for each time, because a successful use would spend the power. The limit
        // itself still counts: 5.0 is accepted and 5.01 refused.
        Stage late;
        late.give_power(3, power("ghost", "Snake fantôme"));
        late.go();
        late.sim.point_time = t;
        EXPECT_EQ(Powers::activate(late.sim, 3, 0), t <= 5.0) << t;
    }
}

TEST(Powers, DoubleTakesOutTwoThenItsUser) {
    Stage st;
    Simulation& sim = st.sim;
    st.give_power(2, Powers::double_definition());
    st.go();
    SimPlayer& p = st.put(2, {18, 30});
    // Player 5 is 7 m away and player 6 nearly 10 m, so the nearer one must be chosen first.
    st.put(5, {18, 23}).shooting_paused = true;
    st.put(6, {22, 21}).shooting_paused = true;
    ASSERT_TRUE(Powers::activate(sim, 2, 0));
    // The goal is the number of hits after which the run is over, two as long as two opponents or
    // more are left.
    EXPECT_EQ(p.power_goal, 2);
    EXPECT_EQ(p.power_target, 5);
    EXPECT_FALSE(p.path.empty());
    st.ball_at(5, 2);
    st.run(0.1);
    EXPECT_TRUE(p.alive); // untouchable during the run
    st.run(8.0, [&] { return !p.alive; });
    EXPECT_FALSE(p.alive);
    EXPECT_FALSE(sim.players[5].alive);
    EXPECT_FALSE(sim.players[6].alive);
    EXPECT_EQ(st.count(EventType::PowerHit, 2), 2);
    int by_him = 0;
    for (const SimEvent& e : st.seen)
        if (e.type == EventType::Elimination) {
            // His own exit at the end of the run is credited to nobody, so it must not be taken
            // for a hit.
            if (e.id == 2) {
                EXPECT_EQ(e.shooter, -1);
            }
            // The comparison adds 1 for each elimination that names him as the shooter; the two
            // victims make 2, in line with his match statistics.
            by_him += e.shooter == 2;
        }
    EXPECT_EQ(by_him, 2);
    EXPECT_EQ(sim.match_stats[2].hits, 2);
}

TEST(Powers, DoubleRetargetsAndStopsAtTheLastOpponent) {
    Stage st;
    Simulation& sim = st.sim;
    st.give_power(2, Powers::double_definition());
    st.go();
    // Two opponents remain, so the goal is still two hits when the run starts.
    for (int id : {7, 8, 9})
        sim.eliminate(sim.players[id], -1);
    SimPlayer& p = st.put(2, {18, 30});
    // From y 30 the distances are 8 m to player 5 and 10 m to player 6, so player 5 is the first
    // target.
    st.put(5, {18, 22}).shooting_paused = true;
    st.put(6, {24, 22}).shooting_paused = true;
    ASSERT_TRUE(Powers::activate(sim, 2, 0));
    EXPECT_EQ(p.power_target, 5);
    // His target falls to a team-mate: he turns to the nearest remaining opponent at once.
    sim.eliminate(sim.players[5], 3);
    EXPECT_EQ(p.power_goal, 2);
    // The new target is chosen in the player's next tick and not inside eliminate, so one step is
    // needed before it can be seen.
    st.run(1.0 / 60.0);
    EXPECT_EQ(p.power_target, 6);
    // He heads for a spot near the new opponent, not for the exact position.
    EXPECT_LT(p.dest.distance_to(sim.players[6].pos), 2.7);
    st.run(8.0, [&] { return !p.alive; });
    EXPECT_FALSE(sim.players[6].alive);
    EXPECT_FALSE(p.alive);
    // The goal was two, but one hit is all he can still make. The run has to end there instead of
    // waiting for a second victim.
    EXPECT_EQ(st.count(EventType::PowerHit, 2), 1);

    // With one opponent left the goal is one hit.
    Stage one;
    one.give_power(2, Powers::double_definition());
    one.go();
    for (int id : {6, 7, 8, 9})
        one.sim.eliminate(one.sim.players[id], -1);
    one.put(2, {18, 30});
    one.put(5, {18, 24}).shooting_paused = true;
    ASSERT_TRUE(Powers::activate(one.sim, 2, 0));
    EXPECT_EQ(one.sim.players[2].power_goal, 1);
}

TEST(Powers, StalledRunsEnd) {
    // The double's target is shut in a pen nobody can reach: the run stops, and so does he.
    json modules = velkora::test::stage_modules();
    // Four walls 2.5 m high around the point (21, 8). They overlap at the corners, which leaves no
    // gap to walk through.
    for (const json& m : {velkora::test::module("box", 21, 5, 7, 0.6, 2.5),
                          velkora::test::module("box", 21, 11, 7, 0.6, 2.5),
                          velkora::test::module("box", 17.8, 8, 0.6, 6.6, 2.5),
                          velkora::test::module("box", 24.2, 8, 0.6, 6.6, 2.5)})
        modules.push_back(m);
    Stage st(modules);
    Simulation& sim = st.sim;
    st.give_power(2, Powers::double_definition());
    st.go();
    SimPlayer& p = st.put(2, {18, 30});
    SimPlayer& t = st.put(5, {18, 22});
    t.shooting_paused = true;
    ASSERT_TRUE(Powers::activate(sim, 2, 0));
    // The target is moved into the pen after the power has started, so the run begins with an
    // opponent in the open and then loses every way to him.
    t.pos = t.anchor = t.dest = {21, 8};
    // The time allowed is the stall limit plus 5 s; the run stops earlier once he is out.
    st.run(1.0 + 4 + Powers::STALL_SECONDS, [&] { return !p.alive; });
    EXPECT_FALSE(p.alive);
    // The stalled run costs its user his place but must not count as a hit on the target.
    EXPECT_TRUE(t.alive);
    // He may not be taken out before the stall time has passed, or a slow but moving run would be
    // cut off too.
    EXPECT_GT(sim.point_time, Powers::STALL_SECONDS);

    // A ghost whose route does not progress turns back into an ordinary player.
    Stage g;
    g.give_power(3, power("ghost", "Snake fantôme"));
    g.go();
    SimPlayer& q = g.put(3, {18, 40});
    ASSERT_TRUE(Powers::activate(g.sim, 3, 0));
    // The route exists but the wait keeps him from starting it, so there is no progress although
    // the power is active.
    q.reaction = 1000; // never sets off
    g.run(Powers::STALL_SECONDS + 0.2);
    EXPECT_EQ(q.power_active, "");
    EXPECT_TRUE(q.path.empty());
    // Orders are refused during a ghost run. That this one is accepted shows that he is under the
    // coach's control again, and the ball that follows shows that he can be hit.
    EXPECT_TRUE(g.sim.order(3, "hold"));
    g.ball_at(7, 3);
    g.run(0.1);
    EXPECT_FALSE(q.alive);
}
