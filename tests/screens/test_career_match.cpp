/*
 * Runs career matches through the shell and checks what the result modal pays, saves and hands to
 * the live-ops service. CareerMatch::start() builds a new game over an emptied user folder and
 * keeps a raw pointer to the recorder that the game then owns. end_match() forces the deciding
 * point so that the frame loop opens the result, while the tests that go by taps from the home
 * page play the match out. Outcomes are read from the modal's texts, from the club state in memory
 * and from the saved club, so a reward that reached only one of them is caught.
 */
#include <algorithm>

#include "career_fixture.h"
#include "engine/simulation.h"
#include "platform/files/save_file.h"
#include "ravu/json_rules.h"
#include "ravu/progression.h"
#include "screens/experience_ui.h"
#include "shell/match/match_report.h"
#include "shell/service_set.h"

namespace velkora::test {
namespace {

// The live-ops port: what the result modal hands over.
class LiveOps : public ServiceSet {
public:
    // An empty token stands for no login. The result is still collected then, but the tests expect
    // nothing to be sent.
    std::string token() const override { return signed_in ? "jeton" : ""; }
    // The context is copied into the record, so later changes to the game's career context do not
    // alter what was handed over.
    void collect(const Simulation& sim, const json& context) override {
        collected.push_back({{"id", sim.match_id}, {"context", context}});
    }
    void process_pending() override { ++sent; }
    bool signed_in = false;
    json collected = json::array();
    int sent = 0;
};

class CareerMatch : public CareerTest {
protected:
    // Not owned: it points into the running game, so it is dead after game.reset() until start()
    // sets it again.
    LiveOps* ops = nullptr;
    void start(const json& c, bool signed_in = false) {
        // A fresh user folder for each run of a table.
        game.reset();
        // Emptied only after the old game is gone, so that game cannot write into the folder of
        // the next run.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto services = std::make_unique<LiveOps>();
        services->signed_in = signed_in;
        // Taken before the move below, which leaves services null.
        ops = services.get();
        shown({}, std::move(services));
        frame(0);
        use(c);
    }
    // Ends the running match for `winner` and lets the frame loop open the result.
    void end_match(Simulation* s, int winner) {
        // A match still in preparation has no point to end, so one is begun first.
        if (s->phase == "prep") s->begin_point();
        // The winner is put one point short and then given the last one. With a race to 2 and
        // winner 0, the score goes from 1-0 to 2-0.
        const int almost = s->rules.score_victoire - 1;
        s->score = winner == 0 ? std::array<int, 2>{almost, 0} : std::array<int, 2>{0, almost};
        s->end_point(winner, "Dernier joueur éliminé");
        frames(2);
    }
    // Finds the reward line by its wording, and returns an empty string when the modal shows none,
    // as in a test mode.
    std::string line() {
        for (QLabel* l : game->modal->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("XP POUR LE RAVU")) ||
                l->text().startsWith(QStringLiteral("Récompense")))
                return l->text().toStdString();
        return {};
    }
    // The id is wrapped in json so that it compares with the list's entries as a json string.
    static long count(const json& list, const std::string& id) {
        return std::count(list.begin(), list.end(), json(id));
    }
};

TEST_F(CareerMatch, ResultHandsTheMatchToLiveOpsOnce) {
    for (const bool signed_in : {false, true}) {
        SCOPED_TRACE(signed_in);
        // The arguments are league, season and number of results already in, so this career has
        // two results and its next match has index 2.
        start(career(0, 1, 2), signed_in);
        ASSERT_TRUE(game->start_career_match());
        Simulation* s = game->engine_sim();
        ASSERT_NE(s, nullptr);
        // Copied before the match ends, to be compared with what the modal hands over.
        const json context = game->career_context;
        end_match(s, 0);
        ASSERT_TRUE(titled("FIN DU MATCH"));
        ASSERT_EQ(ops->collected.size(), 1u);
        EXPECT_EQ(ops->collected[0]["id"], s->match_id);
        EXPECT_EQ(ops->collected[0]["context"], context);
        EXPECT_EQ(ops->collected[0]["context"]["index"], 2);
        frames(1);
        EXPECT_EQ(ops->sent, signed_in ? 1 : 0) << "sent with a login only";
        EXPECT_EQ(line(), "+1 CRÉDIT · +50 XP POUR LE RAVU");
        // Reopened: nothing more paid or handed over.
        const json state = game->ravu.state;
        // Opens the result of the same finished match a second time; credits, XP and both recorder
        // counts must stay as they were.
        game->show_result();
        frames(2);
        EXPECT_EQ(ops->collected.size(), 1u);
        EXPECT_EQ(ops->sent, signed_in ? 1 : 0);
        EXPECT_EQ(game->ravu.state["credits"], state["credits"]);
        EXPECT_EQ(game->ravu.state["xp"], state["xp"]);
        EXPECT_EQ(line(), "+1 CRÉDIT · +50 XP POUR LE RAVU");
        // The saved list holds the match id once, although the result was opened twice.
        EXPECT_EQ(count(saved_club()["rewarded"], s->match_id), 1);
        game.reset();
    }
}

TEST_F(CareerMatch, UnpaidRewardSaysSoAndIsPaidAtTheNextOpening) {
    start(career(0, 1, 0), true);
    ASSERT_TRUE(game->start_career_match());
    Simulation* s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    const json before = game->ravu.state;
    // Makes the save fail at its rename step. The reward is saved while end_match() runs its
    // frames, so the fault is set before that call and lifted only after it.
    files::inject_save_fault(files::SaveStep::Rename);
    end_match(s, 1);
    files::inject_save_fault(std::nullopt);
    ASSERT_TRUE(titled("FIN DU MATCH"));
    EXPECT_EQ(line(), "Récompense non enregistrée : elle sera réessayée.");
    capture("result-unpaid");
    // Nothing is handed to live ops while the reward is not on disk.
    EXPECT_TRUE(ops->collected.empty());
    frames(1);
    EXPECT_EQ(ops->sent, 0);
    // The failed save also leaves the state in memory unpaid, so the next opening can pay the full
    // amount without counting it twice.
    EXPECT_EQ(game->ravu.state["xp"], before["xp"]);
    EXPECT_EQ(Progression::results_of(game->ravu.state["career"]), 0);

    // The second opening tries the save again, now without the fault: the lost match pays its 20
    // XP, the results go from 0 to 1 and the hand-over happens.
    game->show_result();
    frames(2);
    EXPECT_EQ(line(), "+20 XP POUR LE RAVU") << "a lost match pays no credit";
    EXPECT_EQ(ops->collected.size(), 1u);
    EXPECT_EQ(Progression::results_of(saved_club()["career"]), 1);

    // A test mode pays nothing and hands nothing over; with no reward recorded its line is the paint line.
    game.reset();
    start(career(0, 1, 0), true);
    // Set after start(), which makes a new game, and before the match begins.
    game->qa_mode = "match";
    ASSERT_TRUE(game->start_career_match());
    s = game->engine_sim();
    end_match(s, 0);
    frames(1);
    EXPECT_TRUE(ops->collected.empty());
    EXPECT_EQ(ops->sent, 0);
    // Neither reward wording is on the modal, so the helper finds no label.
    EXPECT_EQ(line(), "");
    QLabel* paint = game->modal->findChild<QLabel*>(QStringLiteral("ReportLine"));
    ASSERT_NE(paint, nullptr);
    EXPECT_TRUE(paint->text().endsWith(QStringLiteral(" joueurs encore en vie")))
        << paint->text().toStdString();
    EXPECT_EQ(Progression::results_of(game->ravu.state["career"]), 0);
}

// A career match that cannot start leaves everything as it was: the finished match on screen,
// the level, the career context; the reason is shown and no round is announced.
TEST_F(CareerMatch, AMatchThatCannotStartLeavesThePreviousOneAlone) {
    // One way to make the start fail. undo is set only for the save fault, which lives outside the
    // game and would spoil the next run; the other causes vanish with the game they changed.
    struct Cause {
        const char* name;
        std::function<void(Main&)> apply;
        std::function<void(Main&)> undo;
        const char* reason;
    };
    const std::vector<Cause> causes = {
        {"four starters", [](Main& g) { g.ravu.state["squad"].erase(g.ravu.state["squad"].end() - 1); },
         nullptr, "Choisis cinq joueurs avant de lancer le match."},
        {"no opponents",
         [](Main& g) {
             // The club's own squad is spared so that the lineup stays valid. The other players
             // move to tier 2, which leaves too few opponents for this division.
             for (json& p : g.ravu.catalogue["players"])
                 if (!jr::list_has(g.ravu.state["squad"], p["id"])) p["strength_tier"] = 2;
         },
         nullptr, "Adversaires introuvables : il faut cinq joueurs différents disponibles à ce niveau."},
        {"a failed layout commit", [](Main&) { files::inject_save_fault(files::SaveStep::Rename); },
         [](Main&) { files::inject_save_fault(std::nullopt); }, "Impossible de valider la sauvegarde."},
        {"an incomplete AI squad",
         [](Main& g) {
             json& c = g.ravu.state["career"];
             // Works out the squad of the coming opponent and keeps a copy, then retires its first
             // player, which leaves that team one short.
             const json squad = Progression::ai_team(c, Progression::opponent(c), &g.ravu.catalogue)["squad"];
             for (json& p : g.ravu.catalogue["players"])
                 if (p["id"] == squad[0]) p["retired"] = true;
         },
         nullptr, "Effectif IA incomplet : vérifie les joueurs de cette division dans l’administration."},
    };
    for (const Cause& cause : causes) {
        // Each cause is tried from the league page and from a finished match: 4 causes x 2
        // starting points = 8 runs.
        for (const bool from_result : {false, true}) {
            SCOPED_TRACE(std::string(cause.name) +
                         (from_result ? " from MATCH SUIVANT" : " from the league"));
            start(career(0, 1, 1));
            game->level = 2;
            Simulation* previous = nullptr;
            std::string id, opponent;
            // Stays an empty object when no match was played, which is also what the game must
            // still hold after the refusal.
            json context = json::object();
            if (from_result) {
                ASSERT_TRUE(game->start_career_match());
                previous = game->engine_sim();
                end_match(previous, 0);
                ASSERT_TRUE(titled("FIN DU MATCH"));
                id = previous->match_id;
                opponent = previous->team_names[1];
                context = game->career_context;
            } else {
                game->open("league");
                frames(1);
            }
            // Read after the earlier match has been paid, so its own result is part of the number
            // that must not change.
            const std::size_t results = game->ravu.state["career"]["results"].size();
            cause.apply(*game);
            // Emptied so that the check below can require the reason to be the single message.
            game->feed.clear();
            ASSERT_TRUE(tap(from_result ? "MATCH SUIVANT" : "JOUER R1 · MATCH 2"));
            frames(8);
            // Lifted only after the frames, since the start is attempted while they run.
            if (cause.undo) cause.undo(*game);
            // The reason alone: no round announced.
            EXPECT_EQ(game->feed, std::vector<std::string>{cause.reason});
            EXPECT_EQ(game->level, 2);
            // This cause leaves the match page for the club screen, so there is no earlier match
            // left to compare and the checks below are skipped.
            if (std::string(cause.name) == "four starters") {
                // The club screen takes the page, on the team tab, to complete the lineup.
                ASSERT_NE(game->ravu_ui, nullptr);
                EXPECT_EQ(qobject_cast<RavuUi*>(game->ravu_ui.data())->tab, "team");
                EXPECT_EQ(game->sim, nullptr);
                game.reset();
                continue;
            }
            EXPECT_EQ(game->career_context, context);
            EXPECT_EQ(game->ravu.state["career"]["results"].size(), results);
            if (from_result) {
                // Must be an ASSERT: if the match had been replaced, previous would dangle and the
                // lines below would read through it.
                ASSERT_EQ(game->engine_sim(), previous);
                EXPECT_EQ(previous->match_id, id);
                EXPECT_EQ(previous->phase, "match_end");
                EXPECT_EQ(previous->team_names[1], opponent);
                EXPECT_TRUE(titled("FIN DU MATCH"));
                EXPECT_NE(button("MATCH SUIVANT"), nullptr);
            } else {
                EXPECT_EQ(game->sim, nullptr);
            }
            game.reset();
        }
    }
}

// The whole way, by taps from the home page.
TEST_F(CareerMatch, FirstLeagueMatchFromTheHomePage) {
    shown();
    frame(0);
    ASSERT_TRUE(tap("JOUER"));
    ASSERT_TRUE(tap("LIGUE"));
    frames(1);
    ASSERT_TRUE(titled("LIGUE · D4"));
    json& c = game->ravu.state["career"];
    const std::string opponent =
        Progression::opponent_name(c, Progression::opponent(c), &game->ravu.catalogue);
    ASSERT_TRUE(tap("JOUER R1 · MATCH 1"));
    frames(8);
    Simulation* s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(s->phase, "prep");
    EXPECT_EQ(s->rules.score_victoire, 2);
    EXPECT_EQ(s->team_names[1], opponent);
    EXPECT_EQ(s->difficulty, 0);
    ASSERT_FALSE(game->feed.empty());
    // Only the start of the message is compared; what follows the opponent's name is left open.
    EXPECT_EQ(game->feed[0].rfind("Round 1 / 5 · Match 1 / 4 · " + opponent + " · ", 0), 0u) << game->feed[0];

    play_to_end();
    ASSERT_TRUE(titled("FIN DU MATCH"));
    // Copied now because going back to the league drops the simulation, after which s must not be
    // used.
    const std::string id = s->match_id;
    ASSERT_TRUE(tap("RETOUR À LA LIGUE"));
    frames(2);
    EXPECT_EQ(game->sim, nullptr);
    ASSERT_TRUE(titled("LIGUE · D4"));
    EXPECT_TRUE(has_text("1 / 4 MATCHS JOUÉS · RACE TO 2"));
    const json saved = saved_club();
    ASSERT_EQ(saved["career"]["results"].size(), 1u);
    const json score = saved["career"]["results"][0]["score"];
    const int own = score[0].get<int>(), other = score[1].get<int>();
    // The match is really played, so its score is not known in advance and the expected row is
    // worked out from the saved one: 2-1 gives 3 points and +1, a draw 1 point and +0.
    const int points = own > other ? 3 : (own == other ? 1 : 0);
    const auto row = texts(game->modal->findChild<QWidget*>("StandingUser"));
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[1],
              QString::asprintf("%d pts · 1 matchs · %+d · TON ÉQUIPE", points, own - other).toStdString());
    EXPECT_EQ(count(saved["rewarded"], id), 1);
}

TEST_F(CareerMatch, LastMatchOfTheSeasonLeadsToTheNextSeason) {
    shown();
    frame(0);
    // Nineteen results fill four rounds of four and three matches of the fifth, so the button
    // offers round 5, match 4.
    use(career(0, 1, 19));
    ASSERT_TRUE(tap("JOUER"));
    ASSERT_TRUE(tap("LIGUE"));
    frames(1);
    ASSERT_TRUE(tap("JOUER R5 · MATCH 4"));
    frames(8);
    ASSERT_NE(game->engine_sim(), nullptr);
    play_to_end();
    ASSERT_TRUE(titled("FIN DU MATCH"));
    EXPECT_EQ(saved_club()["season_history"].size(), 1u) << "the last reward records the season";
    ASSERT_TRUE(tap("BILAN DE SAISON"));
    frames(2);
    ASSERT_TRUE(titled("SAISON TERMINÉE !"));
    ASSERT_TRUE(tap("SAISON SUIVANTE"));
    frames(2);
    EXPECT_TRUE(titled("LIGUE · D3")) << "the champion goes up";
    EXPECT_TRUE(has_text("SAISON 2 · ROUND 1 / 5"));
    // The race length is asked of Progression, so this check does not fix a number for the new
    // division.
    const std::string played =
        "0 / 4 MATCHS JOUÉS · RACE TO " + std::to_string(Progression::race_to(game->ravu.state["career"]));
    EXPECT_TRUE(has_text(played.c_str()));
    const json saved = saved_club();
    EXPECT_EQ(saved["career"]["season"], 2);
    // Still one entry: moving to the next season does not record the finished one again.
    EXPECT_EQ(saved["season_history"].size(), 1u);
    EXPECT_EQ(saved["season_notice_pending"], false);
}

} // namespace
} // namespace velkora::test
