// The computer's turns as the player sees them, through the screens against the local server:
// - a computer that takes its time shows that it is playing on the waiting table, until its turn
//   comes in and is replayed;
// - in every replay of a match the computer wins, the last one included, the top bar lists the
//   balls each side potted under that side's own name (the player's on the left).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "model/ConfigUpdate.h"
#include "model/Cue.h"
#include "model/MatchController.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/play/GamePlayScreen.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"
#include "table/PoolLayer.h"
#include "ui/TutorialDeprecated.h"
#include "ui/BusyIndicator.h"

namespace pool::testing {
namespace {

class ComputerTurnFlowTest : public GameDriver {
  protected:
    // Signed up as a guest with the configuration in, a match against the computer started from
    // the start-game menu and its toss over; the match's id.
    int startMatchAgainstTheComputer() {
        EXPECT_TRUE(untilStartedUp());
        bool signedUp = false;
        ServerRequest::signupGuest([&](WebResponse* response) { signedUp = response->getError().empty(); });
        EXPECT_TRUE(until([&] { return signedUp; }));
        ConfigUpdate::getInstance()->checkConfigUpdates();
        EXPECT_TRUE(until([] { return Cue::getCuesCount() > 0; })) << "the configuration answer";
        StartMatchScreenState::getInstance()->setShouldForceShow(true);
        ScreenState::changeState(StartMatchScreenState::getInstance());
        EXPECT_TRUE(untilShown("btn_computer"));
        EXPECT_TRUE(press("btn_computer"));
        EXPECT_NE(untilToss(), nullptr) << shownNames();
        return MatchController::getInstance()->getCurrentMatchId();
    }

    std::optional<server::MatchRecord> serverMatch(long long id) {
        server::Database database(serverDatabasePath());
        return server::MatchStore(database).findMatch(id);
    }
};

// --- a computer that takes its time ---

class SlowComputerTurnFlowTest : public ComputerTurnFlowTest {
  protected:
    // Well longer than the own shot rolls on the table, so the table waits for the computer.
    static constexpr int DELAY_MS = 12000;

    void configure(server::Settings& settings) override {
        ComputerTurnFlowTest::configure(settings);
        settings.match.seed = 7;  // the player breaks
        settings.match.computerDelay = std::chrono::milliseconds(DELAY_MS);
    }

    static BusyIndicator* computerSign() {
        auto* table = dynamic_cast<PlayScreen*>(view());
        BusyIndicator* busy = table ? table->getBusyIndicator() : nullptr;
        auto* text = dynamic_cast<engine::Label*>(object("pos_busy_text"));
        return busy && text && text->getString() == "The computer is playing..." ? busy : nullptr;
    }
};

TEST_F(SlowComputerTurnFlowTest, TheWaitingTableShowsThatTheComputerIsPlayingUntilItsTurnComesIn) {
    const int matchId = startMatchAgainstTheComputer();
    // Own shots (the tips closed) until one hands the turn over: the table then waits for the
    // computer, which has not played yet.
    ASSERT_TRUE(until([&] {
        if (isPressable(TutorialDeprecated::CLOSE_BUTTON)) {
            press(TutorialDeprecated::CLOSE_BUTTON);
        } else if (tableAwaitingShot()) {
            EXPECT_TRUE(playShotAt(chooseTarget()));
        }
        return state() == PlayCompletedScreenState::getInstance() && computerSign();
    }, 60)) << "no sign on " << screen() << "; shown:" << shownNames();
    std::optional<server::MatchRecord> waiting = serverMatch(matchId);
    ASSERT_TRUE(waiting.has_value());
    ASSERT_NE(waiting->currentUser, ServerRequest::getCurrentUser()) << "the computer is to play";
    const int movesBefore = waiting->lastMoveNum;
    // Up within half a second of the wait and turning.
    ASSERT_TRUE(until([] {
        BusyIndicator* sign = computerSign();
        return sign && sign->isVisible() && sign->isBusy();
    }, 0.5f)) << "the sign stays hidden";
    screenshot("computer-is-playing.png");
    // It stays up while the computer plays and goes once its turn has come in and is replayed.
    seconds(1.0f);
    if (serverMatch(matchId)->lastMoveNum == movesBefore) {
        EXPECT_NE(computerSign(), nullptr) << "the sign went while the computer was still to play";
    }
    ASSERT_TRUE(until([] { return state() == ReplayOpponentScreenState::getInstance(); }, 60))
        << "the computer's turn was not replayed; on " << screen();
    EXPECT_GT(serverMatch(matchId)->lastMoveNum, movesBefore);
    EXPECT_EQ(computerSign(), nullptr) << "the sign stays over the replay";
}

// --- the replays of a match the computer wins ---

class ComputerWinsFlowTest : public ComputerTurnFlowTest {
  protected:
    void configure(server::Settings& settings) override {
        ComputerTurnFlowTest::configure(settings);
        settings.match.seed = 7;              // the player breaks, and pots on the way
        settings.match.computerMissRate = 0;  // the computer then wins
    }

    // What the top bar listed at one rest of a replay.
    struct Listed {
        int afterMove = 0;
        std::vector<int> player, opponent;
    };

    // The ball a slot of the top bar shows, by its picture; 0 when none.
    static int ballIn(const engine::Node* slot) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(slot);
        if (!sprite)
            return 0;
        for (int ball = 1; ball < server::BALL_COUNT; ++ball)
            if (sprite->getSpriteFrame() ==
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("cmp_ball_" + std::to_string(ball) + ".png"))
                return ball;
        return 0;
    }

    static std::vector<int> listedOn(BasicScreen* screen, const std::string& prefix) {
        std::vector<int> balls;
        for (int slot = 1; slot <= 8; ++slot)
            if (int ball = ballIn(screen->getObject(prefix + std::to_string(slot))))
                balls.push_back(ball);
        return balls;
    }

    // The balls each user potted up to and with the move, from the server's record of the moves.
    std::map<long long, std::set<int>> pottedBy(long long matchId, int lastMove) {
        server::Database database(serverDatabasePath());
        std::map<long long, std::set<int>> potted;
        for (const server::MoveRecord& move : server::MatchStore(database).moves(matchId, 1, lastMove))
            for (int ball : move.pocketed)
                if (ball != 0)
                    potted[move.userId].insert(ball);
        return potted;
    }

    static std::string text(const std::vector<int>& balls) {
        std::ostringstream out;
        for (int ball : balls)
            out << " " << ball;
        return out.str();
    }
};

TEST_F(ComputerWinsFlowTest, EveryReplayListsEachSidesBallsUnderItsOwnName) {
    const int matchId = startMatchAgainstTheComputer();
    std::vector<Listed> listed;
    struct Target : engine::Ref {} target;
    engine::NotificationCenter::getInstance()->addObserver(
        &target,
        [&](engine::Ref*) {
            auto* replaying = dynamic_cast<ReplayScreenState*>(state());
            auto* screen = dynamic_cast<GamePlayScreen*>(view());
            if (replaying != ReplayOpponentScreenState::getInstance() || !screen || !replaying->getCurrentMove())
                return;
            listed.push_back({replaying->getCurrentMove()->getMoveNum(), listedOn(screen, GamePlayScreen::PLAYER_BALL_SLOT),
                              listedOn(screen, GamePlayScreen::OPPONENT_BALL_SLOT)});
        },
        PoolLayer::COMPLETED_REPLAY);
    const ::testing::AssertionResult played = playMatchToEnd();
    engine::NotificationCenter::getInstance()->removeAllObservers(&target);
    ASSERT_TRUE(played);
    screenshot("computer-won-result.png");

    const std::optional<server::MatchRecord> record = serverMatch(matchId);
    ASSERT_TRUE(record.has_value());
    const long long me = ServerRequest::getCurrentUser();
    const long long computer = record->opponentOf(me);
    ASSERT_EQ(record->winner, computer) << "the computer no longer wins with seed 7 and no misses";
    ASSERT_FALSE(listed.empty()) << "no replay came to rest";
    EXPECT_EQ(listed.back().afterMove, record->lastMoveNum) << "the winning shot was not replayed last";
    bool playerListed = false;
    for (const Listed& rest : listed) {
        std::map<long long, std::set<int>> potted = pottedBy(matchId, rest.afterMove);
        SCOPED_TRACE("after move " + std::to_string(rest.afterMove) + ": the player's side lists" + text(rest.player) +
                     ", the computer's" + text(rest.opponent));
        for (int ball : rest.player)
            EXPECT_TRUE(potted[me].count(ball)) << "ball " << ball << " is listed under the player's name";
        for (int ball : rest.opponent)
            EXPECT_TRUE(potted[computer].count(ball)) << "ball " << ball << " is listed under the computer's name";
        playerListed = playerListed || !rest.player.empty();
    }
    // The last rest lists every ball of its group the computer potted (the black it won with is
    // on no list).
    std::map<long long, std::set<int>> all = pottedBy(matchId, record->lastMoveNum);
    all[computer].erase(8);
    const std::vector<int>& last = listed.back().opponent;
    EXPECT_EQ(std::set<int>(last.begin(), last.end()), all[computer]) << "the final replay";
    EXPECT_EQ(playerListed, !all[me].empty()) << "the player's own balls are listed under the player's name";
}

}  // namespace
}  // namespace pool::testing
