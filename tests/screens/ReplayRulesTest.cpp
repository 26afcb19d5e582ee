// The pocketed-ball rows a replay shows before each move: the full game's rule and the rule of the
// last-move and opponent's-turn replays, on a match of six moves.
#include <gtest/gtest.h>

#include <json/value.h>

#include <vector>

#include "core/LocaliserFixture.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "screens/play/ReplayFullGameScreenState.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool::testing {
namespace {

constexpr int ME = 1, OPPONENT = 2, MATCH_ID = 50;

// The rules read the window and the replay match, which the kinds keep to themselves.
template <class Kind>
struct Rows : Kind {
    void prepare(const std::vector<Move*>& window, int moveIndex) {
        this->moves = window;
        if (this->replayMatch)
            this->replayMatch->release();
        this->replayMatch = MatchController::getInstance()->getCurrentMatch()->clone();
        this->replayMatch->setCurrentUserId(window[static_cast<size_t>(moveIndex)]->getUserId());
        this->configureReplayMatchPocketedBalls(moveIndex);
    }
    std::vector<int> user() const { return this->replayMatch->getUserPocketedBalls(); }
    std::vector<int> opponent() const { return this->replayMatch->getOpponentPocketedBalls(); }
};

class ReplayRulesTest : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        ServerRequest::setCurrentUserForTests(ME);
        // The signed-in player is to move; the final rows: mine 1 3 5 7, the opponent's 9 10 12.
        match_ = new Match(MATCH_ID, ME, ME, OPPONENT, getStateForInt(203));
        match_->setUserPocketedBalls({1, 3, 5, 7});
        match_->setOpponentPocketedBalls({9, 10, 12});
        Json::Value upb(Json::arrayValue), opb(Json::arrayValue);
        upb.append(3);
        opb.append(10);
        match_->setUserPocketedBallsBeforeReplay(upb);
        match_->setOpponentPocketedBallsBeforeReplay(opb);
        // Who played each move and what it pocketed.
        const std::vector<std::pair<int, std::vector<int>>> plays = {
            {ME, {3}}, {OPPONENT, {10}}, {OPPONENT, {}}, {ME, {1, 5}}, {OPPONENT, {9, 12}}, {ME, {7}}};
        for (size_t i = 0; i < plays.size(); ++i) {
            Move* move = new Move(static_cast<int>(i + 1), plays[i].first, MATCH_ID, 1);
            move->getPocketedBalls() = plays[i].second;
            match_->updateMove(move);
            move->release();
        }
        match_->setLastMoveNum(6);
        match_->retain();
        MatchController::getInstance()->setMatch(match_);
        MatchController::getInstance()->setCurrentMatchId(MATCH_ID);
    }
    void TearDown() override {
        match_->release();
        LocaliserFixture::TearDown();
    }

    std::vector<Move*> window(int first, int last) const { return match_->getMoves(first, last); }

    Match* match_ = nullptr;
};

TEST_F(ReplayRulesTest, TheFullGameSplitsEarlierMovesByPlayerUntilTheGroupsAreDecided) {
    engine::RefPtr<Rows<ReplayFullGameScreenState>> full(new Rows<ReplayFullGameScreenState>());
    full->release();
    struct Case {
        int groupsAt, index;
        std::vector<int> user, opponent;
    };
    const Case cases[] = {
        // Open table: what each player's own earlier moves pocketed.
        {-1, 0, {}, {}},
        {-1, 3, {3}, {10}},
        {-1, 5, {1, 3, 5}, {9, 10, 12}},
        // Groups decided at move 4: move 4 itself still counts by player...
        {4, 3, {3}, {10}},
        // ...later moves show the final rows less everything pocketed from that move on. Move 5
        // is the opponent's: its user row starts from the opponent's final row.
        {4, 4, {10}, {1, 3, 5}},
        {4, 5, {1, 3, 5}, {9, 10, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "groups at " << c.groupsAt << ", index " << c.index);
        match_->setBallGroupChangedMoveNum(c.groupsAt);
        full->prepare(window(1, 6), c.index);
        EXPECT_EQ(full->user(), c.user);
        EXPECT_EQ(full->opponent(), c.opponent);
    }
}

TEST_F(ReplayRulesTest, ATurnReplayStartsFromTheAnswersListsWhileTheGroupsAreDecidedInItsWindow) {
    engine::RefPtr<Rows<ReplayLastMoveScreenState>> turn(new Rows<ReplayLastMoveScreenState>());
    turn->release();
    struct Case {
        int groupsAt, first, index;
        std::vector<int> user, opponent;
    };
    const Case cases[] = {
        // Groups decided at move 5, in the window 4..6, not yet at the move shown: the answer's
        // lists before the window, then the previous move's balls.
        {5, 4, 0, {3}, {10}},
        {5, 4, 1, {}, {1, 5}},
        // Groups decided before the window, or still open: the final rows less what is pocketed
        // from the move on (move 6 is mine, so no swap).
        {2, 4, 2, {1, 3, 5}, {9, 10, 12}},
        {-1, 4, 0, {3}, {10}},
        // Decided before the move shown: the final rows.
        {5, 4, 2, {1, 3, 5}, {9, 10, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "groups at " << c.groupsAt << ", index " << c.index);
        match_->setBallGroupChangedMoveNum(c.groupsAt);
        turn->prepare(window(c.first, 6), c.index);
        EXPECT_EQ(turn->user(), c.user);
        EXPECT_EQ(turn->opponent(), c.opponent);
    }
}

}  // namespace
}  // namespace pool::testing
