// Game modes: each mode's acceptance table over every combination of the conditions it reads
// (whose turn, computer opponent, favourite, result, free games), the next-mode table, and the
// score operations of the timed modes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "model/WallClock.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/GameMode.h"
#include "table/MatchFixture.h"

namespace pool {
namespace {

using A = MatchAction;

// How the match and the player model stand when a mode is asked.
struct Scenario {
    // The five flags are independent, so a mode is also asked about combinations that a real match
    // would hardly reach. With iWon false the opponent is recorded as the winner; a scenario never
    // stands for a match without a result.
    bool ownTurn, computer, favourite, iWon, freeGamesLeft;
};

using Condition = std::function<bool(const Scenario&)>;

// The expected answers of one mode. An action in always must be accepted in every scenario, one in
// conditional exactly when its condition holds, and one in neither must be refused. So a row also
// fails when its mode accepts too much, not only when it accepts too little.
struct ModeTable {
    const GameMode* mode;
    std::set<A> always;
    // Wins over always if an action stands in both, because the test looks here last.
    std::map<A, Condition> conditional;
};

// The conditions read the scenario and not the match, so the expectation stays independent of the
// code under test.
const Condition ownTurn = [](const Scenario& s) { return s.ownTurn; };
const Condition notOwnTurn = [](const Scenario& s) { return !s.ownTurn; };
const Condition notComputer = [](const Scenario& s) { return !s.computer; };
const Condition notFavourite = [](const Scenario& s) { return !s.favourite; };
// Won: status 0, or 2 (forfeited mode with the player to move).
const Condition won = [](const Scenario& s) { return s.iWon; };
// The plain opposite of won, which is enough because arrange() names a winner in every scenario.
const Condition lost = [](const Scenario& s) { return !s.iWon; };
// For the forfeited modes: with the player to move, the match counts as won even if the opponent
// is recorded as the winner. It fails only when it is the opponent's turn and the opponent won.
const Condition wonOrOwnTurn = [](const Scenario& s) { return s.iWon || s.ownTurn; };
// Needs both parts: against a person no ad is expected however many free games are left, and
// against the computer one remaining free game is enough to hold it back.
const Condition adAfterComputer = [](const Scenario& s) { return s.computer && !s.freeGamesLeft; };

// One row for each mode, held by the address of its shared MODE object. Two tests walk these rows,
// the acceptance test and the second half of NextModes, so a mode without a row here is skipped by
// both loops. An empty row such as RejectedMode's is still a check: all actions must be refused.
std::vector<ModeTable> modeTables() {
    return {
        {&InitiatedMode::MODE,
         {A::ABANDON_MATCH, A::DECLINE_CHALLENGE, A::SHOW_IN_MATCH_LIST},
         {{A::ACCEPT_CHALLENGE, ownTurn}, {A::AWAIT_CHALLENGE_ANSWER, notOwnTurn}}},
        {&NormalPlayMode::MODE,
         {A::ABANDON_MATCH, A::COMPLETE, A::FORFEIT, A::ALLOW_RULE_ACTIONS, A::SHOW_POCKETED_BALLS,
          A::TAP_TO_SKIP_MESSAGE, A::SHOW_IN_MATCH_LIST},
         {{A::CHAT, notComputer}, {A::ADD_TO_WHITELIST, notFavourite}, {A::WAIT_FOR_OPPONENT, notOwnTurn}}},
        {&CompletedMode::MODE,
         {A::ABANDON_MATCH, A::DISMISS, A::REMATCH, A::SHOW_RESULT, A::ARCHIVE, A::SHOW_IN_MATCH_LIST},
         {{A::CHAT, notComputer},
          {A::PLAY_DEFEAT_SOUND, lost},
          {A::PLAY_VICTORY_SOUND, won},
          {A::SHOW_CELEBRATION, won},
          {A::SHOW_AD_AFTER_MATCH, adAfterComputer}}},
        {&ForfeitedMode::MODE,
         {A::ABANDON_MATCH, A::SHOW_RESULT, A::ARCHIVE},
         {{A::PLAY_VICTORY_SOUND, wonOrOwnTurn},
          {A::SHOW_CELEBRATION, wonOrOwnTurn},
          {A::FORFEITED_ON_OWN_TURN, ownTurn},
          {A::OPPONENT_FORFEITED, ownTurn}}},
        {&RejectedMode::MODE, {}, {}},
        {&KnockoutTournamentPlayMode::MODE,
         {A::CHAT, A::COMPLETE, A::FORFEIT, A::ALLOW_RULE_ACTIONS, A::LIVE_PLAY_ONGOING, A::SHOW_TURN_TIMER,
          A::USE_MATCH_CLOCK, A::KNOCKOUT_MATCH, A::LIVE_MATCH},
         {{A::END_MATCH_ON_CLOCK, ownTurn}, {A::END_TURN_ON_TIMER, ownTurn}}},
        {&KnockoutTournamentCompletedMode::MODE, {A::CHAT, A::SHOW_RESULT, A::ARCHIVE, A::KNOCKOUT_MATCH}, {}},
        {&LivePlayMode::MODE,
         {A::ABANDON_MATCH, A::COMPLETE, A::FORFEIT, A::ALLOW_RULE_ACTIONS, A::LIVE_PLAY_ONGOING,
          A::SHOW_POCKETED_BALLS, A::SHOW_TURN_TIMER, A::LIVE_MATCH},
         {{A::ADD_TO_WHITELIST, notFavourite}, {A::END_TURN_ON_TIMER, ownTurn}}},
        {&LivePlayCompletedMode::MODE,
         {A::DISMISS, A::SHOW_AD_AFTER_MATCH, A::SHOW_RESULT, A::ARCHIVE, A::SHOW_IN_MATCH_LIST, A::LIVE_MATCH},
         {{A::PLAY_DEFEAT_SOUND, lost}, {A::PLAY_VICTORY_SOUND, won}, {A::SHOW_CELEBRATION, won}}},
        {&LivePlayForfeitedMode::MODE,
         {A::ABANDON_MATCH, A::SHOW_AD_AFTER_MATCH, A::SHOW_RESULT, A::ARCHIVE, A::LIVE_MATCH},
         {{A::PLAY_VICTORY_SOUND, wonOrOwnTurn},
          {A::SHOW_CELEBRATION, wonOrOwnTurn},
          {A::FORFEITED_ON_OWN_TURN, ownTurn},
          {A::OPPONENT_FORFEITED, ownTurn}}},
        {&LivePlayAncientMode::MODE,
         {A::DISMISS, A::KEEP_LOCAL_STATE, A::SHOW_RESULT, A::SHOW_IN_MATCH_LIST, A::LIVE_MATCH},
         {{A::CHAT, notComputer}}},
        {&TimedCompletionMode::MODE, {A::ALLOW_RULE_ACTIONS, A::TIMED_COMPLETION_MATCH}, {}},
        {&TimedCompletionCompletedMode::MODE, {A::SHOW_RESULT, A::TIMED_COMPLETION_MATCH}, {}},
        {&ReboundMiniGameMode::MODE, {A::ALLOW_RULE_ACTIONS, A::RIGHT_EDGE_SKILL_SHOT}, {}},
        {&PracticeTutorialMode::MODE, {A::ALLOW_RULE_ACTIONS}, {}},
        {&AncientMode::MODE,
         {A::ABANDON_MATCH, A::DISMISS, A::KEEP_LOCAL_STATE, A::REMATCH, A::SHOW_RESULT, A::SHOW_IN_MATCH_LIST},
         {{A::CHAT, notComputer}}},
        {&HiddenMode::MODE, {A::KEEP_LOCAL_STATE}, {}},
        {&InvalidMode::MODE, {A::REFRESH_FROM_SERVER}, {}},
        {&GameMode::MODE, {}, {}},
    };
}

// Counts through all 2^5 = 32 settings of the five flags, one bit for each. A sixth flag would
// need a further bit and a bound of 64.
std::vector<Scenario> allScenarios() {
    std::vector<Scenario> scenarios;
    // The bits fill the fields by position, in the order Scenario declares them. For example, 9 =
    // 1 + 8 gives ownTurn and iWon true and the rest false, so reordering the fields would
    // silently change their meaning here.
    for (int bits = 0; bits < 32; ++bits)
        scenarios.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0});
    return scenarios;
}

// Text for a failure message. Favourite and free games are named only when set, so scenario 9
// reads "own turn, person, won".
std::string describe(const Scenario& s) {
    return std::string(s.ownTurn ? "own turn" : "opponent's turn") + (s.computer ? ", computer" : ", person") +
           (s.favourite ? ", favourite" : "") + (s.iWon ? ", won" : ", lost") + (s.freeGamesLeft ? ", free games" : "");
}

class GameModeTest : public testing::MatchFixture {
  protected:
    // The match and the player model as the scenario says; the match's own state carries the mode,
    // since the result is asked of the match.
    engine::RefPtr<Match> arrange(const GameMode* mode, const Scenario& s) {
        // One test calls arrange() hundreds of times, so the players of the scenario before are
        // cleared first, and only then is the opponent registered with this scenario's computer
        // flag.
        BasicPlayer::resetForTests();
        registerOpponent(s.computer);
        // The list is sent in both cases, empty when the opponent is no favourite, so that case is
        // an explicit empty answer and not a missing key.
        Json::Value reply(Json::objectValue);
        reply["wl"] = Json::Value(Json::arrayValue);
        if (s.favourite)
            reply["wl"].append(OPPONENT);
        BasicPlayer::updateWhitelist(&reply);
        // Today's free games against the computer.
        setConfigLong("last_get_free_game_time", static_cast<long>(getWallClock().tv_sec), true);
        setConfigInt("remaining_free_game_count", s.freeGamesLeft ? 1 : 0, true);
        // The rule is the same for every mode, even those that belong to another kind of match, so
        // that differences in the answers come from the mode.
        engine::RefPtr<Match> match =
            makeMatch(getStateByRuleAndMode(&NormalPlayRule::RULE, mode), s.ownTurn ? ME : OPPONENT);
        // Set even for modes that are still being played. Their rows name no condition on the
        // result, so the test also shows that the winner does not affect them.
        match->setWinningUserId(s.iWon ? ME : OPPONENT);
        return match;
    }
};

// Asks every mode about every action in all 32 scenarios, with a fresh match for each pair of mode
// and scenario. For InitiatedMode, ACCEPT_CHALLENGE is expected in scenario 1 (own turn) and
// refused in scenario 0.
TEST_F(GameModeTest, EveryModeAcceptsWhatItsTableSays) {
    for (const ModeTable& table : modeTables()) {
        for (const Scenario& s : allScenarios()) {
            engine::RefPtr<Match> match = arrange(table.mode, s);
            // Runs over the numeric values and not the tables, so that actions which no row
            // mentions are asked too and must be refused.
            for (int value = 0; value < MATCH_ACTION_COUNT; ++value) {
                const A action = static_cast<A>(value);
                bool expected = table.always.count(action) > 0;
                if (auto it = table.conditional.find(action); it != table.conditional.end())
                    expected = it->second(s);
                EXPECT_EQ(table.mode->isValidAction(match.get(), action), expected)
                    << "mode " << table.mode->getId() << ", action " << value << ", " << describe(s);
            }
        }
    }
}

// Both matches have state 403 and the opponent as winner at first; only the turn differs. With the
// player to move the turn overrides the winner, otherwise the recorded winner decides.
TEST_F(GameModeTest, ResultsOfAForfeitFollowWhoseTurnItIs) {
    registerOpponent(false);
    engine::RefPtr<Match> mine = makeMatch(403, ME);
    mine->setWinningUserId(OPPONENT);
    EXPECT_EQ(mine->getMatchStatus(), Match::STATUS_WON_BY_FORFEIT);
    EXPECT_TRUE(mine->isValidAction(A::PLAY_VICTORY_SOUND));
    EXPECT_TRUE(mine->isValidAction(A::SHOW_CELEBRATION));

    engine::RefPtr<Match> theirs = makeMatch(403, OPPONENT);
    theirs->setWinningUserId(OPPONENT);
    EXPECT_EQ(theirs->getMatchStatus(), Match::STATUS_LOST);
    EXPECT_FALSE(theirs->isValidAction(A::PLAY_VICTORY_SOUND));
    EXPECT_FALSE(theirs->isValidAction(A::SHOW_CELEBRATION));
    // The same match answers differently once its winner changes, and a win on the opponent's turn
    // is STATUS_WON, not STATUS_WON_BY_FORFEIT.
    theirs->setWinningUserId(ME);
    EXPECT_EQ(theirs->getMatchStatus(), Match::STATUS_WON);
    EXPECT_EQ(makeMatch(203)->getMatchStatus(), Match::STATUS_NO_RESULT);
}

// registerOpponent() is deliberately not called here. The mode must treat a missing record as a
// person: chat stays open and no ad follows the match.
TEST_F(GameModeTest, AnUnknownOpponentIsNotTheComputer) {
    // No record of the opponent at all.
    engine::RefPtr<Match> match = makeMatch(203);
    EXPECT_TRUE(match->isValidAction(A::CHAT));
    engine::RefPtr<Match> finished = makeMatch(304);
    // With no free games left, the only thing that can still refuse the ad is that the opponent
    // does not count as the computer.
    setConfigInt("remaining_free_game_count", 0, false);
    EXPECT_FALSE(finished->isValidAction(A::SHOW_AD_AFTER_MATCH));
}

// First checks the listed transitions, then that every remaining pair of mode and action leaves
// the mode as it is.
TEST_F(GameModeTest, NextModes) {
    struct Case {
        const GameMode* mode;
        A action;
        const GameMode* next;
        // The defaults describe a match under way with the player to move, and a row spells out
        // only what differs. Giving up NormalPlayMode after move 3 leads to ForfeitedMode, but
        // with 0 here it leads to RejectedMode.
        int lastMoveNum = 3;
        bool ownTurn = true;
    };
    const Case cases[] = {
        {&InitiatedMode::MODE, A::ACCEPT_CHALLENGE, &NormalPlayMode::MODE},
        {&InitiatedMode::MODE, A::ACCEPT_CHALLENGE, &InitiatedMode::MODE, 3, false},
        {&InitiatedMode::MODE, A::ABANDON_MATCH, &RejectedMode::MODE},
        {&InitiatedMode::MODE, A::DECLINE_CHALLENGE, &RejectedMode::MODE},
        {&InitiatedMode::MODE, A::DECLINE_CHALLENGE, &RejectedMode::MODE, 3, false},
        {&NormalPlayMode::MODE, A::ABANDON_MATCH, &ForfeitedMode::MODE},
        {&NormalPlayMode::MODE, A::FORFEIT, &ForfeitedMode::MODE},
        {&NormalPlayMode::MODE, A::ABANDON_MATCH, &RejectedMode::MODE, 0},
        {&NormalPlayMode::MODE, A::FORFEIT, &RejectedMode::MODE, 0},
        {&NormalPlayMode::MODE, A::COMPLETE, &CompletedMode::MODE},
        {&CompletedMode::MODE, A::DISMISS, &HiddenMode::MODE},
        {&CompletedMode::MODE, A::ARCHIVE, &AncientMode::MODE},
        {&ForfeitedMode::MODE, A::ARCHIVE, &AncientMode::MODE},
        {&KnockoutTournamentPlayMode::MODE, A::COMPLETE, &KnockoutTournamentCompletedMode::MODE},
        {&KnockoutTournamentPlayMode::MODE, A::FORFEIT, &AncientMode::MODE},
        {&LivePlayMode::MODE, A::ABANDON_MATCH, &LivePlayForfeitedMode::MODE},
        {&LivePlayMode::MODE, A::FORFEIT, &LivePlayForfeitedMode::MODE},
        {&LivePlayMode::MODE, A::COMPLETE, &LivePlayCompletedMode::MODE},
        {&LivePlayCompletedMode::MODE, A::DISMISS, &HiddenMode::MODE},
        {&LivePlayCompletedMode::MODE, A::ARCHIVE, &LivePlayAncientMode::MODE},
        {&LivePlayForfeitedMode::MODE, A::ARCHIVE, &AncientMode::MODE},
        {&LivePlayAncientMode::MODE, A::DISMISS, &HiddenMode::MODE},
        {&AncientMode::MODE, A::DISMISS, &HiddenMode::MODE},
        {&KnockoutTournamentCompletedMode::MODE, A::ARCHIVE, &KnockoutTournamentCompletedMode::MODE},
        {&HiddenMode::MODE, A::DISMISS, &HiddenMode::MODE},
        {&RejectedMode::MODE, A::ARCHIVE, &RejectedMode::MODE},
    };
    registerOpponent(false);
    // Pairs already checked above, which the second loop must leave out. Turn and move number are
    // not part of the key, so the two ACCEPT_CHALLENGE rows make one entry.
    std::set<std::pair<const GameMode*, A>> listed;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode->getId()) + " " + std::to_string(static_cast<int>(c.action)));
        engine::RefPtr<Match> match = makeMatch(getStateByRuleAndMode(&NormalPlayRule::RULE, c.mode), c.ownTurn ? ME : OPPONENT);
        match->setLastMoveNum(c.lastMoveNum);
        // Compares addresses: the result must be the shared MODE object itself, not an equal copy.
        EXPECT_EQ(c.mode->getNextMode(match.get(), c.action, true), c.next);
        EXPECT_EQ(c.mode->getNextMode(match.get(), c.action, false), c.next) << "the flag is not consulted";
        listed.insert({c.mode, c.action});
    }
    // Every other action, accepted or not, keeps the mode.
    for (const ModeTable& table : modeTables()) {
        engine::RefPtr<Match> match = makeMatch(getStateByRuleAndMode(&NormalPlayRule::RULE, table.mode));
        for (int value = 0; value < MATCH_ACTION_COUNT; ++value) {
            const A action = static_cast<A>(value);
            if (!listed.count({table.mode, action})) {
                EXPECT_EQ(table.mode->getNextMode(match.get(), action, true), table.mode)
                    << "mode " << table.mode->getId() << ", action " << value;
            }
        }
    }
}

// A running timed match stores its start time, not its score, so both conversions subtract from
// the clock. At 1000250 ms, an elapsed 250 is stored as 1000000, and reading a stored 250 gives
// 1000000 as well. The completed mode holds the final time and passes it through.
TEST_F(GameModeTest, ScoresOfTheTimedModes) {
    // 1000.250 s after the epoch: now is 1000250 ms.
    setWallClockForTests([] { return timeval{1000, 250000}; });
    const GameMode& timed = TimedCompletionMode::MODE;
    const GameMode& done = TimedCompletionCompletedMode::MODE;
    EXPECT_EQ(timed.getScore(250), 1000000);
    EXPECT_EQ(timed.getScoreInput(250), 1000000);
    EXPECT_EQ(timed.getScoreInput(0), 1000250);
    EXPECT_EQ(timed.getScoreInput(-5), 1000250) << "no score yet: the clock starts now";
    // Round trip: the start stored for "no score" is the present moment, so the elapsed time read
    // back is 0.
    EXPECT_EQ(timed.getScore(timed.getScoreInput(-5)), 0);
    EXPECT_EQ(done.getScore(83456), 83456);
    EXPECT_EQ(done.getScoreInput(83456), 83456);

    struct Case {
        int value;
        const char* text;
    };
    // Minutes, seconds and milliseconds: 83456 ms is 1 min 23 s 456 ms. Whole hours are dropped,
    // so 3723004 ms, which is 62 min 3 s 4 ms, shows as "2:03:004". The value -255 shows as a
    // dash, while the modes checked below print it as a number.
    for (const Case& c : {Case{83456, "1:23:456"}, Case{3723004, "2:03:004"}, Case{-255, "-"}, Case{0, "0:00:000"},
                          Case{59999, "0:59:999"}}) {
        EXPECT_EQ(timed.getScoreText(c.value), c.text) << c.value;
        EXPECT_EQ(done.getScoreText(c.value), c.text) << c.value;
        EXPECT_EQ(getStateForInt(5151)->getScoreText(c.value), c.text) << "through the state";
    }
    // Every other mode passes the value through.
    for (const GameMode* mode : {GameMode::getMode(2), GameMode::getMode(-1), GameMode::getMode(80)}) {
        EXPECT_EQ(mode->getScore(42), 42);
        EXPECT_EQ(mode->getScoreInput(42), 42);
        EXPECT_EQ(mode->getScoreText(-255), "-255");
    }

    // The clock wraps in 32 bits: only differences count.
    setWallClockForTests([] { return timeval{4294968, 0}; });
    // 4294968000 ms is 704 past 2^32, so the stored start is 704. The later clock, 4294969500 ms,
    // wraps to 2204, and 2204 - 704 gives the true 1500 ms.
    const int start = timed.getScoreInput(-1);
    setWallClockForTests([] { return timeval{4294969, 500000}; });
    EXPECT_EQ(timed.getScore(start), 1500);
}

}  // namespace
}  // namespace pool
