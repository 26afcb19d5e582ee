/*
 * Decides what the player may do at the table and which rule governs the next shot. A rule's
 * isValidAction answers for its own actions and, in the playing and completed rules, passes the
 * rest to isSharedHintValid. After a shot, getNextRule goes through shotSuccessor, which reads
 * ball 8 and the last move from the match; the match must therefore already contain the shot's
 * outcome. The helpers on groups, remaining balls and turn order serve these decisions and hold no
 * state of their own.
 */
#include "model/EightBallGameRule.h"

#include "model/Ball.h"
#include "model/Match.h"
#include "net/ServerRequest.h"
#include "model/Move.h"

namespace pool {

namespace {

// A ball read by its number. Null when the match does not hold the whole rack: rules read the
// balls by index, and a short list must never be read past its end.
const Ball* ballAt(const Match* match, int ballNumber) {
    // The list is indexed directly below, so this test has to come first. The number itself is not
    // checked: callers must pass 0 to 15, and a negative one would turn into a huge index in the
    // cast.
    if (!match->hasAllBalls())
        return nullptr;
    return match->getBalls()[static_cast<size_t>(ballNumber)];
}

// A ball that cannot be read counts as not pocketed, so an incomplete rack never ends the game by
// way of ball 8.
bool isPocketed(const Match* match, int ballNumber) {
    const Ball* ball = ballAt(match, ballNumber);
    return ball && ball->isPocketed();
}

}  // namespace

// One shared object per rule, handed out by address and never owned by the caller.
// CompletedMiniGameRule adds nothing but its id, so its permissions are the inherited ones.
const StartRule StartRule::RULE{};
const BallInHandRule BallInHandRule::RULE{};
const NormalPlayRule NormalPlayRule::RULE{};
const CompletedRule CompletedRule::RULE{};
const CompletedMiniGameRule CompletedMiniGameRule::RULE{};
const ClearTableMiniGameRule ClearTableMiniGameRule::RULE{};
const ReboundMiniGameRule ReboundMiniGameRule::RULE{};
const PracticeTutorialRule PracticeTutorialRule::RULE{};

// Rule ids are a separate numbering from mode ids: 4 is the completed rule here but the forfeited
// mode there. They must agree with the getId overrides.
const GameRule* EightBallGameRule::getRule(int id) {
    switch (id) {
        case 1: return &StartRule::RULE;
        case 2: return &BallInHandRule::RULE;
        case 3: return &NormalPlayRule::RULE;
        case 4: return &CompletedRule::RULE;
        case 50: return &CompletedMiniGameRule::RULE;
        case 51: return &ClearTableMiniGameRule::RULE;
        case 80: return &ReboundMiniGameRule::RULE;
        case 99: return &PracticeTutorialRule::RULE;
        default: return nullptr;
    }
}

// The cue ball, the black ball and two groups of seven: 1 + 1 + 7 + 7.
int EightBallGameRule::getTotalBallCount() const {
    return 16;
}

// Solids are 1 to 7 and stripes 9 to 15, so neither group contains the black ball 8. OPEN accepts
// whatever is not the cue ball, which includes 8 and even NO_BALL; callers have to sort those out
// beforehand. A group value other than SOLID and OPEN is treated as STRIPE.
bool EightBallGameRule::belongsToGroup(int ballNumber, int group) const {
    if (group == SOLID)
        return ballNumber >= SOLID_FIRST && ballNumber < SOLID_FIRST + GROUP_BALL_COUNT;
    if (group == OPEN)
        return ballNumber != CUE_BALL_INDEX;
    return ballNumber >= STRIPE_FIRST && ballNumber < STRIPE_FIRST + GROUP_BALL_COUNT;
}

bool EightBallGameRule::isOpen(const Match* match) const {
    return match->getCurrentUserGroup() == OPEN;
}

// Judges the ball that was hit. NO_BALL and the black ball are handled before the group test
// because belongsToGroup would accept both on an open table. The black ball is legal once the
// player's own group is cleared, or, while the table is open, once either group is.
bool EightBallGameRule::hasHitCorrectBall(const Match* match, int ballNumber) const {
    if (ballNumber == NO_BALL)
        return false;
    if (ballNumber == BLACK_BALL_INDEX) {
        if (isOpen(match))
            return getRemainingBallCount(SOLID, match) == 0 || getRemainingBallCount(STRIPE, match) == 0;
        return getRemainingBallCount(match->getCurrentUserGroup(), match) == 0;
    }
    return belongsToGroup(ballNumber, match->getBallGroup(match->getCurrentUserId()));
}

// A group that is already set is never changed by later balls. On an open table, balls 3 and 5
// give SOLID, 3 and 11 give OPEN because both kinds fell, and 8 alone gives OPEN because it
// belongs to neither group.
int EightBallGameRule::getCurrentUserGroup(const std::vector<int>& pocketedBalls, const Match* match) const {
    if (match->getCurrentUserGroup() != OPEN)
        return match->getCurrentUserGroup();
    bool solid = false;
    bool stripe = false;
    for (int ball : pocketedBalls) {
        solid = solid || belongsToGroup(ball, SOLID);
        stripe = stripe || belongsToGroup(ball, STRIPE);
    }
    if (solid && !stripe)
        return SOLID;
    if (stripe && !solid)
        return STRIPE;
    return OPEN;
}

int EightBallGameRule::getMinEdges() const {
    return MIN_EDGES;
}

// The player stays at the table after pocketing at least one ball of the own group. For a player
// on solids, ball 11 alone passes the turn, while 11 and 2 together keep it. On an open table
// there is no group to compare with, so a non-empty list is enough.
int EightBallGameRule::getNextPlayerId(const std::vector<int>& pocketedBalls, bool, const Match* match) const {
    if (pocketedBalls.empty())
        return match->getOpponentId();
    if (isOpen(match))
        return match->getCurrentUserId();
    const int group = moverGroup(match);
    for (int ball : pocketedBalls)
        if (belongsToGroup(ball, group))
            return match->getCurrentUserId();
    return match->getOpponentId();
}

// Walks the group's number range and counts what is not pocketed. With 1, 2 and 5 down, SOLID
// gives 4. The range for OPEN is 1 to 15, which spans the black ball, hence the test that leaves
// it out; a full table gives 14.
int EightBallGameRule::getRemainingBallCount(int group, const Match* match) const {
    int first = SOLID_FIRST;
    int last = SOLID_FIRST + GROUP_BALL_COUNT - 1;
    if (group == STRIPE) {
        first = STRIPE_FIRST;
        last = STRIPE_FIRST + GROUP_BALL_COUNT - 1;
    } else if (group == OPEN) {
        last = STRIPE_FIRST + GROUP_BALL_COUNT - 1;
    }
    int remaining = 0;
    for (int number = first; number <= last; ++number)
        if (number != BLACK_BALL_INDEX && !isPocketed(match, number))
            ++remaining;
    return remaining;
}

bool EightBallGameRule::willBeCompleted(const Match* match) const {
    return isPocketed(match, BLACK_BALL_INDEX);
}

// Before the first shot there is no last move, and that counts as no foul.
bool EightBallGameRule::isFoul(const Match* match) const {
    const Move* move = match->getLastMove();
    return move && move->isFoul();
}

bool EightBallGameRule::isCueBallInPocket(const Match* match) const {
    return isPocketed(match, CUE_BALL_INDEX);
}

bool EightBallGameRule::isOwnTurn(const Match* match) {
    return match->isOwnTurn();
}

bool EightBallGameRule::isLive(const Match* match) {
    return match->isLiveMatch();
}

int EightBallGameRule::moverGroup(const Match* match) {
    return match->getBallGroup(match->getCurrentUserId());
}

// True just while the move that changed the groups is still the latest one: a change at move 5
// stops matching once move 6 is recorded. This keeps the group hints from coming back on later
// turns.
bool EightBallGameRule::groupJustAssigned(const Match* match) {
    return match->getBallGroupChangedMoveNum() == match->getLastMoveNum();
}

bool EightBallGameRule::finalFoulIs(const Match* match, int foulType) {
    return match->getFinalMoveFoulType() == foulType;
}

bool EightBallGameRule::noBoostChosen(const Match* match) {
    return match->getGuidelineType() == STANDARD_GUIDELINE;
}

// The match's current user is compared with the user known to ServerRequest. If they are the same,
// the opponent's pocketed balls are looked at, otherwise the user's own, so it is the side not at
// the table that is tested.
bool EightBallGameRule::otherSideScored(const Match* match) {
    const bool userToMove = match->getCurrentUserId() == ServerRequest::getCurrentUser();
    return !(userToMove ? match->getOpponentPocketedBalls() : match->getUserPocketedBalls()).empty();
}

// Asks the concrete rule through the virtual isValidAction. A rule must therefore not answer
// MOVE_CUE_BALL or SHOOT by calling canPlay, or the two would call each other without end.
bool EightBallGameRule::canPlay(const Match* match) const {
    return isValidAction(match, MatchAction::MOVE_CUE_BALL) || isValidAction(match, MatchAction::SHOOT);
}

// Live matches get none of these tips. The foul tips do not require the own turn, so they are
// valid for either side, while the group, black ball and open table tips address the player about
// to shoot. Unknown actions yield false, which lets the rules use this as their default branch.
bool EightBallGameRule::isSharedHintValid(const Match* match, MatchAction action) const {
    if (isLive(match))
        return false;
    switch (action) {
        case MatchAction::SHOW_STRIPE_BALL_HINT:
            return isOwnTurn(match) && moverGroup(match) == STRIPE && groupJustAssigned(match);
        case MatchAction::SHOW_SOLID_BALL_HINT:
            return isOwnTurn(match) && moverGroup(match) == SOLID && groupJustAssigned(match);
        case MatchAction::SHOW_BLACK_BALL_HINT:
            return isOwnTurn(match) && hasHitCorrectBall(match, BLACK_BALL_INDEX);
        case MatchAction::SHOW_EDGE_FOUL_HINT: return finalFoulIs(match, Move::FOUL_EDGE);
        case MatchAction::SHOW_WRONG_BALL_FOUL_HINT: return finalFoulIs(match, Move::FOUL_WRONG_BALL);
        case MatchAction::SHOW_CUE_BALL_FOUL_HINT: return finalFoulIs(match, Move::FOUL_CUE_BALL_POCKETED);
        case MatchAction::SHOW_GROUP_OPEN_HINT:
            return isOwnTurn(match) && otherSideScored(match) && isOpen(match);
        default: return false;
    }
}

// Completion is tested before the foul, so a shot that pockets the black ball ends the game even
// if it was also a foul. Actions other than a valid SHOOT keep the present rule.
const GameRule* EightBallGameRule::shotSuccessor(const Match* match, MatchAction action, const GameRule* clean,
                                                 const GameRule* foul) const {
    if (action != MatchAction::SHOOT || !isValidAction(match, action))
        return this;
    if (willBeCompleted(match))
        return &CompletedRule::RULE;
    return isFoul(match) ? foul : clean;
}

// The coin toss depends on whether it was already shown, not on the turn. The shared tips are not
// consulted during the break.
bool StartRule::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case MatchAction::PLACE_CUE_BALL_FOR_BREAK:
        case MatchAction::SHOOT:
        case MatchAction::MOVE_CUE_BALL: return isOwnTurn(match);
        case MatchAction::PLAY_TURN: return canPlay(match);
        case MatchAction::SHOW_BREAKING_HINT: return isOwnTurn(match) && !isLive(match);
        case MatchAction::FLIP_COIN: return !match->hasShownFlipping();
        case MatchAction::CHOOSE_GUIDELINE_BOOST: return noBoostChosen(match) && canPlay(match);
        default: return false;
    }
}

const GameRule* StartRule::getNextRule(const Match* match, MatchAction action, bool) const {
    return shotSuccessor(match, action, &NormalPlayRule::RULE, &BallInHandRule::RULE);
}

bool BallInHandRule::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case MatchAction::SHOOT:
        case MatchAction::MOVE_CUE_BALL: return isOwnTurn(match);
        case MatchAction::PLAY_TURN: return canPlay(match);
        case MatchAction::REPLAY_LAST_MOVE: return !isLive(match);
        case MatchAction::SHOW_BALL_IN_HAND_HINT: return isOwnTurn(match) && !isLive(match);
        case MatchAction::CHOOSE_GUIDELINE_BOOST: return noBoostChosen(match) && canPlay(match);
        default: return isSharedHintValid(match, action);
    }
}

// A further foul keeps this same rule, so the next shot is again played with ball in hand.
const GameRule* BallInHandRule::getNextRule(const Match* match, MatchAction action, bool) const {
    return shotSuccessor(match, action, &NormalPlayRule::RULE, this);
}

// MOVE_CUE_BALL has no case here and ends as false in the shared default; this is what separates
// normal play from ball in hand. canPlay then rests on SHOOT alone.
bool NormalPlayRule::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case MatchAction::SHOOT: return isOwnTurn(match);
        case MatchAction::PLAY_TURN: return canPlay(match);
        case MatchAction::REPLAY_LAST_MOVE: return !isLive(match);
        case MatchAction::CHOOSE_GUIDELINE_BOOST: return noBoostChosen(match) && canPlay(match);
        default: return isSharedHintValid(match, action);
    }
}

const GameRule* NormalPlayRule::getNextRule(const Match* match, MatchAction action, bool) const {
    return shotSuccessor(match, action, this, &BallInHandRule::RULE);
}

// The black ball foul tips are split by the group of the match's current user, so at most one of
// them is valid. Live matches show neither.
bool CompletedRule::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case MatchAction::COMPLETE: return true;
        case MatchAction::SHOW_BLACK_BALL_FOUL_STRIPE_HINT:
            return finalFoulIs(match, Move::FOUL_BLACK_BALL) && moverGroup(match) == STRIPE && !isLive(match);
        case MatchAction::SHOW_BLACK_BALL_FOUL_SOLID_HINT:
            return finalFoulIs(match, Move::FOUL_BLACK_BALL) && moverGroup(match) == SOLID && !isLive(match);
        default: return isSharedHintValid(match, action);
    }
}

// Neither the turn nor the match is considered, so shooting stays valid throughout.
bool ClearTableMiniGameRule::isValidAction(const Match*, MatchAction action) const {
    return action == MatchAction::SHOOT || action == MatchAction::PLAY_TURN;
}

bool ReboundMiniGameRule::isValidAction(const Match*, MatchAction action) const {
    return action == MatchAction::SHOOT || action == MatchAction::PLAY_TURN;
}

// Moving the cue ball is always allowed, and the boost choice does not check whether one was
// chosen already, unlike in the match rules.
bool PracticeTutorialRule::isValidAction(const Match*, MatchAction action) const {
    return action == MatchAction::SHOOT || action == MatchAction::MOVE_CUE_BALL ||
           action == MatchAction::PLAY_TURN || action == MatchAction::CHOOSE_GUIDELINE_BOOST;
}

}  // namespace pool
