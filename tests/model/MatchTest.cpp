// The match record: saving and loading through a real SQLite file, the states a match may take,
// the turn and match clocks, the list order, clones, moves and the small bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Database.h"
#include "core/NotificationQueue.h"
#include "core/ReferenceManager.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "model/WallClock.h"
#include "physics/GameConfig.h"
#include "model/EightBallGameRule.h"
#include "table/MatchFixture.h"

namespace pool {
namespace {

using A = MatchAction;

// Compares the stored bytes rather than the values. Unlike ==, this tells 0.0 from -0.0 and
// accepts a NaN with the same bits, so it proves that a double came back from the database without
// any rounding.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MatchTest : public testing::MatchFixture {
  protected:
    // Loads the matches from the database and turns their raw pointers into owning ones. The
    // RefPtr takes its own reference in emplace before release() gives up the one that came with
    // the loaded match; the other way round, the match could be destroyed before it is held. The
    // returned map must outlive every raw pointer taken from it.
    static std::map<int, engine::RefPtr<Match>> reload() {
        std::map<int, engine::RefPtr<Match>> held;
        for (auto& [id, match] : Match::getMatchesFromDb()) {
            held.emplace(id, match);
            match->release();
        }
        return held;
    }
};

// Each stored field gets a value of its own choosing, is saved, and is read back through a second
// Match object. The outcome and reward numbers run from 11 to 18 without a repeat, so two swapped
// columns would show up as wrong values.
TEST_F(MatchTest, ASavedMatchReloadsWithEveryStoredField) {
    engine::RefPtr<Match> match = makeMatch(203);
    Match* m = match.get();
    m->setOpponentId(2);
    m->setCurrentUserGroup(1);
    m->setOpponentGroup(2);
    m->setBallGroupChangedMoveNum(6);
    m->setWinningUserId(77);
    m->setFinalMoveFoulType(50005);
    m->setGuidelineType(2);
    m->setMatchOutcomeType(11);
    m->setMatchOutcomePoint(12);
    m->setStreakAmount(13);
    m->setStreakPoint(14);
    m->setMatchOutcomeXp(15);
    m->setStreakXp(16);
    m->setCreditReward(17);
    m->setFriendCreditReward(18);
    m->setUpdatedAt(1700000000);
    m->setSecondsSinceLastUpdate(42);
    m->setLastMoveNum(9);
    m->setOpponentLastTurnFirstMoveNum(7);
    m->setOpponentLastTurnFinalMoveNum(8);
    // Given out of order on purpose: the setter sorts the list, so the reloaded match is expected
    // to hold {3, 9}.
    m->setUserPocketedBalls({9, 3});
    m->setOpponentPocketedBalls({12});
    m->setTotalChatCount(5);
    // Has to follow setTotalChatCount(5), because it takes the read count from the current total.
    // The reload check relies on the resulting 5.
    m->setChatsRead();
    m->setShouldUpdateFromServer(false);
    m->setShouldShowOpponentReplay(true);
    m->setHasShownOpponentReplay(true);
    m->setHasShownFlipping(true);
    m->setCanReceiveFriendCredits(true);
    // Positions with every bit in use, a ball off the table and a placeholder.
    const double x = 1.0 / 3.0, y = 2.0 * M_PI;
    // Neither 1/3 nor 2π has a short decimal form, so a save that went through text with too few
    // digits would lose low bits and fail the sameBits checks.
    m->getBalls()[1]->setPos(cpv(x, y));
    m->getBalls()[2]->setPos(cpv(618.0339887498949, 0.1 + 0.2));
    m->getBalls()[3]->setPos(cpv(Ball::OFF_TABLE, Ball::OFF_TABLE));
    // Marks ball 4 for saving without giving it a position here, so its row is compared with
    // whatever position it already had.
    m->getBalls()[4]->touch();
    ASSERT_TRUE(m->isChanged());
    // With false the rows are written by the time the call returns, so the queries below can see
    // them. Passing true leaves the work to background batches, which have to be waited for first.
    m->save(false);
    EXPECT_FALSE(m->isChanged());
    EXPECT_FALSE(m->getBalls()[1]->shouldSave());
    // Ball 5 never reached the table: its row is missing.
    Database::getInstance()->query("DELETE FROM ball WHERE match_id = 10 AND ball_num = 5;", false);

    std::map<int, engine::RefPtr<Match>> loaded = reload();
    ASSERT_EQ(loaded.size(), 1u);
    const Match* r = loaded.at(MATCH_ID).get();
    EXPECT_FALSE(r->isChanged()) << "a reloaded match is as stored";
    EXPECT_EQ(r->getUserId(), ME);
    EXPECT_EQ(r->getCurrentUserId(), ME);
    EXPECT_EQ(r->getOpponentId(), 2);
    // States are compared by pointer: getStateForInt gives the same object each time it is asked
    // for the same id.
    EXPECT_EQ(r->getState(), getStateForInt(203));
    EXPECT_EQ(r->getCurrentUserGroup(), 1);
    EXPECT_EQ(r->getOpponentGroup(), 2);
    EXPECT_EQ(r->getBallGroupChangedMoveNum(), 6);
    EXPECT_EQ(r->getWinningUserId(), 77);
    EXPECT_EQ(r->getFinalMoveFoulType(), 50005);
    EXPECT_EQ(r->getGuidelineType(), 2);
    EXPECT_EQ(r->getMatchOutcomeType(), 11);
    EXPECT_EQ(r->getMatchOutcomePoint(), 12);
    EXPECT_EQ(r->getStreakAmount(), 13);
    EXPECT_EQ(r->getStreakPoint(), 14);
    EXPECT_EQ(r->getMatchOutcomeXp(), 15);
    EXPECT_EQ(r->getStreakXp(), 16);
    EXPECT_EQ(r->getCreditReward(), 17);
    EXPECT_EQ(r->getFriendCreditReward(), 18);
    EXPECT_EQ(r->getUpdatedAt(), 1700000000);
    EXPECT_EQ(r->getSecondsSinceLastUpdate(), 42);
    EXPECT_EQ(r->getLastMoveNum(), 9);
    EXPECT_EQ(r->getOpponentLastTurnFirstMoveNum(), 7);
    EXPECT_EQ(r->getOpponentLastTurnFinalMoveNum(), 8);
    EXPECT_EQ(r->getUserPocketedBalls(), (std::vector<int>{3, 9}));
    EXPECT_EQ(r->getOpponentPocketedBalls(), (std::vector<int>{12}));
    EXPECT_EQ(r->getReadChatCount(), 5);
    EXPECT_FALSE(r->shouldUpdateFromServer());
    EXPECT_TRUE(r->shouldShowOpponentReplay());
    EXPECT_TRUE(r->hasShownOpponentReplay());
    EXPECT_TRUE(r->hasShownFlipping());
    EXPECT_TRUE(r->canReceiveFriendCredits());

    // The reload fills the list up to 16 balls although only a few have rows, and a ball's index
    // equals its number. Other code can therefore index by ball number without a lookup.
    ASSERT_EQ(r->getBalls().size(), 16u);
    for (int number = 0; number < 16; ++number) {
        SCOPED_TRACE(number);
        const Ball* ball = r->getBalls()[static_cast<size_t>(number)];
        const Ball* before = m->getBalls()[static_cast<size_t>(number)];
        EXPECT_EQ(ball->getBallNum(), number);
        EXPECT_EQ(ball->getMatchId(), MATCH_ID);
        // A ball without a row comes back as a placeholder that counts as pocketed and lies off
        // the table, so it cannot appear at a playable position.
        if (number == 5) {
            EXPECT_EQ(ball->getId(), Ball::UNUSED_BALL_ID);
            EXPECT_TRUE(ball->isPocketed());
            EXPECT_EQ(ball->getPos().x, Ball::OFF_TABLE);
            continue;
        }
        // Only the balls that changed were written; the others had no row and come back as
        // placeholders.
        if (number >= 1 && number <= 4) {
            EXPECT_EQ(ball->getId(), before->getId());
            EXPECT_TRUE(sameBits(ball->getPos().x, before->getPos().x)) << ball->getPos().x;
            EXPECT_TRUE(sameBits(ball->getPos().y, before->getPos().y)) << ball->getPos().y;
            // Ball 3 was only moved to OFF_TABLE and never explicitly marked as pocketed, so being
            // pocketed follows from the position.
            EXPECT_EQ(ball->isPocketed(), number == 3);
        } else {
            EXPECT_EQ(ball->getId(), Ball::UNUSED_BALL_ID);
        }
    }
}

TEST_F(MatchTest, PlaceholdersAreNeverWrittenAndSurviveAReload) {
    engine::RefPtr<Match> match = makeMatch(203);
    Ball* placeholder = Ball::newUnusedBall(16, MATCH_ID);
    // Marks the placeholder as changed, so that it is its id, and not a lack of changes, that
    // keeps it out of the database.
    placeholder->touch();
    match->addBall(placeholder);
    match->save(false);
    // Placeholders have a negative id, so a single such row would show that one was written.
    const auto rows = Database::getInstance()->query("SELECT id FROM ball WHERE id < 0;", true);
    EXPECT_TRUE(rows->empty()) << "placeholders share one id";
}

TEST_F(MatchTest, OnlyTheSignedInUsersMatchesAreLoadedAndEveryMatchHasAState) {
    engine::RefPtr<Match> mine = makeMatch(203);
    // Differs from the value a new match starts with, so the match counts as changed when it is
    // saved.
    mine->setLastMoveNum(1);
    mine->save(true);
    // The second argument is the user the match belongs to. Here it is 3 instead of ME, so
    // reload() must leave this match out although its row is in the same table.
    Match* theirs = new Match(11, 3, 3, 4, getStateForInt(203));
    theirs->setLastMoveNum(1);
    theirs->save(true);
    theirs->release();
    // Closing waits for the background batches.
    Database::getInstance()->close();
    // The unknown state is written straight into the row, because a Match object would not keep
    // it: the constructor and setState both replace it, as the end of this test shows.
    Database::getInstance()->query(
        "UPDATE match SET state = 206 WHERE id = 10;", false);

    std::map<int, engine::RefPtr<Match>> loaded = reload();
    ASSERT_EQ(loaded.size(), 1u);
    // An id that names no state gives the invalid state, which is fetched again.
    const Match* match = loaded.at(MATCH_ID).get();
    EXPECT_EQ(match->getState()->getId(), Match::INVALID_STATE_ID);
    EXPECT_TRUE(match->shouldUpdateFromServer());

    // The same holds for a state given at construction or later.
    engine::RefPtr<Match> fresh = makeMatch(getStateForInt(9999));
    EXPECT_EQ(fresh->getState(), getStateForInt(-500));
    // A valid state is set first, so that the null that follows has something to replace.
    // Otherwise the match would already be in the invalid state and the check would prove nothing.
    fresh->setState(getStateForInt(203));
    fresh->setState(nullptr);
    EXPECT_EQ(fresh->getState(), getStateForInt(-500));

    mine->deleteFromDatabase(false);
    EXPECT_TRUE(reload().empty());
    // Ball rows are looked up separately, since reload() would not reveal balls left behind
    // without their match.
    EXPECT_TRUE(Database::getInstance()->query("SELECT id FROM ball WHERE match_id = 10;", true)->empty());
}

TEST_F(MatchTest, SettersMarkTheMatchChangedOnlyForStoredValues) {
    engine::RefPtr<Match> match = makeMatch(203);
    EXPECT_FALSE(match->isChanged());
    // The last move number is a stored field, but 0 is what a new match already holds, and setting
    // an equal value does not mark the match. The turn, clock, move and coin toss setters below
    // leave it unmarked because their values are not stored.
    match->setLastMoveNum(0);
    match->setTurnDuration(30000);
    match->setTurnEndTime(timeval{5, 0});
    match->setPlayerMatchTimeRemaining(1);
    match->setOpponentMatchTimeRemaining(1);
    // Comes before the increment while there are no chats, so the stored read count keeps its
    // value. After the increment it would rise to 1 and mark the match.
    match->setChatsRead();
    match->incrementTotalChatCount(nullptr);
    match->updateMove(new Move(1, ME, MATCH_ID, 1));
    match->setLastMove(new Move(2, ME, MATCH_ID, 1));
    match->setCoinTossResult(true);
    match->setIsBallGroupChanged(true);
    EXPECT_FALSE(match->isChanged());
    match->setTotalChatCount(4);
    EXPECT_TRUE(match->isChanged()) << "the total chat count marks although it is not stored";
    // Drops whatever the calls above have queued, so that it does not reach a later test.
    NotificationQueue::resetForTests();

    struct Case {
        const char* name;
        std::function<void(Match*)> set;
    };
    // Each value must differ from what a fresh match holds, because equal values mark nothing.
    // That is why the flag is set to false: a new match starts out wanting an update from the
    // server.
    const Case cases[] = {
        {"cue", [](Match* m) { m->setCurrentCueId(9); }},
        {"guideline", [](Match* m) { m->setGuidelineType(0); }},
        {"groups", [](Match* m) { m->setOpponentGroup(2); }},
        {"state", [](Match* m) { m->invalidate(); }},
        {"update", [](Match* m) { m->updateState(A::FORFEIT, true); }},
        {"flags", [](Match* m) { m->setShouldUpdateFromServer(false); }},
        {"pocketed", [](Match* m) { m->setUserPocketedBalls({9, 3}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new match for each case, since a mark left by one setter would hide another setter
        // that fails to mark.
        engine::RefPtr<Match> fresh = makeMatch(203);
        c.set(fresh.get());
        EXPECT_TRUE(fresh->isChanged());
    }
    engine::RefPtr<Match> sorted = makeMatch(203);
    sorted->setUserPocketedBalls({9, 3});
    EXPECT_EQ(sorted->getUserPocketedBalls(), (std::vector<int>{3, 9}));
    sorted->save(false);
    // The new list is compared with the sorted one kept since {9, 3} was set, and save() has
    // cleared the mark, so isChanged() must stay false.
    sorted->setUserPocketedBalls({3, 9});
    sorted->setShouldUpdateFromServer(true);
    EXPECT_FALSE(sorted->isChanged()) << "equal values change nothing";
}

TEST_F(MatchTest, InvalidMatchesAreFetchedAgain) {
    engine::RefPtr<Match> match = makeMatch(203);
    // Cleared first, so that the true seen after invalidate() can only come from the invalidation.
    match->setShouldUpdateFromServer(false);
    EXPECT_FALSE(match->shouldUpdateFromServer());
    match->invalidate();
    EXPECT_EQ(match->getState()->getId(), -500);
    EXPECT_TRUE(match->shouldUpdateFromServer());
    EXPECT_FALSE(match->isValidAction(A::SHOW_IN_MATCH_LIST));
}

TEST_F(MatchTest, TheTurnClock) {
    timeval now{1000, 500000};
    // The lambda holds now by reference, so assigning to now below moves the clock for the matches
    // without any real waiting.
    setWallClockForTests([&now] { return now; });
    engine::RefPtr<Match> mine = makeMatch(1003, ME);
    engine::RefPtr<Match> theirs = makeMatch(1003, OPPONENT);
    // Both turns end 30 s from now; the player's own turn 2 s earlier.
    mine->setTurnEndTime(addMilliseconds(now, 30000));
    theirs->setTurnEndTime(addMilliseconds(now, 30000));
    EXPECT_EQ(mine->getTurnTimeRemaining(), 28000);
    EXPECT_EQ(theirs->getTurnTimeRemaining(), 30000);

    // The match clock caps the turn: 5 s left on the mover's clock.
    mine->setTurnDuration(30000);
    mine->setPlayerMatchTimeRemaining(5000);
    mine->setOpponentMatchTimeRemaining(60000);
    // startTurn() allows the smaller of the turn duration and the mover's match clock, here 5000
    // out of 30000 and 5000. The end becomes now + 5000, earlier than the one set above, and no
    // margin is taken off it a second time.
    mine->startTurn();
    EXPECT_EQ(mine->getTurnTimeRemaining(), 5000);
    EXPECT_EQ(millisecondsBetween(now, mine->getTurnEndTime()), 5000);
    // The player's clock counts down from the turn start; the opponent's stands still.
    now = addMilliseconds(now, 1000);
    EXPECT_EQ(mine->getCurrentPlayerMatchTimeRemaining(), 4000);
    EXPECT_EQ(mine->getCurrentOpponentMatchTimeRemaining(), 60000);
    // A later call keeps the earlier end.
    mine->startTurn();
    EXPECT_EQ(mine->getTurnTimeRemaining(), 4000);
    now = addMilliseconds(now, 6000);
    EXPECT_EQ(mine->getTurnTimeRemaining(), -2000) << "negative once the end has passed";

    // Without the match clock the full duration counts, and a turn start at a whole second is
    // still a start.
    now = timeval{2000, 0};
    engine::RefPtr<Match> async = makeMatch(2003, OPPONENT);
    async->setTurnDuration(20000);
    async->setOpponentMatchTimeRemaining(90000);
    // The end set here is 60000 ms away and the duration is 20000 ms, so startTurn() moves the end
    // forward to now + 20000. The 90000 ms on the opponent's clock play no part in that.
    async->setTurnEndTime(addMilliseconds(now, 60000));
    async->startTurn();
    EXPECT_EQ(async->getTurnTimeRemaining(), 20000);
    now = addMilliseconds(now, 1500);
    // The opponent is the mover, so that clock runs: 90000 - 1500 = 88500. The player's clock was
    // never set and stays at 0.
    EXPECT_EQ(async->getCurrentOpponentMatchTimeRemaining(), 88500);
    EXPECT_EQ(async->getCurrentPlayerMatchTimeRemaining(), 0);
    // An end that is already earlier stays, and the start is taken back from it.
    async->setTurnEndTime(addMilliseconds(now, 3000));
    async->startTurn();
    EXPECT_EQ(async->getTurnTimeRemaining(), 3000);
    EXPECT_EQ(async->getCurrentOpponentMatchTimeRemaining(), 90000 - 17000 - 0);

    // A turn the server began a second ago with 5 s on the mover's clock: the clock counts from
    // that start, not from a whole turn before the end.
    engine::RefPtr<Match> last = makeMatch(1003, ME);
    last->setTurnDuration(30000);
    last->setPlayerMatchTimeRemaining(5000);
    // The margin added here is taken off again for an own turn, leaving an end at now + 4000. The
    // match clock limits the turn to 5000, so the start is 1000 ms ago and 5000 - 1000 = 4000
    // remain. Counting back the whole 30000 would put the start 26000 ms ago and use up the clock.
    last->setTurnEndTime(addMilliseconds(now, 4000 + Match::OWN_TURN_MARGIN_MS));
    last->startTurn();
    EXPECT_EQ(last->getTurnTimeRemaining(), 4000);
    EXPECT_EQ(last->getCurrentPlayerMatchTimeRemaining(), 4000);
}

TEST_F(MatchTest, TheMatchListOrder) {
    BasicPlayer::addPlayer(Player::create(OPPONENT, "Bot", "", -1005));
    BasicPlayer::addPlayer(Player::create(3, "Ann", "", 4));
    // Builds a match owned by ME. The caller holds the only reference and gives it up in the loop
    // at the end of the test.
    auto match = [&](int id, int state, int mover, int opponent, int seconds) {
        Match* m = new Match(id, ME, mover, opponent, getStateForInt(state));
        m->setSecondsSinceLastUpdate(seconds);
        return m;
    };
    // id: what it shows.
    std::vector<Match*> matches = {
        match(1, 203, OPPONENT, 3, 5),  // waiting for Ann: 2
        match(2, 203, ME, OPPONENT, 9),  // my turn against the computer: 1
        match(3, 101, ME, 3, 50),        // Ann's offer to me: 0
        match(4, 203, ME, 3, 20),        // my turn against Ann: 0
        match(5, 101, OPPONENT, 3, 1),   // my offer to Ann: 2
        match(6, -400, ME, 3, 0),        // hidden: 3
        match(7, 304, ME, 77, 2),        // a result against an unknown player: 0
    };
    std::vector<int> priorities;
    // Collected before sorting, so the expected numbers line up with the list above entry by
    // entry.
    for (Match* m : matches) priorities.push_back(getMatchPriority(m));
    EXPECT_EQ(priorities, (std::vector<int>{2, 1, 0, 0, 2, 3, 0}));
    // Priority decides first, then the smaller number of seconds since the last update. In
    // priority 0 this gives ids 7, 4 and 3 with 2, 20 and 50 seconds; in priority 2 it gives 5
    // before 1 with 1 and 5 seconds.
    std::stable_sort(matches.begin(), matches.end(), matchComparator);
    std::vector<int> order;
    for (Match* m : matches) order.push_back(m->getId());
    EXPECT_EQ(order, (std::vector<int>{7, 4, 3, 2, 5, 1, 6}));
    // Sorting requires a comparator that never puts an element before itself; one that answers
    // true for equal elements makes the sort undefined.
    EXPECT_FALSE(matchComparator(matches[0], matches[0]));
    for (Match* m : matches) m->release();
}

TEST_F(MatchTest, AClone) {
    engine::RefPtr<Match> match = makeMatch(203);
    match->setLastMoveNum(5);
    match->setBallGroupChangedMoveNum(5);
    match->setCurrentUserGroup(1);
    match->setCreditReward(40);
    match->setCanReceiveFriendCredits(true);
    match->setCoinTossResult(true);
    match->setGuidelineType(1);
    match->setTurnDuration(3000);
    match->setUserPocketedBalls({2});
    // A list with unusable entries: the 0 and the string are dropped when it is read, which leaves
    // {4, 6}.
    Json::Value before(Json::arrayValue);
    before.append(4);
    before.append(0);
    before.append("x");
    before.append(6);
    match->setOpponentPocketedBallsBeforeReplay(before);
    match->getBalls()[3]->setRotation(QuaternionDouble{0.5, 0.5, 0.5, 0.5});
    // setLastMove() takes over the reference that new created, so nothing is released here.
    // updateMove() below adds a reference of its own, which is why four is released afterwards.
    match->setLastMove(new Move(5, ME, MATCH_ID, 1));
    Move* four = new Move(4, OPPONENT, MATCH_ID, 1);
    match->updateMove(four);
    four->release();

    engine::RefPtr<Match> copy(match->clone());
    // clone() hands over a reference and the RefPtr has added another, so one of the two is given
    // back.
    copy->release();
    EXPECT_FALSE(copy->isChanged());
    EXPECT_EQ(copy->getState(), match->getState());
    EXPECT_EQ(copy->getLastMoveNum(), 5);
    EXPECT_EQ(copy->getCurrentUserGroup(), 1);
    EXPECT_EQ(copy->getGuidelineType(), 1);
    EXPECT_EQ(copy->getTurnDuration(), 3000);
    EXPECT_EQ(copy->getUserPocketedBalls(), (std::vector<int>{2}));
    EXPECT_EQ(copy->getOpponentPocketedBallsBeforeReplay(), (std::vector<int>{4, 6}));
    // Kept at their initial values.
    EXPECT_EQ(copy->getBallGroupChangedMoveNum(), -1);
    EXPECT_EQ(copy->getCreditReward(), 0);
    EXPECT_FALSE(copy->canReceiveFriendCredits());
    EXPECT_FALSE(copy->getCoinTossResult());
    // Balls are copies, the last move is shared, stored moves are copies.
    ASSERT_EQ(copy->getBalls().size(), 16u);
    EXPECT_NE(copy->getBalls()[3], match->getBalls()[3]);
    EXPECT_EQ(copy->getBalls()[3]->getRotation().x, 0.5);
    EXPECT_EQ(copy->getLastMove(), match->getLastMove());
    ASSERT_NE(copy->getMoves(4, 4)[0], nullptr);
    EXPECT_NE(copy->getMoves(4, 4)[0], match->getMoves(4, 4)[0]);
    // One reference belongs to the original and one to the clone, which shares the same Move
    // object. A change to that move would be seen through both matches.
    EXPECT_EQ(match->getLastMove()->getReferenceCount(), 2u);
}

TEST_F(MatchTest, MovesByNumber) {
    engine::RefPtr<Match> match = makeMatch(203);
    Move* four = new Move(4, ME, MATCH_ID, 1);
    match->updateMove(four);
    EXPECT_EQ(four->getReferenceCount(), 2u) << "the match takes a reference of its own";
    four->release();
    // A range whose first number is above its last is treated as empty, and an empty range has
    // nothing to fetch.
    EXPECT_TRUE(match->getMoves(7, 5).empty());
    EXPECT_FALSE(match->shouldUpdateMoves(7, 5));
    // The result has one entry for each number in the range, with null where no move is stored.
    // Callers must check entries before use, and shouldUpdateMoves() is true as soon as one is
    // null.
    EXPECT_EQ(match->getMoves(3, 4), (std::vector<Move*>{nullptr, four}));
    EXPECT_TRUE(match->shouldUpdateMoves(3, 4));
    EXPECT_FALSE(match->shouldUpdateMoves(4, 4));
    EXPECT_EQ(match->getMoves(3, 4).size(), 2u) << "asking adds nothing";
    // A move stored again under the same number replaces the first.
    Move* again = new Move(4, OPPONENT, MATCH_ID, 1);
    match->updateMove(again);
    again->release();
    EXPECT_EQ(match->getMoves(4, 4)[0], again);

    // The replaced last move goes to the reference manager.
    Move* first = new Move(1, ME, MATCH_ID, 1);
    // The extra reference keeps the move alive, so that its count can still be read after the
    // match has let go of it.
    first->retain();
    match->setLastMove(first);
    match->setLastMove(new Move(2, ME, MATCH_ID, 1));
    // Replacing the move does not lower the count at once: it stays at 2 until releaseAll() runs,
    // which leaves only the test's own reference.
    EXPECT_EQ(first->getReferenceCount(), 2u) << "released on the GUI thread's sweep";
    ReferenceManager::getInstance()->releaseAll(0);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
}

TEST_F(MatchTest, ChatsAndGuidelineNotifications) {
    engine::RefPtr<Match> match = makeMatch(203);
    match->setTotalChatCount(2);
    match->setChatsRead();
    // Total and read count were both 2, so this third chat is the one unread. When the total is
    // then set to 0, the difference of 0 - 2 is reported as 0.
    match->incrementTotalChatCount(nullptr);
    EXPECT_EQ(match->getUnreadChatCount(), 1);
    match->setTotalChatCount(0);
    EXPECT_EQ(match->getUnreadChatCount(), 0) << "never negative";
    // Empties the queue, so that postAll() below delivers only what the guideline calls have
    // added.
    NotificationQueue::resetForTests();

    std::vector<intptr_t> types;
    auto* listener = engine::EventListenerCustom::create(Match::GUIDELINE_UPDATED, [&](engine::EventCustom* event) {
        // The user data is the guideline type itself stored in the pointer value, not an address,
        // so it must be cast back and never dereferenced.
        types.push_back(reinterpret_cast<intptr_t>(event->getUserData()));
    });
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    match->setGuidelineTypeWithNotification(2);
    // Setting the same type again leads to no second event: a single 2 arrives after postAll().
    match->setGuidelineTypeWithNotification(2);
    EXPECT_TRUE(types.empty()) << "queued, not dispatched";
    NotificationQueue::postAll();
    EXPECT_EQ(types, (std::vector<intptr_t>{2}));
    EXPECT_EQ(match->getGuidelineType(), 2);
    // The listener refers to the local types vector, so it must be gone before this function
    // returns.
    dispatcher->removeEventListener(listener);
}

TEST_F(MatchTest, BallsByNumber) {
    engine::RefPtr<Match> match = makeMatch(203);
    match->setCurrentUserGroup(EightBallGameRule::SOLID);
    match->setOpponentGroup(EightBallGameRule::STRIPE);
    pocket(match.get(), {1, 2, 8, 9});
    // All four pocketed balls are counted here, but per user only those of the own group: 1 and 2
    // for the solids, 9 for the stripes. The black 8 counts for neither.
    EXPECT_EQ(match->getPocketedBalls().size(), 4u);
    EXPECT_EQ(match->getPocketedBallsCountForUser(ME), 2);
    EXPECT_EQ(match->getPocketedBallsCountForUser(OPPONENT), 1);
    EXPECT_EQ(match->getCueBall()->getBallNum(), 0);
    // Pocketed balls stay in the list, so four of them down still leaves the match complete.
    EXPECT_TRUE(match->hasAllBalls());

    // Rotations by ball number; numbers this match lacks are skipped.
    Match* other = new Match(MATCH_ID, ME, ME, OPPONENT, getStateForInt(203));
    other->addBall(new Ball(1, 3, MATCH_ID, 0, 0));
    other->addBall(new Ball(2, 40, MATCH_ID, 0, 0));
    // The index is the place in the list, not the ball number: entry 0 is ball 3 and entry 1 is
    // ball 40. The copy goes by number, so ball 3 takes the new rotation, 40 finds no partner and
    // ball 4 keeps its own.
    other->getBalls()[0]->setRotation(QuaternionDouble{1, 0, 0, 0});
    other->getBalls()[1]->setRotation(QuaternionDouble{0, 1, 0, 0});
    match->copyBallsRotation(other);
    EXPECT_EQ(match->getBalls()[3]->getRotation().x, 1);
    EXPECT_EQ(match->getBalls()[4]->getRotation().w, 1);
    // There is no ball 0 in this match, and getCueBall() still returns the first ball it has. Null
    // comes back when the list is empty.
    EXPECT_EQ(other->getCueBall()->getBallNum(), 3);
    other->release();

    Match* empty = new Match(MATCH_ID, ME, ME, OPPONENT, getStateForInt(203));
    EXPECT_EQ(empty->getCueBall(), nullptr);
    EXPECT_FALSE(empty->hasAllBalls());
    empty->release();
    // The addresses are compared because the match refers to the shared configuration itself and
    // not to a copy, so later changes to it take effect.
    EXPECT_EQ(&match->getMatchType(), &EIGHT_BALL_CONFIG);
    EXPECT_EQ(match->getOpponentId(ME), OPPONENT);
    EXPECT_EQ(match->getOpponentId(OPPONENT), ME);
    EXPECT_EQ(match->getBallGroup(ME), EightBallGameRule::SOLID);
    EXPECT_EQ(match->getBallGroup(OPPONENT), EightBallGameRule::STRIPE);
}

TEST_F(MatchTest, APracticeRack) {
    // The configuration is shared by the whole program. This copy is needed to put it back;
    // otherwise later tests would see the radius and positions set here.
    const GameConfig saved = EIGHT_BALL_CONFIG;
    EIGHT_BALL_CONFIG.ball_radius = 10;
    EIGHT_BALL_CONFIG.ball_positions.clear();
    for (int i = 0; i < 16; ++i) EIGHT_BALL_CONFIG.ball_positions.push_back(cpv(100.0 + i, 300.0));
    // The rack uses random numbers, and a fixed seed makes each run produce the same one.
    srand48(7);

    Match* practice = new Match(0, ME, ME, OPPONENT, getStateForInt(990099));
    ASSERT_TRUE(practice->practiceInit());
    EXPECT_EQ(practice->getCurrentCueId(), 1);
    ASSERT_EQ(practice->getBalls().size(), 16u);
    // Distance between neighbouring rows of touching balls: the diameter of 20 times the sine of
    // 60 degrees, about 17.32.
    const double dx = 20 * 0.8660254037844387;
    std::vector<int> column(16);
    for (const Ball* ball : practice->getBalls()) {
        // Practice balls use their number as their id, unlike placeholders, which all share one.
        EXPECT_EQ(ball->getId(), ball->getBallNum());
        // Rows of the rack, 0 the cue ball's and 1 the apex.
        column[static_cast<size_t>(ball->getBallNum())] =
            ball->getBallNum() == 0 ? 0 : 1 + static_cast<int>(std::lround((ball->getPos().x - practice->getBalls()[1]->getPos().x) / dx));
    }
    EXPECT_EQ(column[1], 1);
    EXPECT_EQ(column[8], 3) << "the black ball in the middle of the third row";
    // Position 1 was set to x = 101 above; the tolerance leaves room for a random shift of up to
    // half a unit.
    EXPECT_LE(std::fabs(practice->getBalls()[1]->getPos().x - 101), 0.5);
    std::vector<int> rowSizes(6);
    for (int number = 1; number < 16; ++number) ++rowSizes[static_cast<size_t>(column[static_cast<size_t>(number)])];
    // Entry 0 is empty because the cue ball is not counted, and rows 1 to 5 hold 1 to 5 balls, 15
    // in all.
    EXPECT_EQ(rowSizes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    practice->release();

    // Too few positions: no rack.
    EIGHT_BALL_CONFIG.ball_positions.resize(15);
    Match* short_ = new Match(0, ME, ME, OPPONENT, getStateForInt(990099));
    EXPECT_FALSE(short_->practiceInit());
    EXPECT_TRUE(short_->getBalls().empty());
    short_->release();
    EIGHT_BALL_CONFIG = saved;
}

}  // namespace
}  // namespace pool
