// The reward of a finished match (once per match id), the next season and the tactical challenges.
#include "ravu/json_rules.h"
#include "ravu/ravu.h"

namespace velkora {

// Pays out a match at most once and records credits, experience and any league result in a single
// save. False means an empty id, a match already rewarded or a failed save.
bool Ravu::reward(const std::string& match_id, bool won, const json& context, const json& score, int winner) {
    if (match_id.empty() || jr::list_has(jr::at(state, "rewarded"), match_id)) return false;
    const json previous = state;
    if (!state["rewarded"].is_array()) state["rewarded"] = json::array();
    // Recorded before the payout but in the same commit, so a failed save removes the id too and
    // the reward can be tried again.
    state["rewarded"].push_back(match_id);
    if (won) state["credits"] = jr::int_part(jr::at(state, "credits"), 0) + 1;
    // The won flag decides first; winner is consulted only for a match not won, where -1 means a
    // draw.
    const int xp = won ? Achievements::WIN_XP : winner == -1 ? Achievements::DRAW_XP : Achievements::LOSS_XP;
    state["last_match_xp"] = xp;
    state["xp"] = jr::int_part(jr::at(state, "xp"), 0) + xp;
    if (!won && winner == -1) state["xp_draws"] = jr::int_part(jr::at(state, "xp_draws"), 0) + 1;

    json& career = state["career"];
    // Requires a whole number in the context equal to the career's own value. Together the season,
    // league and index tests keep a late or repeated result from entering the wrong round.
    auto same = [&](const char* key, std::int64_t value) {
        const json& v = jr::at(context, key);
        return jr::integral(v) && jr::int_part(v) == value;
    };
    // A score the career record would drop at the next load (not two whole numbers 0..4) adds no
    // league result.
    const bool league_match =
        context.is_object() && jr::text(jr::at(context, "team")) == active_team && !active_team.empty() &&
        same("season", Progression::season_of(career)) && same("league", Progression::league_of(career)) &&
        same("index", Progression::results_of(career)) && !Progression::finished(career) &&
        Progression::valid_score(score, 4) && winner >= -1 && winner <= 1;
    if (league_match) {
        if (!career["results"].is_array()) career["results"] = json::array();
        career["results"].push_back({{"id", jr::cut(match_id, 64)},
                                     {"winner", winner},
                                     {"score", {jr::int_part(score[0]), jr::int_part(score[1])}}});
        // Comes after the new result is stored, so that both this call and the finished test below
        // see it.
        Progression::ensure_rounds(career, &catalogue);
        if (Progression::finished(career)) Achievements::finish(*this);
    }
    // Comes after the experience is added and before commit, so anything granted is saved or
    // rolled back with the reward.
    CosmeticStore::grant_rewards(*this);
    return commit(previous);
}

// Replaces a finished career with a blank one, one season on and one league up if promoted. League
// 2, season 5 becomes league 3, season 6 on promotion, otherwise league 2, season 6.
bool Ravu::next_season() {
    if (!Progression::finished(jr::at(state, "career"))) return false;
    const json previous = state;
    Achievements::finish(*this);
    state["season_notice_pending"] = false;
    json& career = state["career"];
    const int league = Progression::league_of(career);
    const int season = Progression::season_of(career);
    // Promotion, league and season must all be read before the assignment below, which overwrites
    // the object that career refers to.
    const bool up = Progression::promoted(career, jr::text(jr::at(state, "name"), "MON RAVU"), &catalogue);
    state["career"] = Progression::blank(up ? league + 1 : league, season + 1);
    return commit(previous);
}

json Ravu::settle_challenges(const std::string& match_id, const json& history) {
    const json previous = state;
    json settlement = TacticalChallenges::apply(*this, match_id, history, 0);
    if (!jr::is_true(settlement["changed"])) {
        // Puts back the copy so that whatever apply may have altered along the way does not linger
        // unsaved.
        state = previous;
        return settlement;
    }
    // After a failed save the credits have been rolled back, so the answer reports none instead of
    // the settlement's figures.
    if (!commit(previous))
        return {{"credits", 0}, {"unlocked", json::array()}, {"changed", false}, {"error", error}};
    return settlement;
}

} // namespace velkora
