// Tactical challenges settled from a match's point history.
#include "ravu_fixture.h"

#include <random>

#include "ravu/json_rules.h"
#include "ravu/tactical_challenges.h"

namespace velkora::test {
namespace {

// One point: `winner`, players alive per side, and snake / dorito eliminations of side 0's slots.
json point(int number, int winner, int alive0, std::vector<int> snake = {}, std::vector<int> dorito = {},
           bool eligible = true) {
    // Ten rows, five per side: i / 5 is the side and i % 5 the slot, so row 7 is slot 2 of side 1.
    json rows = json::array();
    for (int i = 0; i < 10; ++i) {
        rows.push_back({{"team", i / 5},
                        {"slot", i % 5},
                        {"id", "p" + std::to_string(i)},
                        {"name", "Joueur"},
                        {"hits", 0},
                        {"shots", 3},
                        {"moves", 1},
                        {"buzzers", 0},
                        {"snake_hits", 0},
                        {"dorito_hits", 0},
                        {"decisive", 0},
                        {"distance_cm", 1200}});
    }
    // The index k goes straight into the rows, and rows 0 to 4 are side 0. Keep these lists to
    // five entries, or the hits land on side 1.
    for (std::size_t k = 0; k < snake.size(); ++k)
        rows[k]["snake_hits"] = snake[k];
    for (std::size_t k = 0; k < dorito.size(); ++k)
        rows[k]["dorito_hits"] = dorito[k];
    return {{"number", number},     {"winner", winner}, {"eligible", eligible},
            {"alive", {alive0, 0}}, {"duration", 40},   {"players", rows}};
}

// Sets up a club on a real save path, so a test can compare the settled state in memory with the
// file and with a club loaded again from it.
class Challenges : public ClubFolder {
public:
    Ravu r;
    void SetUp() override {
        ClubFolder::SetUp();
        r.setup(save_path());
    }
    int count(const char* family) { return r.state["challenges"]["counts"][family]; }
};

TEST_F(Challenges, PointsCountOnceAndMilestonesPayOnce) {
    // Point 1 is won with five alive and counts as intact; point 2 has four alive and does not.
    // Two snake eliminations count in point 2, where two slots share them, and in point 3, where
    // one slot has both. Point 3 is lost, and its snake and dorito doubles still count.
    json history = {point(1, 0, 5), point(2, 0, 4, {1, 1}), point(3, 1, 0, {0, 2}, {2})};
    json s = r.settle_challenges("match-a", history);
    EXPECT_EQ(s["changed"], true);
    EXPECT_EQ(count("intact"), 1);
    EXPECT_EQ(count("snake"), 2);
    EXPECT_EQ(count("dorito"), 1);
    EXPECT_EQ(s["credits"], 4);
    EXPECT_EQ(s["unlocked"], json({"DOUBLE SNAKE · 1", "DOUBLE DORITO · 1"}));
    // The club starts with 20 credits, and the two milestones together add 4.
    EXPECT_EQ(r.state["credits"], 24);
    EXPECT_EQ(club().state["challenges"], r.state["challenges"]) << "saved";

    const std::string file = read_file(save_path());
    // The same history again brings no point number above the 3 already seen for this match, so
    // nothing is counted, paid or written.
    s = r.settle_challenges("match-a", history);
    EXPECT_EQ(s["changed"], false);
    EXPECT_EQ(s["credits"], 0);
    EXPECT_EQ(read_file(save_path()), file) << "nothing to save";

    // Five alive on the winning side would count as intact, but the point is not eligible. Its
    // number is still recorded, so seen moves from 3 to 4 while the count stays at 1.
    history.push_back(point(4, 0, 5, {}, {}, false));
    s = r.settle_challenges("match-a", history);
    EXPECT_EQ(s["changed"], true) << "a given-up point advances what was seen";
    EXPECT_EQ(count("intact"), 1);
    EXPECT_EQ(r.state["challenges"]["seen"]["match-a"], 4);

    // The tenth intact point pays its milestone.
    json ten = json::array();
    for (int i = 1; i <= 9; ++i)
        ten.push_back(point(i, 0, 5));
    // Counts run across matches: one intact point from match-a and nine from match-b reach ten.
    s = r.settle_challenges("match-b", ten);
    EXPECT_EQ(count("intact"), 10);
    EXPECT_EQ(s["unlocked"], json({"CINQ DEBOUT · 10"}));
    EXPECT_EQ(s["credits"], 10);
}

TEST_F(Challenges, BadInputCountsNothing) {
    const json ok = json::array({point(1, 0, 5)});
    json bad_rows = ok;
    // Leaves nine player rows instead of ten.
    bad_rows[0]["players"].erase(bad_rows[0]["players"].begin());
    // Both points would count as intact in rising order, so a count of 0 shows that the whole
    // history is refused, not just the point that is out of order.
    json falling = {point(2, 0, 5), point(1, 0, 5)};
    for (const auto& [id, history] : std::vector<std::pair<std::string, json>>{
             {std::string(65, 'x'), ok}, {"", ok}, {"m", bad_rows}, {"m", falling}, {"m", json::object()}}) {
        const json s = r.settle_challenges(id, history);
        EXPECT_EQ(s["changed"], false);
        EXPECT_EQ(count("intact"), 0);
    }
    // The fault stays set until it is cleared with nullopt below, and it must be cleared before
    // another save is expected to work. The double snake in this point would otherwise count and
    // pay, so the unchanged count and the 20 credits show that the settlement was undone.
    files::inject_save_fault(files::SaveStep::Write);
    const json s = r.settle_challenges("m", json::array({point(1, 0, 4, {2})}));
    files::inject_save_fault(std::nullopt);
    EXPECT_EQ(s["changed"], false);
    EXPECT_EQ(s["credits"], 0);
    EXPECT_EQ(s["error"], "Sauvegarde impossible. Aucun changement validé.");
    EXPECT_EQ(count("snake"), 0);
    EXPECT_EQ(r.state["credits"], 20);
}

TEST_F(Challenges, SeenKeepsAtMostTheLatestMatches) {
    // With 129 matches and room for 128, exactly one has to go. The padded ids sort in the order
    // they were counted, so this test cannot tell "oldest" from "smallest key"; the next one does
    // that with random ids.
    for (int i = 0; i < 129; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "m%03d", i);
        // A point lost with nobody alive marks the match as seen without advancing a challenge.
        r.settle_challenges(id, json::array({point(1, 1, 0)}));
    }
    const json& seen = r.state["challenges"]["seen"];
    EXPECT_EQ(seen.size(), 128u);
    EXPECT_FALSE(seen.contains("m000"));
    EXPECT_TRUE(seen.contains("m128"));
    EXPECT_TRUE(TacticalChallenges::valid(r.state["challenges"]));
}

TEST_F(Challenges, TheOldestCountedMatchGoesFirstWhateverItsId) {
    // A fixed seed keeps the ids stable between runs of one build, and the test never relies on
    // their exact values. Random ids make key order differ from counting order, which is what has
    // to be told apart.
    std::mt19937 gen(7);
    std::vector<std::string> ids;
    for (int i = 0; i < 129; ++i) {
        // Sixteen hex digits and the terminating zero.
        char id[17];
        std::snprintf(id, sizeof id, "%08x%08x", static_cast<unsigned>(gen()), static_cast<unsigned>(gen()));
        ids.push_back(id);
        r.settle_challenges(id, json::array({point(1, 1, 0)}));
    }
    const json& seen = r.state["challenges"]["seen"];
    ASSERT_EQ(seen.size(), 128u);
    EXPECT_FALSE(seen.contains(ids[0]));
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_TRUE(seen.contains(ids[i])) << i;

    // After a reload the order of first counting is gone: the saved matches go in key order, before
    // any match counted since, and never the match being counted.
    Ravu b = club();
    // The search starts at ids[1] because ids[0] was already dropped and is not in the saved file.
    std::string smallest = ids[1];
    for (std::size_t i = 1; i < ids.size(); ++i)
        smallest = std::min(smallest, ids[i]);
    // The loaded club already holds 128 matches, so counting one more forces one out.
    b.settle_challenges("zz-new", json::array({point(1, 1, 0)}));
    EXPECT_FALSE(b.state["challenges"]["seen"].contains(smallest));
    EXPECT_TRUE(b.state["challenges"]["seen"].contains("zz-new"));
}

TEST_F(Challenges, AClaimInAnotherSpellingIsNeverPaidAgain) {
    json saved = r.state;
    // One short of ten, so the next double snake reaches a milestone that the claims below already
    // hold in another spelling.
    saved["challenges"]["counts"]["snake"] = 9;
    saved["challenges"]["claimed"] = json::array({"snake:001"});
    // Repeats one claim ten times; loading must reduce the copies to one and drop the leading
    // zeros.
    for (int i = 0; i < 10; ++i)
        saved["challenges"]["claimed"].push_back("snake:010");
    ASSERT_TRUE(TacticalChallenges::valid(saved["challenges"])) << "the saved-file check stays as it was";
    write_save(saved);
    Ravu b = club();
    EXPECT_EQ(b.state["challenges"]["claimed"], json({"snake:1", "snake:10"}));
    const int credits = b.state["credits"];
    // The count goes from 9 to 10, but "snake:010" was loaded as "snake:10" and is found among the
    // claims, so no credits are added.
    const json s = b.settle_challenges("m", json::array({point(1, 1, 0, {2})}));
    EXPECT_EQ(b.state["challenges"]["counts"]["snake"], 10);
    EXPECT_EQ(s["credits"], 0);
    EXPECT_EQ(b.state["credits"], credits);
    EXPECT_TRUE(Ravu::valid_saved_state(b.read_state(save_path()))) << "the club reads its own save";

    // A record that never went through the load is read in any spelling too.
    b.state["challenges"]["claimed"] = json::array({"dorito:01"});
    // This is the club's first double dorito, which pays a milestone when unclaimed. Here
    // "dorito:01" must be recognised as that same claim.
    const json d = b.settle_challenges("n", json::array({point(1, 1, 0, {}, {2})}));
    EXPECT_EQ(d["credits"], 0);
}

} // namespace
} // namespace velkora::test
