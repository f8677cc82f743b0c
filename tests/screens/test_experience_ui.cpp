/*
 * Drives matches to a point end, a match end or a pause and checks the modals that follow, with
 * what they pay and where their buttons lead. The main fixture starts a match through the game,
 * then moves the Simulation directly and runs frames so that the frame loop notices the new phase
 * and opens the result. Checks read the labels and buttons of the modal next to the simulation's
 * phase, the profile and the club state. ExperienceUi has to be installed before the match starts.
 * A last fixture starts the game in its result QA mode instead.
 */
#include <QLabel>
#include <cstdlib>
#include <fstream>

#include "engine/simulation.h"
#include "ravu/progression.h"
#include "screens/experience_ui.h"
#include "screens_fixture.h"
#include "shell/action_tag.h"
#include "shell/match/touch_match_screen.h"

namespace velkora::test {
namespace {

// A connection carrying a match, which records the commands sent to the peer.
class MatchNet : public FakeNet {
public:
    bool is_match() const override { return true; }
    bool command(const std::string& kind, int, const nlohmann::json&) override {
        sent.push_back(kind);
        return true;
    }
    // Kinds in the order of the calls. The test compares the whole vector, so a command sent twice
    // fails as well.
    std::vector<std::string> sent;
};

class ExperienceModals : public ScreensTest {
protected:
    // EXPECT is used because an ASSERT cannot return from a function with a value, so callers
    // check the pointer again. The pointer is good only while this match exists: leaving it, a
    // rematch or game.reset() ends its use.
    Simulation* begin() {
        shown();
        ExperienceUi::install(*game);
        frame(0);
        game->start_match(false);
        frames(2);
        Simulation* s = game->engine_sim();
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Ends the running point for `winner` and lets the frame loop hand over to the result.
    void end_point(Simulation* s, int winner, bool match = false) {
        // After next_point the simulation waits in prep, and a point has to be running before it
        // can be ended.
        if (s->phase == "prep") s->begin_point();
        // Puts team 0 one point short of the target, so `match` goes with winner 0. With a target
        // of 4 the score becomes 3-0 and the point makes it 4-0.
        if (match) s->score = {s->rules.score_victoire - 1, 0};
        s->end_point(winner, "Dernier joueur éliminé");
        frames(2);
    }
    // With VELKORA_RESULT_CAPTURES=DIR the window is saved as DIR/<name>.png.
    void capture(const char* name) {
        // An unset or empty variable returns before the extra frame, so ordinary runs are not
        // advanced by a capture. The folder must exist, as saving does not create it.
        const char* dir = std::getenv("VELKORA_RESULT_CAPTURES");
        if (!dir || !*dir) return;
        frames(1);
        game->window()->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    // Reads what reached the disk, not the game's copy. With exceptions turned off, a missing or
    // broken file parses to a discarded value.
    json profile_file() {
        std::ifstream in(folder / "profil.json");
        return json::parse(in, nullptr, false);
    }
};

TEST_F(ExperienceModals, PointEndsAndTheNextPointsPreparation) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    // A winner of -1 means that neither team scores.
    end_point(s, -1);
    ASSERT_EQ(s->phase, "point_end");
    ASSERT_TRUE(titled("NO POINT"));
    EXPECT_NE(find_label(game->modal, "Score inchangé. On joue le point suivant."), nullptr);
    ASSERT_NE(button("AJUSTER · POINT SUIVANT"), nullptr);
    capture("result-no-point");
    EXPECT_EQ(game->network_next_button, button("AJUSTER · POINT SUIVANT"));
    EXPECT_NE(button("RETOUR AU MATCH AMICAL"), nullptr);
    // The whole object is compared: a point end counts neither a match, a win nor hits. Those wait
    // for the match end.
    EXPECT_TRUE(game->profile == json({{"matches", 0}, {"wins", 0}, {"best_hits", 0}}));

    ASSERT_TRUE(tap("AJUSTER · POINT SUIVANT"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_FALSE(game->menu_open);
    EXPECT_EQ(s->phase, "prep");
    // A point without a winner still uses up its number, so preparation moves from 1 to 2.
    EXPECT_EQ(s->point_number, 2);

    // A won point.
    end_point(s, 0);
    EXPECT_TRUE(titled("POINT TERMINÉ"));
    EXPECT_NE(find_label(game->modal, "VICTOIRE !"), nullptr);
    capture("result-point");
    EXPECT_NE(button("AJUSTER · POINT SUIVANT"), nullptr);
    // Back leaves the match for the friendly set-up.
    game->navigate_back();
    frames(2);
    // The match has been dropped, so `s` is not read after this.
    EXPECT_EQ(game->sim, nullptr);
}

TEST_F(ExperienceModals, MatchEndPaysItsRewardOnce) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    // Taken before the match ends, so the reward is checked as a difference and not against a
    // starting balance.
    const int credits = game->ravu.state["credits"].get<int>();
    const int xp = game->ravu.state["xp"].get<int>();
    // Written before the end because the profile takes best_hits from the match statistics when
    // the match is counted.
    s->match_stats[1].hits = 3;
    end_point(s, 0, true);
    ASSERT_EQ(s->phase, "match_end");
    ASSERT_TRUE(titled("FIN DU MATCH"));
    EXPECT_NE(button("LA REVANCHE"), nullptr);
    EXPECT_NE(button("RETOUR AU MATCH AMICAL"), nullptr);
    EXPECT_NE(find_label(game->modal, "+1 CRÉDIT · +50 XP POUR LE RAVU"), nullptr);
    capture("result-match");
    // The profile after exactly one payment, compared now and again after the result has been
    // reopened in several ways.
    const json once = {{"matches", 1}, {"wins", 1}, {"best_hits", 3}};
    EXPECT_EQ(game->profile, once);
    EXPECT_TRUE(game->match_saved);
    EXPECT_EQ(profile_file()["profile"], once);
    EXPECT_EQ(game->ravu.state["credits"].get<int>(), credits + 1);
    EXPECT_EQ(game->ravu.state["xp"].get<int>(), xp + 50);

    // Reopened by the shell, after the details, after closing: nothing is paid again.
    game->show_result();
    ASSERT_TRUE(tap("BILAN DES JOUEURS"));
    frames(2);
    EXPECT_TRUE(titled("BILAN DU MATCH"));
    capture("result-details");
    ASSERT_TRUE(tap("RETOUR AU RÉSULTAT"));
    frames(2);
    EXPECT_TRUE(titled("FIN DU MATCH"));
    ASSERT_TRUE(tap("DÉFIS"));
    frames(2);
    EXPECT_TRUE(titled("DÉFIS TACTIQUES"));
    capture("challenges");
    MenuButton* back = find_button(game->modal, "RETOUR"); // the match page has its own
    ASSERT_NE(back, nullptr);
    Finger(back).tap(centre(back));
    frames(2);
    EXPECT_TRUE(titled("FIN DU MATCH"));
    // Closing does not dismiss the result: the simulation is still in match_end, and the next
    // frames bring the modal back.
    game->close_modal();
    frames(2);
    EXPECT_TRUE(titled("FIN DU MATCH"));
    EXPECT_EQ(game->profile, once);
    EXPECT_EQ(game->ravu.state["credits"].get<int>(), credits + 1);
    EXPECT_EQ(game->ravu.state["xp"].get<int>(), xp + 50);

    // The rematch: a new match under the loading overlay.
    const std::string id = s->match_id;
    ASSERT_TRUE(tap("LA REVANCHE"));
    frames(12);
    ASSERT_NE(game->engine_sim(), nullptr);
    EXPECT_NE(game->engine_sim()->match_id, id);
    EXPECT_EQ(game->engine_sim()->phase, "prep");
    EXPECT_EQ(game->modal, nullptr);
}

TEST_F(ExperienceModals, NoRewardInATestModeOrOnAFailedSave) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    // A full copy, so later changes to the live state cannot move the expected values.
    const json before = game->ravu.state;
    game->qa_mode = "match";
    end_point(s, 0, true);
    ASSERT_TRUE(titled("FIN DU MATCH"));
    EXPECT_EQ(game->profile["matches"], 0);
    EXPECT_EQ(game->ravu.state["xp"], before["xp"]);
    // The match stays unmarked, which is what lets show_result pay it further down once the mode
    // is cleared.
    EXPECT_FALSE(game->match_saved);

    // Outside test modes, a club that cannot save: nothing counted, the modal as usual.
    game->qa_mode.clear();
    const std::string kept = game->ravu.path;
    // The "absent" folder is never created here, so the club's save has nowhere to be written and
    // fails.
    game->ravu.path = (folder / "absent" / "ravu.json").string();
    game->show_result();
    ASSERT_TRUE(titled("FIN DU MATCH"));
    EXPECT_NE(button("LA REVANCHE"), nullptr);
    // The count and the reward go together: when the club cannot be saved, the profile does not
    // keep the match either.
    EXPECT_EQ(game->profile["matches"], 0);
    EXPECT_EQ(game->ravu.state["xp"], before["xp"]);
    EXPECT_EQ(game->ravu.state["credits"], before["credits"]);
    // The next opening tries again.
    game->ravu.path = kept;
    game->show_result();
    // The same match is now paid once, 50 XP above the starting state, although two openings came
    // before.
    EXPECT_EQ(game->profile["matches"], 1);
    EXPECT_EQ(game->ravu.state["xp"].get<int>(), before["xp"].get<int>() + 50);
}

TEST_F(ExperienceModals, CareerMatchOffersTheSeasonSummaryAfterItsLastMatch) {
    // The result of this match is added to those already played: 10 becomes 11 and the season goes
    // on, 19 becomes 20 and the season is complete.
    for (const int played : {10, 19}) {
        SCOPED_TRACE(played);
        Simulation* s = begin();
        ASSERT_NE(s, nullptr);
        json results = json::array();
        for (int i = 0; i < played; ++i)
            results.push_back({{"id", "m" + std::to_string(i)}, {"winner", 0}, {"score", {4, 1}}});
        game->ravu.state["career"] = Progression::blank(0, 1);
        game->ravu.state["career"]["results"] = results;
        // The index counts from zero, so with 10 results behind it this match is index 10, the
        // eleventh.
        game->career_context = {
            {"team", game->ravu.active_team}, {"league", 0}, {"season", 1}, {"index", played}};
        json opened = nullptr;
        game->openers["season_end"] = [&](const json&) { opened = true; };
        end_point(s, 0, true);
        ASSERT_TRUE(titled("FIN DU MATCH"));
        EXPECT_EQ(Progression::results_of(game->ravu.state["career"]), played + 1);
        EXPECT_NE(button("RETOUR À LA LIGUE"), nullptr);
        if (played == 19) {
            ASSERT_TRUE(tap("BILAN DE SAISON"));
            frames(2);
            EXPECT_EQ(opened, true);
        } else {
            EXPECT_EQ(button("BILAN DE SAISON"), nullptr);
            EXPECT_NE(button("MATCH SUIVANT"), nullptr);
        }
        // The next round calls begin() and needs a new game. This also drops the opener that
        // refers to the local `opened`.
        game.reset();
    }
}

TEST_F(ExperienceModals, OnlineMatchLeavesTheNextPointToThePeer) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    auto net = std::make_unique<MatchNet>();
    // Kept before the move, because the game owns the connection afterwards and this is how the
    // test still reads `sent`.
    MatchNet* n = net.get();
    game->net = std::move(net);
    end_point(s, 1);
    ASSERT_TRUE(titled("POINT TERMINÉ"));
    EXPECT_NE(find_label(game->modal, "PROCHAIN POINT !"), nullptr);
    EXPECT_NE(button("RETOUR AUX AMIS"), nullptr);
    ASSERT_TRUE(tap("AJUSTER · POINT SUIVANT"));
    frames(2);
    // The tap sends one command and leaves the local simulation alone; the phase below is still
    // point_end.
    EXPECT_EQ(n->sent, std::vector<std::string>{"next"});
    EXPECT_EQ(s->phase, "point_end");
    EXPECT_TRUE(titled("POINT TERMINÉ"));
    // Advances the simulation by hand, as the tap did not, so that the pause menu opens during a
    // match that goes on.
    s->next_point();
    game->pause_menu();
    EXPECT_NE(find_label(game->modal, "Le match continue : ton adversaire joue toujours."), nullptr);
}

TEST_F(ExperienceModals, OnTheTouchMatchScreen) {
    shown();
    ExperienceUi::install(*game);
    // Both installs come before start_match, which is why this test does not use begin().
    TouchMatchScreen::install(*game);
    frame(0);
    game->start_match(false);
    frames(2);
    Simulation* s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(tap("MENU"));
    frames(2);
    ASSERT_TRUE(titled("PAUSE"));
    ASSERT_TRUE(tap("REPRENDRE LE MATCH"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    end_point(s, 0);
    ASSERT_TRUE(titled("POINT TERMINÉ"));
    ASSERT_TRUE(tap("AJUSTER · POINT SUIVANT"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(s->phase, "prep");
    // The sidebar has to follow the new phase too, or its button would not offer to launch the
    // point.
    EXPECT_EQ(game->sidebar_phase, "prep");
    EXPECT_NE(button("PRÊT · LANCER"), nullptr);
}

TEST_F(ExperienceModals, PauseAndHelpFollowTheBackKey) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    s->begin_point();
    frames(1);
    ASSERT_EQ(s->phase, "live");
    // With no modal open, back pauses a live match instead of leaving it.
    game->navigate_back();
    ASSERT_TRUE(titled("PAUSE"));
    EXPECT_NE(find_label(game->modal, "Le match est suspendu pendant ce menu."), nullptr);
    capture("pause");
    for (const char* b : {"REPRENDRE LE MATCH", "RÉGLAGES", "AIDE", "QUITTER CE MATCH"})
        EXPECT_NE(button(QString::fromUtf8(b)), nullptr) << b;
    EXPECT_TRUE(button("RÉGLAGES")->isEnabled());
    // The settings return to the pause, by TERMINÉ and by the back key.
    for (const bool by_key : {false, true}) {
        ASSERT_TRUE(tap("RÉGLAGES"));
        frames(2);
        ASSERT_TRUE(titled("RÉGLAGES"));
        if (by_key) {
            game->navigate_back();
        } else {
            ASSERT_TRUE(tap("TERMINÉ"));
        }
        frames(2);
        EXPECT_TRUE(titled("PAUSE")) << by_key;
    }
    // The match stands still under the modal.
    const double t = s->point_time;
    frames(10);
    EXPECT_EQ(s->point_time, t);
    game->navigate_back();
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_FALSE(game->menu_open);

    game->pause_menu();
    ASSERT_TRUE(tap("AIDE"));
    frames(2);
    ASSERT_TRUE(titled("TU ES LE COACH"));
    for (const char* title : {"PRÉPARER LE DÉPART", "BOOST AU BUZZER", "DÉPLACER OU TIRER", "DUMP ET POUVOIR",
                              "RECHARGER", "PROGRESSER"})
        EXPECT_NE(find_label(game->modal, QString::fromUtf8(title)), nullptr) << title;
    capture("help");
    // Back steps up one level, from the help to the pause that opened it, and not straight to the
    // match.
    game->navigate_back();
    EXPECT_TRUE(titled("PAUSE"));
    ASSERT_TRUE(tap("AIDE"));
    frames(2);
    ASSERT_TRUE(tap("C’EST PARTI"));
    frames(2);
    EXPECT_TRUE(titled("PAUSE"));
    ASSERT_TRUE(tap("REPRENDRE LE MATCH"));
    frames(2);
    EXPECT_EQ(game->modal, nullptr);
    EXPECT_EQ(s->phase, "live");
}

} // namespace
} // namespace velkora::test

namespace velkora::test {
namespace {

// A fixture of its own, because the QA mode opens its report during start-up and no match is
// started by the test.
class ResultMode : public ScreensTest {};

TEST_F(ResultMode, TheReportReadsTheEliminationsAndPaysNothing) {
    shown({"--qa=result"}); // the mode runs at start-up
    frames(1);
    ASSERT_TRUE(game->modal);
    auto text = [&](const char* name) {
        QLabel* l = game->modal->findChild<QLabel*>(QString::fromUtf8(name));
        return l ? l->text() : QStringLiteral("<none>");
    };
    EXPECT_TRUE(text("ReportPlayer").endsWith(QStringLiteral(" · 8 éliminations")))
        << text("ReportPlayer").toStdString();
    EXPECT_EQ(text("ReportStat0"), QStringLiteral("8"));
    // Nothing was recorded for this match: the paint line, never a credit.
    EXPECT_FALSE(text("ReportLine").contains(QStringLiteral("CRÉDIT"))) << text("ReportLine").toStdString();
    EXPECT_TRUE(text("ReportLine").contains(QStringLiteral("joueurs encore en vie")));
}

} // namespace
} // namespace velkora::test
