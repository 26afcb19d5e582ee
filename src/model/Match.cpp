/*
 * Keeps one match in memory, answers rule questions through the shared state object, and moves the
 * match to and from the tables "match" and "ball". Most setters funnel through a few helpers that
 * set changed_ only when a value really differs, and save() uses that flag to decide whether the
 * match row is written. Loading runs the same path backwards: columns are read by position, balls
 * are placed in order of their number, and the flag is cleared at the end. The clock methods share
 * turnStart_ and turnEnd_, so the end has to be set before a turn is started. Practice matches get
 * their balls from a computed rack instead of the database.
 */
#include "model/Match.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/Database.h"
#include "core/JsonHelper.h"
#include "core/NotificationQueue.h"
#include "core/ReferenceManager.h"
#include "engine/base/Log.h"
#include "model/Ball.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "physics/GameConfig.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {

namespace {

const char* const MATCH_TABLE = "match";
const char* const BALL_TABLE = "ball";
constexpr int PRACTICE_CUE_ID = 1;
// Counts the cue ball: numbers 0 to 15, and as many rack points.
constexpr int RACK_SIZE = 16;

// The columns of "match", in the table's order.
const char* const MATCH_COLUMNS =
    "id, user_id, last_move_num, opponent_last_turn_first_move_num, opponent_last_turn_final_move_num, "
    "current_user_id, current_user_group, opponent_id, opponent_group, winning_user_id, state, "
    "read_chat_count, seconds_since_last_update, updated_at, should_update_from_server, should_show_replay, "
    "has_shown_replay, final_move_foul_type, ball_group_changed_move_num, can_receive_friend_credits, "
    "has_shown_flipping, guideline_type, match_outcome_type, match_outcome_point, streak_amount, "
    "streak_point, match_outcome_xp, streak_xp, credit_reward, friend_credit_reward, user_pocketed_balls, "
    "opponent_pocketed_balls";

// The constructor and setState() both pass through here, because the methods below dereference
// state_ without a null check.
const MatchState* orInvalid(const MatchState* state) {
    return state ? state : getStateForInt(Match::INVALID_STATE_ID);
}

// Shortest text that reads back as the same double: a reloaded ball stands exactly where it
// stood, not at six or fifteen significant digits.
std::string exactNumber(double value) {
    // Seventeen significant digits identify any double: 0.1 is written as 0.10000000000000001 and
    // reads back as the same value. The longest such text has 24 characters, so 40 leaves room for
    // the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Only numbers are joined into the text, so nothing has to be quoted. The coordinates go through
// exactNumber() because std::to_string would keep just six decimals.
std::string ballSaveQuery(const Ball* ball, int matchId) {
    const cpVect pos = ball->getPos();
    return "INSERT OR REPLACE INTO ball (id, ball_num, match_id, x, y) VALUES (" + std::to_string(ball->getId()) +
           ", " + std::to_string(ball->getBallNum()) + ", " + std::to_string(matchId) + ", " +
           exactNumber(pos.x) + ", " + exactNumber(pos.y) + ");";
}

// A coordinate of a ball row as SQLite's quote() writes it (a text that reads back as the same
// double); a missing coordinate puts the ball off the table.
double readCoordinate(const std::string& text) {
    // strtod leaves end at the start of the text when it can read no number. A NULL column arrives
    // from quote() as the word NULL and takes that path.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? Ball::OFF_TABLE : value;
}

// Both parts zero mean "no turn start"; isSet() tests for exactly this value.
timeval unsetTime() {
    return timeval{};
}

bool isSet(const timeval& t) {
    return t.tv_sec != 0 || t.tv_usec != 0;
}

}  // namespace

// The current user comes before the opponent in the parameters, the reverse of the member order,
// and the compiler can't catch a swap of two ints. A new match counts as unchanged, so save()
// writes no match row until a setter alters something.
Match::Match(int id, int userId, int currentUserId, int opponentId, const MatchState* state)
    : id_(id),
      userId_(userId),
      opponentId_(opponentId),
      currentUserId_(currentUserId),
      currentCueId_(Player::getDefaultCueId()),
      state_(orInvalid(state)) {}

// The last move may also be stored in moves_. Each place holds a reference of its own, so
// releasing both is balanced.
Match::~Match() {
    for (Ball* ball : balls_) ball->release();
    if (lastMove_)
        lastMove_->release();
    for (auto& [number, move] : moves_) move->release();
}

// Fields are copied one by one, so a new member keeps its initial value in the copy until a line
// is added here. The balls are cloned, which lets a simulation move them without touching this
// match. ballGroupChanged_ also starts out false in the copy.
Match* Match::clone() const {
    Match* copy = new Match(id_, userId_, currentUserId_, opponentId_, state_);
    copy->lastMoveNum_ = lastMoveNum_;
    copy->opponentLastTurnFirstMoveNum_ = opponentLastTurnFirstMoveNum_;
    copy->opponentLastTurnFinalMoveNum_ = opponentLastTurnFinalMoveNum_;
    copy->currentUserGroup_ = currentUserGroup_;
    copy->opponentGroup_ = opponentGroup_;
    copy->winningUserId_ = winningUserId_;
    copy->secondsSinceLastUpdate_ = secondsSinceLastUpdate_;
    copy->updatedAt_ = updatedAt_;
    copy->readChatCount_ = readChatCount_;
    copy->totalChatCount_ = totalChatCount_;
    copy->shouldUpdateFromServer_ = shouldUpdateFromServer_;
    copy->shouldShowOpponentReplay_ = shouldShowOpponentReplay_;
    copy->hasShownOpponentReplay_ = hasShownOpponentReplay_;
    copy->hasShownOpponentPlayedMessage_ = hasShownOpponentPlayedMessage_;
    copy->hasShownFlipping_ = hasShownFlipping_;
    copy->guidelineType_ = guidelineType_;
    copy->finalMoveFoulType_ = finalMoveFoulType_;
    copy->currentCueId_ = currentCueId_;
    copy->turnDuration_ = turnDuration_;
    copy->turnStart_ = turnStart_;
    copy->turnEnd_ = turnEnd_;
    copy->playerMatchTimeRemaining_ = playerMatchTimeRemaining_;
    copy->opponentMatchTimeRemaining_ = opponentMatchTimeRemaining_;
    copy->userPocketedBalls_ = userPocketedBalls_;
    copy->opponentPocketedBalls_ = opponentPocketedBalls_;
    copy->userPocketedBallsBeforeReplay_ = userPocketedBallsBeforeReplay_;
    copy->opponentPocketedBallsBeforeReplay_ = opponentPocketedBallsBeforeReplay_;
    for (const Ball* ball : balls_) copy->balls_.push_back(ball->clone());
    // The last move is shared; stored moves are copied.
    if (lastMove_) {
        // Both matches release the move in their destructors, so the copy needs a reference of its
        // own.
        lastMove_->retain();
        copy->lastMove_ = lastMove_;
    }
    for (const auto& [number, move] : moves_) copy->moves_[number] = move->clone();
    // Group-change move number, coin toss, friend credits and rewards keep their initial values.
    copy->changed_ = false;
    return copy;
}

// Writing an equal value leaves changed_ alone, so a server answer that repeats known values
// causes no database write.
void Match::setInt(int& field, int value) {
    if (field == value)
        return;
    field = value;
    changed_ = true;
}

void Match::setBool(bool& field, bool value) {
    if (field == value)
        return;
    field = value;
    changed_ = true;
}

void Match::setOpponentId(int id) { setInt(opponentId_, id); }
void Match::setCurrentUserId(int id) { setInt(currentUserId_, id); }
void Match::setCurrentUserGroup(int group) { setInt(currentUserGroup_, group); }
void Match::setOpponentGroup(int group) { setInt(opponentGroup_, group); }
void Match::setBallGroupChangedMoveNum(int moveNum) { setInt(ballGroupChangedMoveNum_, moveNum); }
void Match::setWinningUserId(int id) { setInt(winningUserId_, id); }
void Match::setFinalMoveFoulType(int type) { setInt(finalMoveFoulType_, type); }
// The cue id has no column in "match", yet a new value marks the match changed, so the next save()
// writes the row again.
void Match::setCurrentCueId(int id) { setInt(currentCueId_, id); }
void Match::setGuidelineType(int type) { setInt(guidelineType_, type); }
void Match::setMatchOutcomeType(int value) { setInt(matchOutcomeType_, value); }
void Match::setMatchOutcomePoint(int value) { setInt(matchOutcomePoint_, value); }
void Match::setStreakAmount(int value) { setInt(streakAmount_, value); }
void Match::setStreakPoint(int value) { setInt(streakPoint_, value); }
void Match::setMatchOutcomeXp(int value) { setInt(matchOutcomeXp_, value); }
void Match::setStreakXp(int value) { setInt(streakXp_, value); }
void Match::setCreditReward(int value) { setInt(creditReward_, value); }
void Match::setFriendCreditReward(int value) { setInt(friendCreditReward_, value); }
void Match::setUpdatedAt(int value) { setInt(updatedAt_, value); }
void Match::setSecondsSinceLastUpdate(int value) { setInt(secondsSinceLastUpdate_, value); }
void Match::setLastMoveNum(int value) { setInt(lastMoveNum_, value); }
void Match::setOpponentLastTurnFirstMoveNum(int value) { setInt(opponentLastTurnFirstMoveNum_, value); }
void Match::setOpponentLastTurnFinalMoveNum(int value) { setInt(opponentLastTurnFinalMoveNum_, value); }
void Match::setTotalChatCount(int count) { setInt(totalChatCount_, count); }
void Match::setShouldUpdateFromServer(bool value) { setBool(shouldUpdateFromServer_, value); }
void Match::setShouldShowOpponentReplay(bool value) { setBool(shouldShowOpponentReplay_, value); }
void Match::setHasShownOpponentReplay(bool value) { setBool(hasShownOpponentReplay_, value); }
void Match::setHasShownFlipping(bool value) { setBool(hasShownFlipping_, value); }
void Match::setCanReceiveFriendCredits(bool value) { setBool(canReceiveFriendCredits_, value); }

int Match::getOpponentId(int userId) const {
    return userId == userId_ ? opponentId_ : userId_;
}

// The groups are stored by whose turn it is, not by owner. With currentUserId_ 9,
// currentUserGroup_ 1 and opponentGroup_ 2, id 9 gets 1 and any other id gets 2. A change of the
// current user therefore has to come with a matching change of both groups, or each player is
// given the other's.
int Match::getBallGroup(int userId) const {
    return userId == currentUserId_ ? currentUserGroup_ : opponentGroup_;
}

void Match::setGuidelineTypeWithNotification(int type) {
    if (type == guidelineType_)
        return;
    // The field is set before the event is queued, so a receiver that asks the match sees the new
    // type. The event's pointer is a number, not an address: it has to be cast back through
    // intptr_t and never dereferenced.
    guidelineType_ = type;
    changed_ = true;
    // The type travels in the pointer itself.
    NotificationQueue::pushEvent(GUIDELINE_UPDATED, reinterpret_cast<void*>(static_cast<intptr_t>(type)), false);
}

void Match::setState(const MatchState* state) {
    const MatchState* next = orInvalid(state);
    // Comparing pointers is enough because states are shared objects, not made per match.
    if (next == state_)
        return;
    state_ = next;
    changed_ = true;
}

const MatchState* Match::updateState(MatchAction action, bool flag) {
    // The state receives this match because, being shared, it holds no match of its own. A null
    // successor ends in the invalid state through setState().
    setState(state_->getNextState(this, action, flag));
    return state_;
}

void Match::invalidate() {
    setState(getStateForInt(INVALID_STATE_ID));
}

bool Match::isValidAction(MatchAction action) const {
    return state_->isValidAction(this, action);
}

// The list is indexed by ball number elsewhere, and nothing here sorts it: callers have to add the
// balls in ascending order, starting with the cue ball.
void Match::addBall(Ball* ball) {
    if (ball)
        balls_.push_back(ball);
}

void Match::removeAllBalls() {
    for (Ball* ball : balls_)
        ReferenceManager::getInstance()->release(ball);
    balls_.clear();
}

bool Match::hasAllBalls() const {
    // Only the count is compared, not the numbers, and a list with extra balls passes too.
    return static_cast<int>(balls_.size()) >= state_->getTotalBallCount();
}

Ball* Match::getCueBall() const {
    return balls_.empty() ? nullptr : balls_.front();
}

// The pointers are borrowed: no reference is added, so they last only as long as the match keeps
// its balls.
std::vector<Ball*> Match::getPocketedBalls() const {
    std::vector<Ball*> pocketed;
    for (Ball* ball : balls_)
        if (ball->isPocketed())
            pocketed.push_back(ball);
    return pocketed;
}

int Match::getPocketedBallsCountForUser(int userId) const {
    // The group follows from whose turn it is, so currentUserId_ and both groups must belong
    // together when this is called.
    const int group = getBallGroup(userId);
    int count = 0;
    for (const Ball* ball : balls_)
        if (ball->isPocketed() && state_->belongsToGroup(ball->getBallNum(), group))
            ++count;
    return count;
}

// Balls are paired by number, not by index, so the two lists may differ in length or order. The
// inner loop stops at the first ball with that number.
void Match::copyBallsRotation(const Match* other) {
    for (const Ball* source : other->balls_)
        for (Ball* ball : balls_)
            if (ball->getBallNum() == source->getBallNum()) {
                ball->setRotation(source->getRotation());
                break;
            }
}

void Match::setLastMove(Move* move) {
    // Handing over the move already held gives back the extra reference the same way.
    if (lastMove_)
        ReferenceManager::getInstance()->release(lastMove_);
    lastMove_ = move;
}

void Match::updateMove(Move* move) {
    if (!move)
        return;
    // Retained before the old entry is released: if the same move is already stored under this
    // number, releasing first could destroy it.
    move->retain();
    // operator[] creates a null entry for a new number, which is why the slot is tested before the
    // release. Being a reference, slot writes straight into the map.
    Move*& slot = moves_[move->getMoveNum()];
    if (slot)
        slot->release();
    slot = move;
}

// The entry for a number sits at index number - from: asking for 3 to 5 with only 4 stored gives
// null, move 4, null. The pointers are borrowed, with no reference added.
std::vector<Move*> Match::getMoves(int from, int to) const {
    std::vector<Move*> moves;
    for (int number = from; number <= to; ++number) {
        auto it = moves_.find(number);
        moves.push_back(it == moves_.end() ? nullptr : it->second);
    }
    return moves;
}

// One gap in the range is enough for true; an empty range (to below from) gives false.
bool Match::shouldUpdateMoves(int from, int to) const {
    for (int number = from; number <= to; ++number)
        if (moves_.find(number) == moves_.end())
            return true;
    return false;
}

void Match::setTurnEndTime(timeval end) {
    // The margin is decided once, from the current user at this moment, so setCurrentUserId() has
    // to come first. An end at 30000 ms becomes 28000 ms for the signed-in user and stays 30000 ms
    // for the opponent.
    turnEnd_ = currentUserId_ == ServerRequest::getCurrentUser() ? addMilliseconds(end, -OWN_TURN_MARGIN_MS) : end;
    // Without a start both match clocks stand still until startTurn() runs.
    turnStart_ = unsetTime();
}

// Needs the turn duration, the match clocks and the turn end to be set already. If turnEnd_ were
// still zero, no present time would be earlier, and the start would be counted back from the
// epoch.
void Match::startTurn() {
    long long duration = turnDuration_;
    if (isValidAction(MatchAction::USE_MATCH_CLOCK)) {
        const int clock = isOwnTurn() ? playerMatchTimeRemaining_ : opponentMatchTimeRemaining_;
        // The turn can't outlast the mover's clock: a 30000 ms turn with 12000 ms left on the
        // clock lasts 12000 ms.
        duration = std::min<long long>(turnDuration_, clock);
    }
    // Read once and used for both ends, so that start and end lie exactly the duration apart.
    const timeval now = getWallClock();
    const timeval candidate = addMilliseconds(now, duration);
    // Example with a duration of 12 s at time 100 s. If the stored end is 120 s, the turn runs
    // from 100 to 112. If it is 105 s, the end stays and the start becomes 93 s, so a match clock
    // of 12 s already shows 12 - 7 = 5 s, just the time left in the turn.
    if (isEarlier(candidate, turnEnd_)) {
        turnEnd_ = candidate;
        turnStart_ = now;
    } else {
        // The turn the server keeps began a turn's length (or what the mover's clock had left)
        // before its end: the mover's clock counts from there, as the server's does.
        turnStart_ = addMilliseconds(turnEnd_, -duration);
    }
}

int Match::getTurnTimeRemaining() const {
    // No floor of 0 is applied here, and the int holds about 24 days of milliseconds, so the turn
    // end has to be set before the result means anything.
    return static_cast<int>(millisecondsBetween(getWallClock(), turnEnd_));
}

// The stored time is only read, never reduced, so this can be asked on every frame: 60000 ms
// stored and 4500 ms into the turn give 55500. When the opponent is to move, the stored value
// comes back as it is.
int Match::getCurrentPlayerMatchTimeRemaining() const {
    // A turn start is set unless both its parts are 0.
    if (isOwnTurn() && isSet(turnStart_))
        return playerMatchTimeRemaining_ - static_cast<int>(millisecondsBetween(turnStart_, getWallClock()));
    return playerMatchTimeRemaining_;
}

// The mirror of the player's clock: isOwnTurn() lets only one of the two run at a time.
int Match::getCurrentOpponentMatchTimeRemaining() const {
    if (!isOwnTurn() && isSet(turnStart_))
        return opponentMatchTimeRemaining_ - static_cast<int>(millisecondsBetween(turnStart_, getWallClock()));
    return opponentMatchTimeRemaining_;
}

void Match::setBallList(std::vector<int>& field, std::vector<int> balls) {
    // Sorted before comparing, so the same balls in another order are no change: 9, 3 equals a
    // stored 3, 9. Duplicates are kept.
    std::sort(balls.begin(), balls.end());
    if (balls == field)
        return;
    field = std::move(balls);
    changed_ = true;
}

void Match::setUserPocketedBalls(std::vector<int> balls) { setBallList(userPocketedBalls_, std::move(balls)); }

void Match::setOpponentPocketedBalls(std::vector<int> balls) {
    setBallList(opponentPocketedBalls_, std::move(balls));
}

namespace {
// Each replay answer states the lists as they stood before its moves: a new answer replaces them.
void replaceNonZero(std::vector<int>& list, const Json::Value& balls) {
    // A value that is no array keeps the old list, while an empty array clears it. The array [3,
    // 0, "5", 11] gives 3, 11, in the order received.
    if (!balls.isArray())
        return;
    list.clear();
    for (const Json::Value& ball : balls)
        if (ball.isInt() && ball.asInt() != 0)
            list.push_back(ball.asInt());
}
}  // namespace

// The lists from before a replay have no column in "match", so changed_ is left alone; clone()
// does carry them over.
void Match::setUserPocketedBallsBeforeReplay(const Json::Value& balls) {
    replaceNonZero(userPocketedBallsBeforeReplay_, balls);
}

void Match::setOpponentPocketedBallsBeforeReplay(const Json::Value& balls) {
    replaceNonZero(opponentPocketedBallsBeforeReplay_, balls);
}

void Match::incrementTotalChatCount(engine::Ref*) {
    // Counted directly instead of through setTotalChatCount(), so an incoming chat doesn't mark
    // the match for writing; the total has no column.
    ++totalChatCount_;
    // The queue owns this reference and drops it after the post.
    retain();
    NotificationQueue::pushNotification(CHAT_COUNT_UPDATED, this, true);
}

int Match::getUnreadChatCount() const {
    // The read count is stored but the total isn't. After loading with 5 chats read the total is 0
    // until it is set, and the floor shows 0 instead of -5.
    return std::max(0, totalChatCount_ - readChatCount_);
}

bool Match::shouldUpdateFromServer() const {
    return shouldUpdateFromServer_ || isValidAction(MatchAction::REFRESH_FROM_SERVER);
}

bool Match::isOwnTurn() const {
    // Compared with the signed-in user, not with the match's owner userId_.
    return currentUserId_ == ServerRequest::getCurrentUser();
}

bool Match::isOpen() const {
    return state_->isOpen(this);
}

bool Match::belongsToGroup(int ballNumber, int group) const {
    return state_->belongsToGroup(ballNumber, group);
}

bool Match::isKnockoutTournamentMatch() const {
    return isValidAction(MatchAction::KNOCKOUT_MATCH);
}

bool Match::isLiveMatch() const {
    return isValidAction(MatchAction::LIVE_MATCH);
}

// The forfeit is tested first, so such a match never reaches the comparison of winners. Once a
// result may be shown, any winner other than the signed-in user counts as lost, NO_WINNER
// included.
int Match::getMatchStatus() const {
    if (isValidAction(MatchAction::OPPONENT_FORFEITED))
        return STATUS_WON_BY_FORFEIT;
    if (!isValidAction(MatchAction::SHOW_RESULT))
        return STATUS_NO_RESULT;
    return winningUserId_ == ServerRequest::getCurrentUser() ? STATUS_WON : STATUS_LOST;
}

const GameConfig& Match::getMatchType() const {
    return EIGHT_BALL_CONFIG;
}

// Collects all statements first and hands them over in one call. The match row depends on
// changed_, the balls on their own flags, so a ball that moved is written even when the match
// itself is unchanged. The cue, the clocks, the chat total and the stored moves are not written.
void Match::save(bool background) {
    std::vector<std::string> statements;
    if (changed_) {
        // Values are written by column name but read back by position in getMatchesFromDb(). A new
        // column needs a line here, an entry in MATCH_COLUMNS, a read there and a higher minimum
        // row size.
        Json::Value row(Json::objectValue);
        row["id"] = id_;
        row["user_id"] = userId_;
        row["last_move_num"] = lastMoveNum_;
        row["opponent_last_turn_first_move_num"] = opponentLastTurnFirstMoveNum_;
        row["opponent_last_turn_final_move_num"] = opponentLastTurnFinalMoveNum_;
        row["current_user_id"] = currentUserId_;
        row["current_user_group"] = currentUserGroup_;
        row["opponent_id"] = opponentId_;
        row["opponent_group"] = opponentGroup_;
        row["winning_user_id"] = winningUserId_;
        // States are shared objects, so the id is stored and turned back into the object with
        // getStateForInt() on loading.
        row["state"] = state_->getId();
        row["read_chat_count"] = readChatCount_;
        row["seconds_since_last_update"] = secondsSinceLastUpdate_;
        row["updated_at"] = updatedAt_;
        row["should_update_from_server"] = shouldUpdateFromServer_;
        row["should_show_replay"] = shouldShowOpponentReplay_;
        row["has_shown_replay"] = hasShownOpponentReplay_;
        row["final_move_foul_type"] = finalMoveFoulType_;
        row["ball_group_changed_move_num"] = ballGroupChangedMoveNum_;
        row["can_receive_friend_credits"] = canReceiveFriendCredits_;
        row["has_shown_flipping"] = hasShownFlipping_;
        row["guideline_type"] = guidelineType_;
        row["match_outcome_type"] = matchOutcomeType_;
        row["match_outcome_point"] = matchOutcomePoint_;
        row["streak_amount"] = streakAmount_;
        row["streak_point"] = streakPoint_;
        row["match_outcome_xp"] = matchOutcomeXp_;
        row["streak_xp"] = streakXp_;
        row["credit_reward"] = creditReward_;
        row["friend_credit_reward"] = friendCreditReward_;
        row["user_pocketed_balls"] = convertIntVectorToJsonString(userPocketedBalls_);
        row["opponent_pocketed_balls"] = convertIntVectorToJsonString(opponentPocketedBalls_);
        statements.push_back(Database::getInsertQuery(MATCH_TABLE, row, true));
    }
    // Remembers which balls got a statement, so that only their flags are cleared afterwards.
    std::vector<Ball*> written;
    for (Ball* ball : balls_) {
        // Placeholders share one id; they are made again on loading, never written.
        if (!ball->shouldSave() || ball->getId() < 0)
            continue;
        statements.push_back(ballSaveQuery(ball, id_));
        written.push_back(ball);
    }
    if (!statements.empty()) {
        if (background)
            Database::getInstance()->backgroundQuery(statements, true, "");
        else
            Database::getInstance()->query(statements, false);
    }
    // The flags fall only after the query call. If it throws, the match and its balls stay marked
    // and a later save() writes them again.
    for (Ball* ball : written) ball->setSaved();
    changed_ = false;
}

// Ball rows carry the match in match_id and need a statement of their own. The object and its
// changed_ flag are left as they are, so a later save() of an unchanged match doesn't bring its
// row back.
void Match::deleteFromDatabase(bool background) {
    const std::vector<std::string> statements = {Database::getDeleteQuery(MATCH_TABLE, id_, "id"),
                                                 Database::getDeleteQuery(BALL_TABLE, id_, "match_id")};
    if (background)
        Database::getInstance()->backgroundQuery(statements, false, "");
    else
        Database::getInstance()->query(statements, false);
}

std::map<int, Match*> Match::getMatchesFromDb() {
    std::map<int, Match*> matches;
    Database* database = Database::getInstance();
    // Naming the columns fixes their positions, whatever order the table itself has; the indexes
    // below count along MATCH_COLUMNS.
    std::unique_ptr<DbResult> rows = database->query(std::string("SELECT ") + MATCH_COLUMNS + " FROM match;", true);
    if (!rows)
        return matches;
    const int user = ServerRequest::getCurrentUser();
    for (const DbRow& row : *rows) {
        // The code below reads indexes 0 to 31, so a shorter row is skipped. Rows of other users
        // stay in the table but are left out of the result.
        if (row.size() < 32 || Database::toInt(row, 1) != user)
            continue;
        const int id = Database::toInt(row, 0);
        auto* match = new Match(id, Database::toInt(row, 1), Database::toInt(row, 5), Database::toInt(row, 7),
                                getStateForInt(Database::toInt(row, 10)));
        match->setLastMoveNum(Database::toInt(row, 2));
        match->setOpponentLastTurnFirstMoveNum(Database::toInt(row, 3));
        match->setOpponentLastTurnFinalMoveNum(Database::toInt(row, 4));
        match->setCurrentUserGroup(Database::toInt(row, 6));
        match->setOpponentGroup(Database::toInt(row, 8));
        match->setWinningUserId(Database::toInt(row, 9));
        // Assigned directly, because the class offers only setChatsRead(), which would copy the
        // total.
        match->readChatCount_ = Database::toInt(row, 11);
        match->setSecondsSinceLastUpdate(Database::toInt(row, 12));
        match->setUpdatedAt(Database::toInt(row, 13));
        match->setShouldUpdateFromServer(Database::toBool(row, 14));
        match->setShouldShowOpponentReplay(Database::toBool(row, 15));
        match->setHasShownOpponentReplay(Database::toBool(row, 16));
        match->setFinalMoveFoulType(Database::toInt(row, 17));
        match->setBallGroupChangedMoveNum(Database::toInt(row, 18));
        match->setCanReceiveFriendCredits(Database::toBool(row, 19));
        match->setHasShownFlipping(Database::toBool(row, 20));
        match->setGuidelineType(Database::toInt(row, 21));
        match->setMatchOutcomeType(Database::toInt(row, 22));
        match->setMatchOutcomePoint(Database::toInt(row, 23));
        match->setStreakAmount(Database::toInt(row, 24));
        match->setStreakPoint(Database::toInt(row, 25));
        match->setMatchOutcomeXp(Database::toInt(row, 26));
        match->setStreakXp(Database::toInt(row, 27));
        match->setCreditReward(Database::toInt(row, 28));
        match->setFriendCreditReward(Database::toInt(row, 29));
        match->setUserPocketedBalls(convertStringToIntVector(Database::toString(row, 30)));
        match->setOpponentPocketedBalls(convertStringToIntVector(Database::toString(row, 31)));

        std::unique_ptr<DbResult> ballRows =
            database->query("SELECT id, ball_num, quote(x), quote(y) FROM ball WHERE match_id = " +
                                std::to_string(id) + " ORDER BY ball_num;",
                            true);
        // A single pass over the rows, which works only because they are ordered by ball_num. With
        // four balls and rows numbered 0, 2, 2, 3, ball 0 comes from its row, 1 gets a
        // placeholder, 2 takes the first of its rows, the second is passed over, and 3 comes from
        // its row.
        size_t next = 0;
        // The number of balls depends on the state, which the constructor has already set from the
        // row.
        for (int number = 0; number < match->state_->getTotalBallCount(); ++number) {
            // Rows of numbers already placed (duplicates, negative numbers) are passed over.
            while (ballRows && next < ballRows->size() && Database::toInt((*ballRows)[next], 1) < number) ++next;
            if (ballRows && next < ballRows->size() && Database::toInt((*ballRows)[next], 1) == number) {
                const DbRow& ballRow = (*ballRows)[next++];
                match->addBall(new Ball(Database::toInt(ballRow, 0), number, id,
                                        readCoordinate(Database::toString(ballRow, 2)),
                                        readCoordinate(Database::toString(ballRow, 3))));
            } else {
                // The placeholder keeps index and ball number equal for the balls after it. If the
                // ball query returned nothing, the whole rack consists of placeholders.
                match->addBall(Ball::newUnusedBall(number, id));
            }
        }
        // The match is as stored.
        match->changed_ = false;
        // For a repeated id the first match stays in the map. The second is released, and as that
        // was its only reference, its destructor frees its balls too.
        auto [slot, inserted] = matches.emplace(id, match);
        if (!inserted)
            match->release();
    }
    return matches;
}

// Builds sixteen points in q, assigns a ball number to each through place, then adds the balls in
// order of number. Balls are appended without clearing the list, so the match should hold none
// beforehand.
bool Match::practiceInit() {
    const GameConfig& config = EIGHT_BALL_CONFIG;
    const std::vector<cpVect>& positions = config.ball_positions;
    // Checked before anything is added, so a false result leaves the match as it was.
    if (positions.size() < static_cast<size_t>(RACK_SIZE)) {
        engine::log("A practice rack needs %d ball positions, the configuration has %d", RACK_SIZE,
                    static_cast<int>(positions.size()));
        return false;
    }
    const double diameter = 2 * config.ball_radius;
    // The two factors are the cosine and sine of 30 degrees, so a step of (dx, dy) is exactly one
    // diameter long and neighbouring balls touch. With radius 10, dx is about 17.32, dy is 10 and
    // the distance 20.
    const double dx = diameter * 0.8660254037844387;
    const double dy = diameter * 0.49999999999999994;
    // lrand48() yields 0 to 2147483647, so the result lies between -0.5 and 0.5, both ends
    // included.
    auto draw = [] { return static_cast<double>(lrand48()) / 2147483647.0 - 0.5; };

    std::vector<cpVect> q(RACK_SIZE);
    // Places a point one column further along x and half a diameter lower in y than an earlier
    // point. q[from] must already be filled, which holds because each case below refers to a
    // smaller index.
    auto below = [&](int from, double extraY) { return cpv(q[from].x + dx, q[from].y - dy + extraY); };
    auto above = [&](int from, double extraY) { return cpv(q[from].x + dx, q[from].y + dy + extraY); };
    for (int i = 0; i < RACK_SIZE; ++i) {
        // Both values are drawn in every round, even where a case ignores them, so each point uses
        // up the same amount of the random sequence.
        const double ua = draw();
        const double ub = draw();
        switch (i) {
            // The cue ball keeps its x and shifts by up to 4 units either way in y.
            case 0: q[0] = cpv(positions[0].x, positions[0].y + 8 * ub); break;
            // The tip of the rack moves by up to half a unit on each axis. All later points are
            // derived from it, so the whole rack moves along.
            case 1: q[1] = cpv(positions[1].x + ua, positions[1].y + ub); break;
            case 2: q[2] = below(1, 0); break;
            case 3: q[3] = above(1, 0); break;
            case 4: q[4] = below(2, 0); break;
            // The middle of the third column gets up to a sixth of a unit extra in y, which points
            // 8, 9, 12, 13 and 14 inherit, as they are built from it.
            case 5: q[5] = above(2, ub / 3); break;
            case 6: q[6] = above(3, 0); break;
            case 7: q[7] = below(4, 0); break;
            case 8: q[8] = below(5, 0); break;
            case 9: q[9] = above(5, 0); break;
            case 10: q[10] = above(6, 0); break;
            case 11: q[11] = below(7, 0); break;
            case 12: q[12] = below(8, 0); break;
            case 13: q[13] = above(8, 0); break;
            case 14: q[14] = above(9, 0); break;
            case 15: q[15] = above(10, 0); break;
        }
    }

    // Ball number -> rack point.
    std::vector<int> place(RACK_SIZE, -1);
    // Fixed places: the cue ball on point 0, ball 1 at the tip and ball 8 in the middle of the
    // third column.
    place[0] = 0;
    place[1] = 1;
    place[8] = 5;
    // Balls 1 and 8 are left out of the two lists because they already have their points.
    std::vector<int> solids = {2, 3, 4, 5, 6, 7};
    std::vector<int> stripes = {9, 10, 11, 12, 13, 14, 15};
    auto shuffle = [](std::vector<int>& list) {
        // A Fisher-Yates shuffle: i runs down to 2, so the modulo never divides by zero and picks
        // an index from 0 to i - 1.
        for (size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[static_cast<size_t>(lrand48()) % i]);
    };
    shuffle(solids);
    shuffle(stripes);
    // Points 11 and 15 are the two ends of the last column, at -4 and +4 times dy from the tip.
    // One gets a solid and the other a stripe; this draw decides which.
    const bool odd = (lrand48() & 1) != 0;
    place[static_cast<size_t>(solids.back())] = odd ? 11 : 15;
    place[static_cast<size_t>(stripes.back())] = odd ? 15 : 11;
    // The two corner balls leave their lists so that they aren't placed twice. Five solids and six
    // stripes remain, one for each of the eleven points still free.
    solids.pop_back();
    stripes.pop_back();
    std::vector<int> rest = solids;
    rest.insert(rest.end(), stripes.begin(), stripes.end());
    // Balls are taken from the back of the list, so the stripes fill points 2, 3, 4, 6, 7 and 8,
    // and the solids 9, 10, 12, 13 and 14. The length of this list must match the balls left in
    // rest, or back() would be called on an empty vector.
    for (int point : {2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14}) {
        place[static_cast<size_t>(rest.back())] = point;
        rest.pop_back();
    }

    // Going by ball number, not by rack point, keeps the list indexed by number. Positions beyond
    // the sixteenth are used as configured; the range test comes first because place has only
    // sixteen entries.
    for (size_t number = 0; number < positions.size(); ++number) {
        const cpVect pos = number < static_cast<size_t>(RACK_SIZE) ? q[static_cast<size_t>(place[number])]
                                                                  : positions[number];
        const int ball = static_cast<int>(number);
        addBall(new Ball(ball, ball, id_, pos.x, pos.y));
    }
    setCurrentCueId(PRACTICE_CUE_ID);
    return true;
}

int getMatchPriority(const Match* match) {
    if (match->isValidAction(MatchAction::SHOW_IN_MATCH_LIST) &&
        (match->isValidAction(MatchAction::ACCEPT_CHALLENGE) || match->isValidAction(MatchAction::PLAY_TURN) ||
         match->isValidAction(MatchAction::ARCHIVE))) {
        const Player* opponent = Player::getPlayer(match->getOpponentId());
        // An opponent that can't be looked up counts as a person and gets 0.
        return opponent && opponent->isComputer() ? 1 : 0;
    }
    // Also reached by matches that aren't shown in the match list: they can still get 2 here,
    // otherwise they end at 3.
    if (match->isValidAction(MatchAction::WAIT_FOR_OPPONENT))
        return 2;
    return match->isValidAction(MatchAction::AWAIT_CHALLENGE_ANSWER) ? 2 : 3;
}

// Two matches with equal priority and equal seconds give false both ways, the strict ordering
// std::sort requires. Priorities are worked out anew for each comparison, so the matches must not
// change state while a list is being sorted.
bool matchComparator(const Match* a, const Match* b) {
    const int priorityA = getMatchPriority(a);
    const int priorityB = getMatchPriority(b);
    if (priorityA != priorityB)
        return priorityA < priorityB;
    return a->getSecondsSinceLastUpdate() < b->getSecondsSinceLastUpdate();
}

}  // namespace pool
