#pragma once

#include <json/value.h>
#include <sys/time.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "model/MatchAction.h"

namespace pool {

class Ball;
class MatchState;
class Move;
struct GameConfig;

// One match as the device knows it: the players and whose turn it is, the ball groups, the
// sixteen balls, the shared state that decides which actions are allowed, the moves replays use,
// the turn and match clocks, the result and rewards, chat counters and what the screens have
// shown. Owned by the match controller's registry (play screens simulate on a clone); it owns
// its balls, its last move and its stored moves. Stored in the table "match" (balls in "ball").
// GUI thread, and the match-list merge's worker while the controller's model lock is held.
class Match : public engine::Ref {
  public:
    // Custom event, user data the new guideline type.
    static constexpr const char* GUIDELINE_UPDATED = "guideline_updated";
    // Notification with the match as object.
    static constexpr const char* CHAT_COUNT_UPDATED = "chat_count_updated";
    // Custom event, user data a cue id (raised by the live aim stream).
    static constexpr const char* CUE_CHANGED = "cue_changed";
    // The state a match takes when it is invalidated, or when an id names no state.
    static constexpr int INVALID_STATE_ID = -500;
    static constexpr int NO_WINNER = -1;
    static constexpr int STANDARD_GUIDELINE = -100;
    // getMatchStatus()
    static constexpr int STATUS_WON = 0;
    static constexpr int STATUS_LOST = 1;
    static constexpr int STATUS_WON_BY_FORFEIT = 2;
    static constexpr int STATUS_NO_RESULT = 3;
    // Milliseconds taken off the signed-in user's own turn, so that a shot sent at the last
    // moment still reaches the server in time.
    static constexpr int OWN_TURN_MARGIN_MS = 2000;

    // With one reference, owned by the caller. A null state (an id that names none) gives the
    // invalid state: a match always has a state.
    Match(int id, int userId, int currentUserId, int opponentId, const MatchState* state);
    ~Match() override;

    // A copy for simulating on (one reference, owned by the caller); see the .cpp for what it
    // keeps.
    Match* clone() const;

    int getId() const { return id_; }
    int getUserId() const { return userId_; }
    int getOpponentId() const { return opponentId_; }
    void setOpponentId(int id);
    // The opponent of the given user: the opponent id for the owner, else the owner.
    int getOpponentId(int userId) const;
    int getCurrentUserId() const { return currentUserId_; }
    void setCurrentUserId(int id);
    int getCurrentUserGroup() const { return currentUserGroup_; }
    void setCurrentUserGroup(int group);
    int getOpponentGroup() const { return opponentGroup_; }
    void setOpponentGroup(int group);
    // The group of the player to move for its id, else the other group.
    int getBallGroup(int userId) const;
    int getBallGroupChangedMoveNum() const { return ballGroupChangedMoveNum_; }
    void setBallGroupChangedMoveNum(int moveNum);
    bool isBallGroupChanged() const { return ballGroupChanged_; }
    void setIsBallGroupChanged(bool changed) { ballGroupChanged_ = changed; }
    int getWinningUserId() const { return winningUserId_; }
    void setWinningUserId(int id);
    int getFinalMoveFoulType() const { return finalMoveFoulType_; }
    void setFinalMoveFoulType(int type);
    bool isFinalMoveFoul() const { return finalMoveFoulType_ != 0; }
    int getCurrentCueId() const { return currentCueId_; }
    void setCurrentCueId(int id);
    int getGuidelineType() const { return guidelineType_; }
    void setGuidelineType(int type);
    // Also queues GUIDELINE_UPDATED when the type changes.
    void setGuidelineTypeWithNotification(int type);

    int getMatchOutcomeType() const { return matchOutcomeType_; }
    void setMatchOutcomeType(int value);
    int getMatchOutcomePoint() const { return matchOutcomePoint_; }
    void setMatchOutcomePoint(int value);
    int getStreakAmount() const { return streakAmount_; }
    void setStreakAmount(int value);
    int getStreakPoint() const { return streakPoint_; }
    void setStreakPoint(int value);
    int getMatchOutcomeXp() const { return matchOutcomeXp_; }
    void setMatchOutcomeXp(int value);
    int getStreakXp() const { return streakXp_; }
    void setStreakXp(int value);
    int getCreditReward() const { return creditReward_; }
    void setCreditReward(int value);
    int getFriendCreditReward() const { return friendCreditReward_; }
    void setFriendCreditReward(int value);

    int getUpdatedAt() const { return updatedAt_; }
    void setUpdatedAt(int value);
    int getSecondsSinceLastUpdate() const { return secondsSinceLastUpdate_; }
    void setSecondsSinceLastUpdate(int value);

    // The state is shared, never null.
    const MatchState* getState() const { return state_; }
    // A null state (an id that names none) gives the invalid state.
    void setState(const MatchState* state);
    // Applies an action: the state's successor.
    const MatchState* updateState(MatchAction action, bool flag);
    // The invalid state: the match is fetched again before it is shown.
    void invalidate();
    bool isValidAction(MatchAction action) const;

    // Indexed by ball number, 0 the cue ball. The match holds one reference to each.
    const std::vector<Ball*>& getBalls() const { return balls_; }
    // Takes over the caller's reference; the ball goes to the end of the list.
    void addBall(Ball* ball);
    // Empties the list; the balls go to the reference manager, as a worker may rebuild them.
    void removeAllBalls();
    // Whether the list holds every ball of the rack, so that it may be read by ball number.
    bool hasAllBalls() const;
    // The first ball, null when there is none.
    Ball* getCueBall() const;
    // The balls whose pocketed flag is set.
    std::vector<Ball*> getPocketedBalls() const;
    // The pocketed balls of the given user's group, as the state tells groups.
    int getPocketedBallsCountForUser(int userId) const;
    // Each ball of the other match gives its rotation to the ball of the same number here;
    // numbers this match lacks are skipped.
    void copyBallsRotation(const Match* other);

    Move* getLastMove() const { return lastMove_; }
    // Takes over the caller's reference; the previous move goes to the reference manager, as a
    // worker may replace it.
    void setLastMove(Move* move);
    int getLastMoveNum() const { return lastMoveNum_; }
    void setLastMoveNum(int value);
    int getOpponentLastTurnFirstMoveNum() const { return opponentLastTurnFirstMoveNum_; }
    void setOpponentLastTurnFirstMoveNum(int value);
    int getOpponentLastTurnFinalMoveNum() const { return opponentLastTurnFinalMoveNum_; }
    void setOpponentLastTurnFinalMoveNum(int value);
    // Stores the move under its number (a reference of its own), releasing one stored there.
    void updateMove(Move* move);
    // One entry per number from..to (null where none is stored); empty when to < from.
    std::vector<Move*> getMoves(int from, int to) const;
    bool shouldUpdateMoves(int from, int to) const;

    bool getCoinTossResult() const { return coinTossResult_; }
    void setCoinTossResult(bool result) { coinTossResult_ = result; }

    // Turn and match clocks of live and knockout matches, in milliseconds on the wall clock.
    int getTurnDuration() const { return turnDuration_; }
    void setTurnDuration(int milliseconds) { turnDuration_ = milliseconds; }
    timeval getTurnEndTime() const { return turnEnd_; }
    // The signed-in user's own turn ends OWN_TURN_MARGIN_MS earlier; the turn start is unset.
    void setTurnEndTime(timeval end);
    // Starts the turn now; the end only ever moves earlier.
    void startTurn();
    int getTurnTimeRemaining() const;
    int getPlayerMatchTimeRemaining() const { return playerMatchTimeRemaining_; }
    void setPlayerMatchTimeRemaining(int milliseconds) { playerMatchTimeRemaining_ = milliseconds; }
    int getOpponentMatchTimeRemaining() const { return opponentMatchTimeRemaining_; }
    void setOpponentMatchTimeRemaining(int milliseconds) { opponentMatchTimeRemaining_ = milliseconds; }
    // The match clocks, counting down while their side is to move in a started turn.
    int getCurrentPlayerMatchTimeRemaining() const;
    int getCurrentOpponentMatchTimeRemaining() const;

    // Kept sorted.
    const std::vector<int>& getUserPocketedBalls() const { return userPocketedBalls_; }
    void setUserPocketedBalls(std::vector<int> balls);
    const std::vector<int>& getOpponentPocketedBalls() const { return opponentPocketedBalls_; }
    void setOpponentPocketedBalls(std::vector<int> balls);
    std::vector<int> getUserPocketedBallsBeforeReplay() const { return userPocketedBallsBeforeReplay_; }
    std::vector<int> getOpponentPocketedBallsBeforeReplay() const { return opponentPocketedBallsBeforeReplay_; }
    // Replace the list by the elements of the JSON array that read as non-zero integers (a value
    // that is no array changes nothing).
    void setUserPocketedBallsBeforeReplay(const Json::Value& balls);
    void setOpponentPocketedBallsBeforeReplay(const Json::Value& balls);

    int getTotalChatCount() const { return totalChatCount_; }
    void setTotalChatCount(int count);
    // Observer of the match's chat notification (the sender is ignored): counts the chat and
    // queues CHAT_COUNT_UPDATED.
    void incrementTotalChatCount(engine::Ref* sender);
    int getReadChatCount() const { return readChatCount_; }
    void setChatsRead() { readChatCount_ = totalChatCount_; }
    int getUnreadChatCount() const;

    // The flag, or true while the match is invalid.
    bool shouldUpdateFromServer() const;
    void setShouldUpdateFromServer(bool value);
    bool shouldShowOpponentReplay() const { return shouldShowOpponentReplay_; }
    void setShouldShowOpponentReplay(bool value);
    bool hasShownOpponentReplay() const { return hasShownOpponentReplay_; }
    void setHasShownOpponentReplay(bool value);
    bool hasShownOpponentPlayedMessage() const { return hasShownOpponentPlayedMessage_; }
    void setHasShownOpponentPlayedMessage(bool value) { hasShownOpponentPlayedMessage_ = value; }
    bool hasShownFlipping() const { return hasShownFlipping_; }
    void setHasShownFlipping(bool value);
    bool canReceiveFriendCredits() const { return canReceiveFriendCredits_; }
    void setCanReceiveFriendCredits(bool value);

    bool isChanged() const { return changed_; }
    bool isOwnTurn() const;
    bool isOpen() const;
    bool belongsToGroup(int ballNumber, int group) const;
    bool isKnockoutTournamentMatch() const;
    bool isLiveMatch() const;
    // STATUS_WON, STATUS_LOST, STATUS_WON_BY_FORFEIT or STATUS_NO_RESULT.
    int getMatchStatus() const;
    const GameConfig& getMatchType() const;

    // Writes the match (when changed) and its changed balls: on a database worker in one
    // transaction, or at once. Database failures are thrown as its text.
    void save(bool background);
    void deleteFromDatabase(bool background);
    // The signed-in user's stored matches by id; the caller owns them.
    static std::map<int, Match*> getMatchesFromDb();
    // Lays out a random practice rack from the game configuration and equips cue 1. False (and
    // no balls) when the configuration has fewer positions than the rack has balls.
    bool practiceInit();

  private:
    void setInt(int& field, int value);
    void setBool(bool& field, bool value);
    void setBallList(std::vector<int>& field, std::vector<int> balls);

    int id_;
    int userId_;
    int opponentId_;
    int currentUserId_;
    int currentUserGroup_ = 0;
    int opponentGroup_ = 0;
    int ballGroupChangedMoveNum_ = -1;
    bool ballGroupChanged_ = false;
    int winningUserId_ = NO_WINNER;
    int finalMoveFoulType_ = -1;
    int currentCueId_;
    int guidelineType_ = STANDARD_GUIDELINE;
    int matchOutcomeType_ = 0;
    int matchOutcomePoint_ = 0;
    int streakAmount_ = 0;
    int streakPoint_ = 0;
    int matchOutcomeXp_ = 0;
    int streakXp_ = 0;
    int creditReward_ = 0;
    int friendCreditReward_ = 0;
    int updatedAt_ = 0;
    int secondsSinceLastUpdate_ = 0;
    const MatchState* state_;
    std::vector<Ball*> balls_;
    Move* lastMove_ = nullptr;
    int lastMoveNum_ = 0;
    int opponentLastTurnFirstMoveNum_ = 0;
    int opponentLastTurnFinalMoveNum_ = 0;
    std::map<int, Move*> moves_;
    bool coinTossResult_ = false;
    int turnDuration_ = 0;
    timeval turnStart_{};
    timeval turnEnd_{};
    int playerMatchTimeRemaining_ = 0;
    int opponentMatchTimeRemaining_ = 0;
    std::vector<int> userPocketedBalls_;
    std::vector<int> opponentPocketedBalls_;
    std::vector<int> userPocketedBallsBeforeReplay_;
    std::vector<int> opponentPocketedBallsBeforeReplay_;
    int totalChatCount_ = 0;
    int readChatCount_ = 0;
    bool shouldUpdateFromServer_ = true;
    bool shouldShowOpponentReplay_ = false;
    bool hasShownOpponentReplay_ = false;
    bool hasShownOpponentPlayedMessage_ = false;
    bool hasShownFlipping_ = false;
    bool canReceiveFriendCredits_ = false;
    bool changed_ = false;
};

// Smaller is listed first: 0 a match waiting for the player against a person, 1 the same against
// the computer, 2 waiting for the opponent, 3 the rest.
int getMatchPriority(const Match* match);
// Lower priority first, then the most recently changed (smaller seconds since the last update).
bool matchComparator(const Match* a, const Match* b);

}  // namespace pool
