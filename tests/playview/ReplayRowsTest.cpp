// The pocketed-ball rows while a shot runs, played back on the replay view or struck in the own
// turn: every ball keeps the place the rows give it afterwards, whatever order the table drops
// the balls in.
#include <string>
#include <vector>

#include "PlayViewFixture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/EightBallGameRule.h"
#include "model/Move.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "screens/play/ReplayScreen.h"

namespace pool::testing {
namespace {

// The replay's handling of a dropped ball, on a replay match and a move of the test's own.
struct Replaying : ReplayLastMoveScreenState {
    void play(Match* match, Move* move) {
        replayMatch = match;
        currentMove = move;
        userPocketCount = opponentPocketCount = 0;
    }
    void drop(Ball* ball) { handleBallPocketed(ball); }
    void forget() {
        replayMatch = nullptr;
        currentMove = nullptr;
    }
};

// The own turn's handling of a dropped ball, on a working copy of the test's own.
struct Striking : PlayScreenState {
    void play(Match* match) {
        workingMatch = match;
        playerPocketedCount = opponentPocketedCount = 0;
    }
    void drop(Ball* ball) { handleBallPocketed(ball); }
    void forget() { workingMatch = nullptr; }
};

class ReplayRowsTest : public PlayViewFixture {
  protected:
    // The balls a row shows, slot by slot; 0 for an empty slot.
    std::vector<int> row(GamePlayScreen* view, const std::string& prefix) {
        std::vector<int> shown;
        for (int slot = 1; slot <= 7; ++slot) {
            auto* sprite = dynamic_cast<engine::Sprite*>(view->getObject(prefix + std::to_string(slot)));
            int ball = 0;
            for (int n = 1; sprite && n < 16 && !ball; ++n)
                if (sprite->getSpriteFrame() ==
                    engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("cmp_ball_" + std::to_string(n) +
                                                                                   ".png"))
                    ball = n;
            shown.push_back(ball);
        }
        while (!shown.empty() && shown.back() == 0) shown.pop_back();
        return shown;
    }
};

TEST_F(ReplayRowsTest, BallsDroppedInAShotKeepThePlacesTheRowsGiveThemAfterIt) {
    struct Case {
        const char* name;
        int mover;
        std::vector<int> mine, theirs;  // the rows before the shot, as the signed-in player sees them
        std::vector<int> pocketed;      // in the order the table drops them
    } cases[] = {
        {"my shot drops a ball between two of mine", ME, {9, 12}, {1}, {10}},
        {"two dropped out of order", ME, {9}, {}, {13, 11}},
        {"the opponent's shot drops a ball of each", OPPONENT, {12}, {2, 6}, {10, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match* match = current();
        match->setCurrentUserGroup(c.mover == ME ? EightBallGameRule::STRIPE : EightBallGameRule::SOLID);
        match->setOpponentGroup(c.mover == ME ? EightBallGameRule::SOLID : EightBallGameRule::STRIPE);
        match->setCurrentUserId(c.mover);
        match->setUserPocketedBalls(c.mover == ME ? c.mine : c.theirs);
        match->setOpponentPocketedBalls(c.mover == ME ? c.theirs : c.mine);
        auto* view = ReplayScreen::create();
        ASSERT_TRUE(display(view));
        step();
        view->updateStatsPanel(match);

        Move* move = new Move(1, c.mover, MATCH_ID, 1);
        move->getPocketedBalls() = c.pocketed;
        engine::RefPtr<Replaying> replay(new Replaying());
        replay->release();
        replay->play(match, move);
        std::vector<int> mine = c.mine, theirs = c.theirs;
        for (int number : c.pocketed) {
            replay->drop(match->getBalls()[static_cast<size_t>(number)]);
            (number > 8 ? mine : theirs).push_back(number);
        }
        replay->forget();
        move->release();

        // What the rows show now is what they show when they are drawn afresh from the lists.
        const std::vector<int> duringMine = row(view, "pos_player_ball_pot_");
        const std::vector<int> duringTheirs = row(view, "pos_opponent_ball_pot_");
        match->setUserPocketedBalls(c.mover == ME ? mine : theirs);
        match->setOpponentPocketedBalls(c.mover == ME ? theirs : mine);
        view->updateStatsPanel(match);
        EXPECT_EQ(duringMine, row(view, "pos_player_ball_pot_"));
        EXPECT_EQ(duringTheirs, row(view, "pos_opponent_ball_pot_"));
        EXPECT_EQ(duringMine.size(), mine.size());
        EXPECT_EQ(duringTheirs.size(), theirs.size());
    }
}

TEST_F(ReplayRowsTest, BallsDroppedInAnOwnShotKeepThePlacesTheRowsGiveThemAfterIt) {
    struct Case {
        const char* name;
        bool open;
        std::vector<int> mine, theirs;  // the rows before the shot
        std::vector<int> pocketed;      // in the order the table drops them
    } cases[] = {
        {"a ball between two of mine", false, {9, 12}, {1}, {10}},
        {"two of mine out of order", false, {9}, {}, {13, 11}},
        {"one of each, theirs first", false, {12}, {2, 6}, {4, 10}},
        {"the open table's out of order", true, {}, {}, {5, 3, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match* match = current();
        match->setCurrentUserId(ME);
        match->setCurrentUserGroup(c.open ? 0 : EightBallGameRule::STRIPE);
        match->setOpponentGroup(c.open ? 0 : EightBallGameRule::SOLID);
        match->setUserPocketedBalls(c.mine);
        match->setOpponentPocketedBalls(c.theirs);
        PlayScreen* view = open();
        ASSERT_NE(view, nullptr);
        view->updateStatsPanel(match);

        engine::RefPtr<Striking> turn(new Striking());
        turn->release();
        turn->play(match);
        std::vector<int> mine = c.mine, theirs = c.theirs;
        for (int number : c.pocketed) {
            turn->drop(match->getBalls()[static_cast<size_t>(number)]);
            (c.open || number > 8 ? mine : theirs).push_back(number);
        }
        turn->forget();

        const std::vector<int> duringMine = row(view, "pos_player_ball_pot_");
        const std::vector<int> duringTheirs = row(view, "pos_opponent_ball_pot_");
        match->setUserPocketedBalls(mine);
        match->setOpponentPocketedBalls(theirs);
        view->updateStatsPanel(match);
        EXPECT_EQ(duringMine, row(view, "pos_player_ball_pot_"));
        EXPECT_EQ(duringTheirs, row(view, "pos_opponent_ball_pot_"));
        EXPECT_EQ(duringMine.size(), mine.size());
        EXPECT_EQ(duringTheirs.size(), theirs.size());
    }
}

}  // namespace
}  // namespace pool::testing
