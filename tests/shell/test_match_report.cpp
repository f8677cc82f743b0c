/*
 * Checks the result panel shown after a point or a match, and the settlement that pays credits for
 * challenges. settle() works on the latest point and caches its outcome under the match id and
 * point number, so rebuilding the panel pays nothing twice, while separate totals gather the
 * labels and credits of the whole match. Most tests end points by hand and write the statistics
 * into the point's record before settling it. The last test leaves the settlement to the frame
 * loop.
 */
#include <QLabel>

#include "engine/simulation.h"
#include "shell/action_tag.h"
#include "shell/match/match_report.h"
#include "shell/menu_button.h"
#include "shell/scroll_list.h"
#include "shell_fixture.h"

namespace velkora::test {
namespace {

QLabel* label_of(QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

QString text_of(QWidget* root, const char* name) {
    QLabel* l = root ? root->findChild<QLabel*>(QString::fromUtf8(name)) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

class Report : public ShellTest {
protected:
    // Uses EXPECT_NE because ASSERT macros do not compile in a function that returns a value.
    // Callers therefore have to check the pointer themselves.
    Simulation* begin() {
        make();
        game->start_match(false);
        Simulation* s = game->engine_sim();
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Plays a point to its end for `winner`; `snake` and `dorito` eliminations go to slots 0 and 1.
    void play_point(Simulation* s, int winner, int snake = 0, int dorito = 0) {
        // The previous point has to be left before another can begin. After a forfeit the
        // simulation is already in preparation and this step is skipped.
        if (s->phase == "point_end") s->next_point();
        s->begin_point();
        s->end_point(winner, "Dernier joueur éliminé");
        // Removes the events of this point, so no later frame handles its end and the test decides
        // when it is settled.
        s->events.clear();
        // end_point() has added the record by now. The statistics must be written before settle()
        // or report() is called, since a settled point is not evaluated again.
        PointRecord& r = s->point_history.back();
        r.eligible = true;
        r.players[0].snake_hits = snake;
        r.players[1].dorito_hits = dorito;
    }
    // Opens a new modal on each call, as the shell does when it rebuilds the panel. `over` chooses
    // between the point's and the match's result.
    QWidget* report(bool over) {
        QWidget* p = game->mobile_modal(QStringLiteral("RÉSULTAT"));
        MatchReport::summary(*game, p, over);
        return p;
    }
    int credits() const { return game->ravu.state["credits"].get<int>(); }
};

TEST(ReportRules, HeadlineAndPlayerInView) {
    Simulation s;
    const struct {
        std::string phase;
        int winner;
        bool over;
        const char* text;
    } cases[] = {
        {"point_end", 0, false, "VICTOIRE !"},       {"match_end", 0, true, "VICTOIRE !"},
        {"match_end", -1, true, "MATCH NUL"},        {"point_end", -1, false, "NO POINT"},
        {"point_end", 1, false, "PROCHAIN POINT !"}, {"match_end", 1, true, "ON REVIENT PLUS FORTS"},
    };
    // The same winner reads differently with the phase: -1 is "NO POINT" after a point but "MATCH
    // NUL" after the match, and a defeat has two texts as well.
    for (const auto& c : cases) {
        s.phase = c.phase;
        s.winner = c.winner;
        EXPECT_EQ(MatchReport::headline(s, c.over), QString::fromUtf8(c.text)) << c.phase << " " << c.winner;
    }
    // A forfeited point is already in the next preparation: its record holds the winner.
    s.phase = "prep";
    // The simulation itself no longer names a winner here, so the headline can only come from the
    // last record.
    s.winner = -1;
    PointRecord r;
    r.winner = 0;
    s.point_history.push_back(r);
    EXPECT_EQ(MatchReport::headline(s, false), QStringLiteral("VICTOIRE !"));

    std::vector<PointPlayerRow> rows(3);
    EXPECT_EQ(MatchReport::player_in_view({}), -1);
    rows[0].hits = 1;
    rows[1].hits = 3;
    rows[2].hits = 3;
    EXPECT_EQ(MatchReport::player_in_view(rows), 1); // ties go to the first in slot order
}

TEST_F(Report, EachPointSettledOnceAndTheMatchKeepsItsTotals) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    const int start = credits();
    // Two snake hits for slot 0 and two dorito hits for slot 1 reach one challenge each, worth 4
    // credits together.
    play_point(s, 0, 2, 2);
    const json first = MatchReport::settle(*game);
    EXPECT_EQ(first["unlocked"], json({"DOUBLE SNAKE · 1", "DOUBLE DORITO · 1"}));
    EXPECT_EQ(first["credits"], 4);
    EXPECT_EQ(credits(), start + 4);
    // Rebuilt panels show the cached settlement.
    QWidget* p = report(false);
    EXPECT_EQ(text_of(p, "ReportChallengeLabels"), QStringLiteral("DOUBLE SNAKE · 1\nDOUBLE DORITO · 1"));
    EXPECT_NE(label_of(p, QStringLiteral("DÉFIS ATTEINTS · +4 CRÉDITS")), nullptr);
    report(false);
    // The key still names this point, so the stored result comes back and the balance stays at
    // start + 4.
    EXPECT_EQ(MatchReport::settle(*game), first);
    EXPECT_EQ(credits(), start + 4);

    // The next point reaches nothing new: its own panel has no banner, the match end lists all.
    play_point(s, 0, 2, 0);
    // Two snake hits again, but that challenge was already reached in the first point.
    EXPECT_EQ(MatchReport::settle(*game)["unlocked"], json::array());
    p = report(false);
    EXPECT_EQ(p->findChild<QWidget*>(QStringLiteral("ReportChallenges")), nullptr);
    EXPECT_NE(label_of(p, QStringLiteral("Chaque point compte pour tes défis.")), nullptr);
    // At the match end the banner uses the match totals, so it shows +4 although the last point
    // earned nothing.
    p = report(true);
    EXPECT_NE(label_of(p, QStringLiteral("DÉFIS ATTEINTS · +4 CRÉDITS")), nullptr);
    EXPECT_EQ(credits(), start + 4);

    // Another match starts new totals.
    game->start_match(false);
    // The earlier pointer belonged to the previous match and must not be used after start_match().
    s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    play_point(s, 1);
    MatchReport::settle(*game);
    EXPECT_EQ(MatchReport::match_totals(*game), json({{"unlocked", json::array()}, {"credits", 0}}));
}

TEST_F(Report, AForfeitedPointIsSettledAsItself) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    s->begin_point();
    ASSERT_TRUE(s->forfeit_point(0));
    s->events.clear();
    ASSERT_EQ(s->phase, "prep"); // already preparing point 2
    QWidget* p = report(false);
    // The phase is "prep" already, so this text comes from the forfeited point's record, lost by
    // team 0.
    EXPECT_EQ(text_of(p, "ReportHeadline"), QStringLiteral("PROCHAIN POINT !"));
    EXPECT_EQ(MatchReport::settle(*game)["unlocked"], json::array());
    play_point(s, 0, 0, 2);
    // The next point gets a settlement of its own. If the forfeited point had been stored under
    // the number of the point in preparation, this result would be the cached empty one.
    EXPECT_EQ(MatchReport::settle(*game)["unlocked"], json({"DOUBLE DORITO · 1"}));
}

TEST_F(Report, BannerOfManyLabelsAndAnEmptyHistory) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    // No point played yet: the collective, zero statistics.
    QWidget* p = report(false);
    EXPECT_EQ(text_of(p, "ReportPlayer"), QStringLiteral("Le collectif · 0 éliminations"));
    EXPECT_EQ(text_of(p, "ReportStat0"), QStringLiteral("0"));
    EXPECT_EQ(text_of(p, "ReportStat1"), QStringLiteral("0 m"));
    EXPECT_EQ(text_of(p, "ReportStat2"), QStringLiteral("0"));

    play_point(s, 0);
    PointRecord& r = s->point_history.back();
    // Slots 2 and 3 tie with two hits, so slot 2 is the player named below, while the statistic
    // adds up the team: 2 + 2 = 4.
    r.players[2].hits = 2;
    r.players[3].hits = 2;
    // 1250 cm and 1300 cm make 25.5 m, shown as "26 m". Rounding each player first could give
    // another total.
    r.players[0].distance_cm = 1250;
    r.players[1].distance_cm = 1300;
    r.players[4].decisive = 1;
    r.players[1].shots = 7;
    // A cached settlement for this point, and a match with three labels.
    MatchReport::set_meta(*game, "challenge_result_key", s->match_id + ":" + std::to_string(s->point_number));
    // Its key, set just before, names the current point, so the report takes this empty result
    // instead of settling and the match totals below stay as written.
    MatchReport::set_meta(*game, "challenge_result", {{"credits", 0}, {"unlocked", json::array()}});
    MatchReport::set_meta(*game, "challenge_match_id", s->match_id);
    MatchReport::set_meta(*game, "challenge_match_unlocked", {"A · 1", "B · 1", "C · 1"});
    MatchReport::set_meta(*game, "challenge_match_credits", 6);
    p = report(true);
    EXPECT_NE(label_of(p, QStringLiteral("DÉFIS ATTEINTS · +6 CRÉDITS")), nullptr);
    // Only the first of the three labels is spelled out, and the other two are counted.
    EXPECT_EQ(text_of(p, "ReportChallengeLabels"), QStringLiteral("A · 1\n+2 autres défis · voir DÉFIS"));
    const QString third = QString::fromStdString(r.players[2].name);
    EXPECT_EQ(text_of(p, "ReportPlayer"), third + QStringLiteral(" · 2 éliminations"));
    EXPECT_EQ(text_of(p, "ReportStat0"), QStringLiteral("4"));
    EXPECT_EQ(text_of(p, "ReportStat1"), QStringLiteral("26 m"));
    EXPECT_EQ(text_of(p, "ReportStat2"), QStringLiteral("1"));
    EXPECT_EQ(text_of(p, "ReportScoreOwn"), QStringLiteral("1"));
    p = report(false);
    EXPECT_EQ(text_of(p, "ReportLine"),
              QStringLiteral("7 billes · %1 joueurs encore en vie").arg(r.alive[0]));
}

TEST_F(Report, NothingSettledInATestMode) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    // Set after the match has started, so settling has to look at the mode when it runs.
    game->qa_mode = "match";
    // A deep copy of the whole club state, so any change made by settling shows up, not only one
    // in the credits.
    const json before = game->ravu.state;
    play_point(s, 0, 2, 2);
    QWidget* p = report(false);
    EXPECT_EQ(MatchReport::settle(*game)["unlocked"], json::array());
    EXPECT_EQ(game->ravu.state, before);
    EXPECT_EQ(p->findChild<QWidget*>(QStringLiteral("ReportChallenges")), nullptr);
}

TEST_F(Report, ChallengesAndDetailsLeadBackToTheResult) {
    Simulation* s = begin();
    ASSERT_NE(s, nullptr);
    int results = 0;
    // navigate_back() is expected to run this action. Counting the calls shows that each screen
    // leads back exactly once.
    ActionTag::set(game.get(), QStringLiteral("result"), [&] { ++results; });
    play_point(s, 0);
    // Without the club's screen nothing opens (the report shows its DÉFIS button disabled).
    QWidget* before = game->modal;
    MatchReport::challenges(*game);
    // The same pointer means the modal was neither closed nor rebuilt.
    EXPECT_EQ(game->modal, before);
    // The club's screen when it is there, with the way back to the result.
    game->openers["tactical_challenges"] = [&](const json&) { game->mobile_modal(QStringLiteral("AUTRE")); };
    MatchReport::challenges(*game);
    ASSERT_NE(label_of(game->modal, QStringLiteral("AUTRE")), nullptr);
    game->navigate_back();
    EXPECT_EQ(results, 1);
    MatchReport::details(*game, false);
    ASSERT_NE(label_of(game->modal, QStringLiteral("BILAN DU POINT")), nullptr);
    game->navigate_back();
    EXPECT_EQ(results, 2);
}

} // namespace
} // namespace velkora::test

namespace velkora::test {
namespace {

// Settles through the shell's frame loop instead of calling settle(), so the events must stay in
// the simulation.
class ReportDispatch : public ShellTest {};

TEST_F(ReportDispatch, APointEndingUnderTheTowelCueIsSettledOnceEvenWhenTheUserQuits) {
    make();
    game->start_match(false);
    Simulation* s = game->engine_sim();
    ASSERT_NE(s, nullptr);
    s->begin_point();
    s->end_point(0, "Dernier joueur éliminé", true);
    // The record has to be complete before frame() runs, because that frame settles the point.
    s->point_history.back().eligible = true;
    s->point_history.back().players[0].snake_hits = 2;
    const int before = game->ravu.state["credits"].get<int>();
    frame(0.02); // the towel cue starts; no result is shown yet
    const json key = MatchReport::meta(*game, "challenge_result_key");
    ASSERT_TRUE(key.is_string());
    // The key is the match id, a colon and the point number, here 1 for the first point.
    EXPECT_EQ(key.get<std::string>(), s->match_id + ":1");
    const int after = game->ravu.state["credits"].get<int>();
    EXPECT_GT(after, before);
    // Leaving must find the point already settled under its key, or the credits would be paid
    // again or lost.
    game->leave_match(); // the user quits during the cue
    pump();
    // Rebuilding from the cache settles nothing more.
    EXPECT_EQ(game->ravu.state["credits"].get<int>(), after);
}

} // namespace
} // namespace velkora::test
