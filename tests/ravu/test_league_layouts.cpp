// The layout of each career round.
#include "ravu_fixture.h"

#include "ravu/json_rules.h"
#include "ravu/league_layouts.h"
#include "ravu/shell_services.h"

namespace velkora::test {
namespace {

// Checks which layout each career round gets, using a shell that holds a real club and records
// what it is asked to do. LeagueLayouts reads the layout list and the configured order from the
// shell, and the season, results and stored choices from the club's career. planned() and title()
// answer for a round, while choose() also stores the answer, saves the club and then selects the
// layout in the shell. Tests change the list or the career directly and ask again.
class FakeShell : public ShellServices {
public:
    Ravu ravu;
    json list = json::array();
    json order = json::array();
    // Stays at -1 until a layout is selected, so a test can tell "none selected" from index 0.
    int selected = -1;
    std::vector<std::string> toasts;
    Ravu& club() override { return ravu; }
    const json& layouts() const override { return list; }
    const json& league_layout_order() const override { return order; }
    void select_layout(int index) override { selected = index; }
    void toast(const std::string& text) override { toasts.push_back(text); }
};

class RoundLayouts : public ClubFolder {
public:
    FakeShell shell;
    void SetUp() override {
        ClubFolder::SetUp();
        shell.ravu.setup(save_path());
    }
    // Replaces the whole list. Personal layouts come after the official ones and carry no
    // "official" flag, which is what sets them apart.
    void official(int n, int personal = 0) {
        shell.list = json::array();
        for (int i = 0; i < n; ++i)
            shell.list.push_back({{"id", "official-" + std::to_string(i)},
                                  {"nom", "Terrain " + std::to_string(i)},
                                  {"official", true}});
        for (int i = 0; i < personal; ++i)
            shell.list.push_back({{"id", "custom-" + std::to_string(i)}, {"nom", "Perso"}});
    }
    std::vector<std::string> season_plan() {
        std::vector<std::string> v;
        for (int i = 0; i < 5; ++i)
            v.push_back(LeagueLayouts::planned(shell, i));
        return v;
    }
    json& career() { return shell.ravu.state["career"]; }
    // Appends won matches, numbering them from the current size so that ids stay unique over
    // several calls. The number of results decides which rounds count as played.
    void add_results(int n) {
        for (int i = 0; i < n; ++i) {
            const auto k = career()["results"].size();
            career()["results"].push_back(
                {{"id", "m" + std::to_string(k)}, {"winner", 0}, {"score", {2, 0}}});
        }
    }
};

TEST_F(RoundLayouts, SeasonsWalkTheCandidatesWithoutRepeats) {
    official(6, 2);
    // Five rounds take five of the six official layouts, and the two personal ones are left out.
    EXPECT_EQ(season_plan(), std::vector<std::string>(
                                 {"official-0", "official-1", "official-2", "official-3", "official-4"}));
    career()["season"] = 2;
    // The second season goes on where the first stopped: five rounds are used up, so round 0 takes
    // index 5 and round 1 wraps from 6 back to 0.
    EXPECT_EQ(season_plan(), std::vector<std::string>(
                                 {"official-5", "official-0", "official-1", "official-2", "official-3"}));
    official(3);
    career()["season"] = 1;
    // Three layouts cannot fill five rounds, so round 3 starts again at the first.
    EXPECT_EQ(season_plan(), std::vector<std::string>(
                                 {"official-0", "official-1", "official-2", "official-0", "official-1"}));
    shell.list = {{{"id", "a"}, {"nom", "A"}}, {{"id", "b"}, {"nom", "B"}}};
    EXPECT_EQ(LeagueLayouts::planned(shell, 1), "b") << "without official layouts, every layout";
    shell.list = json::array();
    // With no layouts there is nothing to divide by or pick: the id is empty and the title falls
    // back to a fixed text.
    EXPECT_EQ(LeagueLayouts::planned(shell, 0), "");
    EXPECT_EQ(LeagueLayouts::title(shell, 0), "Terrain à venir");
}

TEST_F(RoundLayouts, ConfiguredOrderComesFirstOnce) {
    official(3);
    // An unknown id is skipped, a repeated one counts once, and official layouts left out of the
    // order follow at the end, here "official-1".
    shell.order = {"inconnu", "official-2", "official-2", "official-0"};
    EXPECT_EQ(LeagueLayouts::candidates(shell.list, shell.order),
              json({"official-2", "official-0", "official-1"}));
    EXPECT_EQ(LeagueLayouts::planned(shell, 0), "official-2");
    EXPECT_EQ(LeagueLayouts::title(shell, 0), "Terrain 2");
}

TEST_F(RoundLayouts, StoredLayoutsHoldForPlayedRounds) {
    official(6);
    // Rounds are stored as text keys. Rounds 0 and 1 share a layout on purpose, and round 2 names
    // one that is not in the list.
    career()["round_layouts"] = {{"0", "official-3"}, {"1", "official-3"}, {"2", "retiré"}};
    add_results(8); // rounds 0 and 1 played in D4
    EXPECT_EQ(LeagueLayouts::planned(shell, 0), "official-3");
    EXPECT_EQ(LeagueLayouts::planned(shell, 1), "official-3") << "a played round keeps its layout";
    EXPECT_EQ(LeagueLayouts::planned(shell, 2), "official-2")
        << "a stored id that is no candidate is replaced";
    career()["results"] = json::array();
    // Four results complete round 0 only. Round 1 is now open, so its stored repeat of round 0's
    // layout no longer holds.
    add_results(4);
    EXPECT_EQ(LeagueLayouts::planned(shell, 1), "official-1")
        << "a round not played takes the next free candidate";
}

TEST_F(RoundLayouts, ChooseStoresCommitsAndSelects) {
    official(6);
    // Four matches make a round here, so five results put the career in its second round, index 1.
    add_results(5); // round 1
    ASSERT_TRUE(LeagueLayouts::choose(shell));
    EXPECT_EQ(career()["round_layouts"]["1"], "official-1");
    // The shell receives the position in its list, not the layout's id.
    EXPECT_EQ(shell.selected, 1);
    EXPECT_EQ(club().state["career"]["round_layouts"]["1"], "official-1") << "committed";

    // A failed save leaves the career and the selection as they were, with a notice.
    add_results(4);
    // Taken after the added results, so the comparison shows that only the failed choice was
    // undone. Nine results now put the career in round 2.
    const json with_results = shell.ravu.state;
    files::inject_save_fault(files::SaveStep::Rename);
    // Clears the selection left by the successful call, which would otherwise hide whether the
    // failed one selected anything.
    shell.selected = -1;
    EXPECT_FALSE(LeagueLayouts::choose(shell));
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(shell.ravu.state, with_results);
    EXPECT_EQ(shell.selected, -1);
    ASSERT_EQ(shell.toasts.size(), 1u);
    EXPECT_EQ(shell.toasts[0], "Impossible de valider la sauvegarde.");

    // An empty layout list stores nothing.
    shell.list = json::array();
    // The file still dates from the first successful choice; an unchanged copy shows that no save
    // was made for an empty list.
    const std::string file = read_file(save_path());
    EXPECT_FALSE(LeagueLayouts::choose(shell));
    EXPECT_FALSE(career()["round_layouts"].contains("2"));
    EXPECT_EQ(read_file(save_path()), file);
}

} // namespace
} // namespace velkora::test
