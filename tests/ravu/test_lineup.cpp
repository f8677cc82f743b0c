// Recruiting, releasing, the lineup and the captain, training, looks, and refused operations.
#include "ravu_fixture.h"

#include "ravu/json_rules.h"

namespace velkora::test {
namespace {

// Drives the club operations that spend credits or change the team, and checks the result in
// memory, in r.error and in the save file. Setup saves the new club once, so a test has a file to
// compare with before its first operation. An accepted operation changes the state and saves it; a
// refused one must leave both alone. Tests often write to r.state or r.catalogue directly to reach
// a situation, and call apply_custom_names() when r.players has to follow.
class Lineup : public ClubFolder {
public:
    Ravu r;
    std::vector<std::string> s;
    void SetUp() override {
        ClubFolder::SetUp();
        r.setup(save_path());
        ASSERT_TRUE(r.save());
        s = starter();
    }
    // Reads the effective player table, where linked players have a price of 0 whatever their
    // template costs.
    std::int64_t price(const std::string& id) { return r.players[id]["prix"].get<std::int64_t>(); }
};

TEST_F(Lineup, RecruitAndReleaseFollowTheRules) {
    const std::string d4 = league_ids(0)[0];
    r.state["credits"] = 1000;
    ASSERT_TRUE(r.recruit(d4));
    EXPECT_EQ(r.state["credits"], 1000 - price(d4));
    EXPECT_EQ(r.state["owned"].back(), d4);
    EXPECT_TRUE(jr::list_has(club().state["owned"], d4)) << "saved";
    EXPECT_FALSE(r.recruit(d4)) << "already owned";

    const std::string d2 = league_ids(2)[0];
    EXPECT_FALSE(r.recruit(d2));
    EXPECT_EQ(r.error, "Recrutement débloqué en ligue D2.");

    // Up to ten recruits; linked real players come on top.
    for (const auto& id : league_ids(0)) {
        // Recruits until ten are counted and skips those already owned, since recruiting an owned
        // player is refused.
        if (r.recruit_count() < 10 && !r.owns(id)) {
            ASSERT_TRUE(r.recruit(id)) << id << " " << r.error;
        }
    }
    EXPECT_EQ(r.recruit_count(), 10);
    EXPECT_FALSE(r.recruit(league_ids(0).back()));
    EXPECT_EQ(r.error, "Collectif complet : dix joueurs maximum.");
    const json source = {{"id", "1"}, {"slug", "club"}};
    r.state["game_source"] = source;
    for (int i = 0; i < 5; ++i) {
        const std::string online = "p" + std::to_string(i);
        const std::string id = TeamRoster::player_id(source, online);
        // Linked players are written straight into the state because recruit() does not accept
        // them, as checked below.
        r.state["team_members"][id] = {{"nom", "Réel " + online}, {"player_id", online}};
        r.state["owned"].push_back(id);
    }
    r.apply_custom_names();
    EXPECT_EQ(r.recruit_count(), 10);
    // Ten recruits and five linked players.
    EXPECT_EQ(r.state["owned"].size(), 15u);
    EXPECT_FALSE(r.recruit(TeamRoster::player_id(source, "p0")));

    // Releasing the captain clears the choice; lineup players stay.
    const std::string captain = r.state["owned"][7];
    // The eighth owned player is the first one recruited after the seven starters, so he is
    // outside the lineup and can be released later.
    ASSERT_TRUE(r.set_captain(captain));
    EXPECT_EQ(r.captain_id(), captain);
    EXPECT_FALSE(r.release(s[0])) << "in the lineup";
    ASSERT_TRUE(r.release(captain));
    EXPECT_EQ(r.state["captain_id"], "");
    // With no saved choice, the captain is the first player of the lineup.
    EXPECT_EQ(r.captain_id(), s[0]);
    ASSERT_TRUE(r.release(TeamRoster::player_id(source, "p1")));
    // The exclusion list holds the online id, not the linked id used to release the player.
    EXPECT_TRUE(jr::list_has(r.state["team_excluded"], "p1")) << "never brought back by a sync";
}

TEST_F(Lineup, RetiredAndTeamPlayersAreNotRecruitable) {
    json cat = catalogue();
    const std::string id = league_ids(0)[1];
    for (auto& p : cat["players"])
        if (p["id"] == id) p["retired"] = true;
    store_catalogue(cat);
    // The club is set up again so that it loads the changed catalogue.
    r.setup(save_path());
    // Enough credits that a refusal below comes from the player's status; the messages confirm it.
    r.state["credits"] = 500;
    EXPECT_FALSE(r.recruit(id));
    EXPECT_EQ(r.error, "Cette fiche générique n’est plus proposée au recrutement.");
    // An online id on a catalogue player's row marks him as tied to a Team club.
    r.state["custom_names"] = {{league_ids(0)[2], {{"nom", "Vrai"}, {"player_id", "x"}}}};
    r.apply_custom_names();
    EXPECT_FALSE(r.recruit(league_ids(0)[2]));
    EXPECT_EQ(r.error, "Ce joueur Team reste lié à son club et n’est pas recrutable.");
}

TEST_F(Lineup, AssignSwapsBenchEmptiesAndReadyNeedsFive) {
    // The player already stands in place 3, so the two places are exchanged and nobody appears
    // twice.
    ASSERT_TRUE(r.assign(1, s[3]));
    EXPECT_EQ(r.state["squad"], json({s[0], s[3], s[2], s[1], s[4]}));
    // This player comes from the bench, so the one he replaces leaves the lineup.
    ASSERT_TRUE(r.assign(0, s[6]));
    EXPECT_EQ(r.state["squad"][0], s[6]);
    ASSERT_TRUE(r.bench(s[2]));
    // Benching leaves an empty string in the place. Removing the entry would shift the players
    // after it to other places.
    EXPECT_EQ(r.state["squad"][2], "");
    EXPECT_FALSE(r.ready());
    EXPECT_FALSE(r.bench(s[2]));
    // The empty id must not match the empty place made just above.
    EXPECT_FALSE(r.bench(""));
    EXPECT_FALSE(r.assign(5, s[2]));
    EXPECT_FALSE(r.assign(-1, s[2]));
    EXPECT_FALSE(r.assign(2, league_ids(0)[0])) << "not owned";
    ASSERT_TRUE(r.assign(2, s[5]));
    EXPECT_TRUE(r.ready());
    EXPECT_EQ(club().state["squad"], r.state["squad"]);
}

TEST_F(Lineup, TrainingIsCappedByLeagueAndNinety) {
    r.state["career"] = Progression::blank(1, 1);
    const std::string id = s[2];
    // Writes by position, which works because the third catalogue player is also the third
    // starter; the catalogue must keep that order for this test.
    r.catalogue["players"][2]["vision"] = 87;
    r.state["training"] = {{id, {{"vision", 6}}}};
    r.state["credits"] = 100;
    r.apply_custom_names();
    // 87 plus the 6 points already bought would be 93, so the limit of 90 applies.
    ASSERT_EQ(r.players[id]["vision"], 90);
    // Six points bought over a base of 81 give the vision of 87.
    r.catalogue["players"][2]["vision"] = 81;
    r.apply_custom_names();
    ASSERT_EQ(r.players[id]["vision"], 87);
    EXPECT_EQ(r.training_limit(), 8);
    // Two limits apply and the smaller one wins: 8 minus the 6 points bought leaves 2, while 90
    // minus the current 87 would leave 3.
    EXPECT_EQ(r.training_remaining(id, "vision"), 2);
    EXPECT_EQ(r.training_remaining(id, "esquive"), 0) << "not trainable";
    EXPECT_EQ(r.training_remaining(league_ids(0)[0], "vision"), 0) << "not owned";
    ASSERT_TRUE(r.save());
    const std::string file = read_file(save_path());
    EXPECT_FALSE(r.train_batch(id, {{"vision", 3}}));
    EXPECT_EQ(r.error,
              "Plafond atteint : gagne des matchs et monte en ligue pour poursuivre l’entraînement.");
    EXPECT_EQ(r.state["credits"], 100);
    // Six points cost six credits, one each, over both skills. Vision uses up the 2 points it had
    // left and goes from 87 to 89.
    ASSERT_TRUE(r.train_batch(id, {{"vision", 2}, {"vitesse", 4}}));
    EXPECT_EQ(r.state["credits"], 94);
    EXPECT_EQ(r.players[id]["vision"], 89);
    EXPECT_EQ(r.state["training"][id]["vitesse"], 4);
    EXPECT_NE(read_file(save_path()), file);
}

// Every refused operation answers false with its message and leaves the saved club as it was.
TEST_F(Lineup, RefusedOperationsChangeNothing) {
    // Three credits are enough for small training orders, so the invalid ones below are refused
    // for their content, and too few for the four-point order.
    r.state["credits"] = 3;
    // Leaves the last place open, so the lineup is not ready for a match and place 4 can be
    // offered to an unknown player.
    r.state["squad"][4] = "";
    ASSERT_TRUE(r.save());
    // The file and the state are both recorded after the save, as the common reference for the
    // cases below.
    const std::string file = read_file(save_path());
    const json state = r.state;
    const std::string d4 = league_ids(0)[0];
    struct Case {
        const char* what;
        std::function<bool()> op;
        std::string message; // "" when the operation sets none
    };
    const std::vector<Case> cases = {
        {"credits", [&] { return r.recruit(league_ids(0)[3]); }, ""},
        {"unknown", [&] { return r.recruit("j_inconnu"); }, ""},
        {"owned", [&] { return r.recruit(s[0]); }, ""},
        {"league", [&] { return r.recruit(league_ids(3)[0]); }, "Recrutement débloqué en ligue D1."},
        {"release lineup", [&] { return r.release(s[1]); }, ""},
        {"release unknown", [&] { return r.release("j_inconnu"); }, ""},
        {"assign unknown", [&] { return r.assign(4, "j_inconnu"); }, ""},
        {"captain", [&] { return r.set_captain(d4); }, "Ce joueur n’est pas disponible dans cette équipe."},
        {"train unknown player",
         [&] {
             return r.train_batch(d4, {{"vision", 1}});
         },
         "Choisis un joueur de cette équipe."},
        {"train skill",
         [&] {
             // One valid skill beside an unknown one: the order is refused as a whole, with no
             // point bought for vision.
             return r.train_batch(s[0], {{"vision", 1}, {"magie", 1}});
         },
         "Amélioration invalide."},
        {"train fraction",
         [&] {
             return r.train_batch(s[0], {{"vision", 1.5}});
         },
         "Amélioration invalide."},
        {"train negative",
         [&] {
             return r.train_batch(s[0], {{"vision", -1}});
         },
         "Amélioration invalide."},
        {"train nothing",
         [&] {
             return r.train_batch(s[0], {{"vision", 0}});
         },
         "Ajoute au moins un point de compétence."},
        {"train credits",
         [&] {
             // Two skills at 2 points each cost 4 credits, one more than the club has, although
             // either would be affordable alone.
             return r.train_batch(s[0], {{"vision", 2}, {"vitesse", 2}});
         },
         "Crédits insuffisants dans ton épargne."},
        {"cosmetic credits", [&] { return r.buy_cosmetic("kit", "nuit"); },
         "Crédits insuffisants. Gagne des matchs pour compléter ton épargne."},
        {"cosmetic xp", [&] { return r.buy_cosmetic("kit", "braise"); },
         "Continue à jouer pour débloquer cette récompense XP."},
        {"cosmetic owned", [&] { return r.buy_cosmetic("kit", "lagon"); }, ""},
        {"next season", [&] { return r.next_season(); }, ""},
        {"bench empty", [&] { return r.bench(""); }, ""},
        {"no lineup",
         [&] {
             MatchData data;
             return r.apply(data, 1);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A marker text shows whether an operation without a message leaves r.error untouched, as
        // opposed to clearing it.
        r.error = "avant";
        EXPECT_FALSE(c.op());
        EXPECT_EQ(r.error, c.message.empty() ? std::string("avant") : c.message);
        // Memory is compared as well as the file, because a change left in memory would be written
        // by the next successful save.
        EXPECT_EQ(r.state, state);
        EXPECT_EQ(read_file(save_path()), file);
    }
}

TEST_F(Lineup, CosmeticsAndTheTeamLook) {
    r.state["credits"] = 100;
    ASSERT_TRUE(r.buy_cosmetic("kit", "corail"));
    EXPECT_EQ(r.state["credits"], 80);
    // Purchases are stored as "category:id", since the same id can exist in several categories.
    EXPECT_TRUE(jr::list_has(r.state["cosmetics_purchased"], "kit:corail"));
    EXPECT_EQ(r.state["kit"], "lagon") << "a purchase does not equip";
    // Enough XP for "foret" but not for "braise".
    r.state["xp"] = 260;
    r.reward("gain", true); // grants the XP items now reached
    EXPECT_TRUE(CosmeticStore::owned(r, "kit", "foret"));
    EXPECT_FALSE(CosmeticStore::owned(r, "kit", "braise"));

    const json team = r.outfit();
    EXPECT_EQ(team["kit"], "21b9ab");
    EXPECT_EQ(team["mask"], "877247");
    EXPECT_EQ(team["pants"], "616c78");
    EXPECT_EQ(team["mask_model"], "contour");
    ASSERT_EQ(team["players"].size(), 5u);
    // Entries are keyed by lineup place, written as text. An entry without its own kit or pattern
    // leaves the key out, so the team's value above it applies.
    EXPECT_FALSE(team["players"]["0"].contains("kit"));
    EXPECT_FALSE(team["players"]["0"].contains("jersey_pattern"));
    // The number is the place plus one.
    EXPECT_EQ(team["players"]["2"]["number"], 3);
    // The shirt name is the player's name cut at 24.
    EXPECT_EQ(team["players"]["2"]["shirt_name"], jr::cut(r.players[s[2]]["nom"].get<std::string>(), 24));
    // Asking for one player gives a flat record in which the team's kit is already filled in, with
    // no "players" level.
    const json one = r.outfit(s[1]);
    EXPECT_EQ(one.size(), 17u);
    EXPECT_EQ(one["kit"], "21b9ab");
    // A bench place has no look.
    ASSERT_TRUE(r.bench(s[4]));
    EXPECT_FALSE(r.outfit()["players"].contains("4"));
    // An unknown kit id falls back to the colour of the default kit instead of an empty one.
    EXPECT_EQ(r.color("kits", "inconnu"), "21b9ab");
}

} // namespace
} // namespace velkora::test
