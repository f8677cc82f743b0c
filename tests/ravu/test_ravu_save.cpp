// The save through the temporary file, the backup copy and the rename, and commit with rollback.
#include "ravu_fixture.h"

#include "ravu/json_rules.h"

namespace velkora::test {
namespace {

class RavuSave : public ClubFolder {};

// A commit that fails at any of the three save steps must roll the club back in memory and leave
// the save and its .bak byte for byte as they were. The message is checked per step, since it
// tells the three failures apart.
TEST_F(RavuSave, FailedStepRestoresTheClubAndKeepsTheFiles) {
    struct Case {
        files::SaveStep step;
        const char* message;
    };
    const std::vector<Case> cases = {
        {files::SaveStep::Write, "Sauvegarde impossible. Aucun changement validé."},
        {files::SaveStep::Backup, "Sauvegarde de sécurité impossible."},
        {files::SaveStep::Rename, "Impossible de valider la sauvegarde."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Ravu r = saved_club(2);
        const std::string main_before = read_file(save_path());
        const std::string bak_before = read_file(save_path() + ".bak");
        const json state_before = r.state;
        const json teams_before = r.teams;
        const json players_before = r.players;
        const std::string id = league_ids(0)[0];

        // The fault is lifted straight after the call. Left armed, it would also hit the retry
        // below, which uses the same id to show that the fault alone caused the refusal.
        files::inject_save_fault(c.step);
        EXPECT_FALSE(r.recruit(id));
        files::inject_save_fault(std::nullopt);

        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.state, state_before);
        EXPECT_EQ(r.teams, teams_before);
        EXPECT_EQ(r.players, players_before);
        EXPECT_EQ(r.active_team, "team-original");
        EXPECT_EQ(read_file(save_path()), main_before);
        EXPECT_EQ(read_file(save_path() + ".bak"), bak_before);
        EXPECT_FALSE(Ravu::read_state(save_path()).is_null());
        EXPECT_FALSE(Ravu::read_state(save_path() + ".bak").is_null());

        // The same operation succeeds once the disk works again, and clears the message.
        EXPECT_TRUE(r.recruit(id));
        EXPECT_TRUE(r.error.empty());
        EXPECT_TRUE(jr::list_has(club().state["owned"], id));
        // The cases share one folder, so both files go before the next turn; otherwise it would
        // start beside a save that already owns id.
        fs::remove(save_path());
        fs::remove(save_path() + ".bak");
    }
}

TEST_F(RavuSave, FailedFirstCommitKeepsASlot) {
    Ravu r = club(); // never saved: its record carries no slot list yet
    files::inject_save_fault(files::SaveStep::Write);
    EXPECT_FALSE(r.set_captain(starter()[2]));
    files::inject_save_fault(std::nullopt);
    // Rolling back the very first commit must still leave the one slot that active_team names.
    ASSERT_EQ(r.teams.size(), 1u);
    EXPECT_EQ(r.active_team, "team-original");
    EXPECT_EQ(r.state["captain_id"], "");
    EXPECT_TRUE(r.set_captain(starter()[2]));
    EXPECT_EQ(club().state["captain_id"], starter()[2]);
}

TEST_F(RavuSave, SavingOverADamagedFileLeavesTheBackup) {
    Ravu r = saved_club(2);
    const std::string bak = read_file(save_path() + ".bak");
    write_file(save_path(), "{ abîmé");
    // The unreadable main file must not be copied over .bak, which holds the last good save here.
    // The credits trace the rotation: 99 goes to the main file with .bak untouched, then saving
    // 100 moves 99 into .bak.
    r.state["credits"] = 99;
    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_file(save_path() + ".bak"), bak);
    EXPECT_EQ(read_save()["credits"], 99);
    // A valid current file becomes the backup at the next save.
    r.state["credits"] = 100;
    ASSERT_TRUE(r.save());
    EXPECT_EQ(read_save(".bak")["credits"], 99);
}

TEST_F(RavuSave, SavedRecordPassesItsOwnCheckWithEverySlot) {
    Ravu r = saved_club();
    const json v = read_save();
    EXPECT_TRUE(Ravu::valid_saved_state(v));
    EXPECT_EQ(v["active_team"], "team-original");
    ASSERT_EQ(v["teams"].size(), 1u);
    for (const char* k : Ravu::TEAM_FIELDS)
        EXPECT_TRUE(v["teams"][0]["data"].contains(k)) << k;
    // The active team is stored twice, at the top level and in its slot, and the two copies must
    // agree.
    EXPECT_EQ(v["teams"][0]["data"]["owned"], v["owned"]);
}

} // namespace
} // namespace velkora::test
