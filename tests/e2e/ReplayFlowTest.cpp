// The replays and the tables that wait for the opponent, in the whole game against the local
// server: a match against the computer is played until the computer has taken its turn; its
// replay ends where the server put the balls; the windows, the step back, the panel's buttons and
// the ends of a replay; the waiting tables' refresh and routing, and the ways out when there is
// nothing to show.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Ball.h"
#include "model/ConfigUpdate.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "physics/GameConfig.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/MatchStatsScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/PlayScreen.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayFullGameScreenState.h"
#include "screens/play/ReplayLastMoveScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/ReplayScreen.h"
#include "server/MatchStore.h"
#include "support/GameDriver.h"
#include "model/MatchAction.h"
#include "model/MatchState.h"
#include "model/Move.h"
#include "table/PoolLayer.h"
#include "table/ReplayPanel.h"

namespace pool::testing {
namespace {

struct Target : engine::Ref {};

class ReplayFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        ASSERT_TRUE(untilStartedUp());
        bool signedUp = false;
        ServerRequest::signupGuest([&](WebResponse* response) { signedUp = response->getError().empty(); });
        ASSERT_TRUE(until([&] { return signedUp; })) << "no guest account";
        ConfigUpdate::getInstance()->checkConfigUpdates();
        ASSERT_TRUE(until([] { return !EIGHT_BALL_CONFIG.ball_positions.empty(); })) << "no table configuration";
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        GameDriver::TearDown();
    }

    static MatchController* controller() { return MatchController::getInstance(); }
    static Match* current() { return controller()->getCurrentMatch(); }

    // Steps until the named notification has been posted once.
    bool untilPosted(const char* name, float maxSeconds = 30.0f) {
        bool posted = false;
        engine::NotificationCenter::getInstance()->addObserver(&target_, [&](engine::Ref*) { posted = true; }, name);
        const bool ok = until([&] { return posted; }, maxSeconds);
        engine::NotificationCenter::getInstance()->removeObserver(&target_, name);
        return ok;
    }

    void refresh() {
        bool done = false;
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [&](engine::Ref*) { done = true; }, MatchController::HAS_UPDATED_MATCH);
        controller()->updateCurrentMatchFromServer();
        EXPECT_TRUE(until([&] { return done; }));
        engine::NotificationCenter::getInstance()->removeObserver(&target_, MatchController::HAS_UPDATED_MATCH);
    }

    // A soft shot at the rack's apex from where the cue ball stands: it rarely pots a ball.
    void playShot() {
        Match* match = current();
        ASSERT_NE(match, nullptr);
        Match* copy = match->clone();
        cpVect from = copy->getCueBall()->getPos();
        // With the ball in hand, from behind the break line (the rack's spot lies on it).
        if (copy->isValidAction(MatchAction::MOVE_CUE_BALL))
            from.x -= 3 * EIGHT_BALL_CONFIG.ball_radius;
        cpVect to = copy->getBalls()[1]->getPos();
        for (Ball* ball : copy->getBalls())
            if (ball->getBallNum() != 0 && !ball->isPocketed()) {
                to = ball->getPos();
                break;
            }
        const double dx = to.x - from.x, dy = to.y - from.y, length = std::sqrt(dx * dx + dy * dy);
        Move* move = new Move(-1, ServerRequest::getCurrentUser(), copy->getId(), 1);
        move->setForce(cpv(600 * dx / length, 600 * dy / length));
        move->setCuePos(from);
        copy->setLastMove(move);
        bool answered = false;
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [&](engine::Ref*) { answered = true; }, MatchController::HAS_UPDATED);
        controller()->play(copy);
        copy->release();
        EXPECT_TRUE(until([&] { return answered; }));
        engine::NotificationCenter::getInstance()->removeObserver(&target_, MatchController::HAS_UPDATED);
    }

    // A match against the computer in which the computer has just played its turn: the player's
    // turn, with the computer's moves still to be replayed, after at least minMoves moves.
    Match* matchAfterTheComputersTurn(int minMoves = 1) {
        bool started = false;
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [&](engine::Ref*) { started = true; }, MatchController::HAS_UPDATED);
        controller()->startMatchWithBot();
        EXPECT_TRUE(until([&] { return started; }));
        engine::NotificationCenter::getInstance()->removeObserver(&target_, MatchController::HAS_UPDATED);
        // Bounded by real time: the computer's turn is simulated by the server's own thread.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            refresh();
            Match* match = current();
            if (!match)
                return nullptr;
            if (match->isValidAction(MatchAction::PLAY_TURN) && match->getOpponentLastTurnFinalMoveNum() > 0 &&
                match->getLastMoveNum() == match->getOpponentLastTurnFinalMoveNum() &&
                match->getLastMoveNum() >= minMoves) {
                // The computer's pushes come in now, not under a later table.
                EXPECT_TRUE(settlePushes()) << "the computer's pushes never arrived";
                // The pushes marked the match list as out of date: it is read again, as the
                // game would, so that no later screen refreshes it under the test.
                bool listed = false;
                engine::NotificationCenter::getInstance()->addObserver(
                    &target_, [&](engine::Ref*) { listed = true; }, MatchController::HAS_UPDATED);
                controller()->updateDataFromServer();
                EXPECT_TRUE(until([&] { return listed; }));
                engine::NotificationCenter::getInstance()->removeObserver(&target_, MatchController::HAS_UPDATED);
                return current();
            }
            if (match->isValidAction(MatchAction::PLAY_TURN))
                playShot();
            else
                seconds(0.5f);
        }
        ADD_FAILURE() << "the computer never played";
        return nullptr;
    }

    // A button of that name, as the view's menu hands it to the controller.
    static engine::MenuItem* item(const std::string& name) {
        engine::MenuItem* button = engine::MenuItem::create();
        button->setName(name);
        return button;
    }

    bool untilScreen(const std::string& name, float maxSeconds = 60.0f) {
        return GameDriver::untilScreen(name, maxSeconds);
    }

    // The last dialog asked of the current view, empty when none.
    static std::string lastDialogKind() {
        BasicScreen* shown = view();
        return shown && shown->getLastDialog() ? shown->getLastDialog()->kind : "";
    }

    Target target_;
};

TEST_F(ReplayFlowTest, TheComputersTurnReplayedEndsWhereTheServerPutTheBalls) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    const int first = match->getOpponentLastTurnFirstMoveNum(), last = match->getOpponentLastTurnFinalMoveNum();
    ASSERT_TRUE(match->shouldUpdateMoves(first, last)) << "the turn is not stored yet";
    // Where the server's record puts the balls (an off-table ball at -12345, -12345).
    std::vector<cpVect> server;
    {
        server::Database database(serverDatabasePath());
        const std::optional<server::MatchRecord> record = server::MatchStore(database).findMatch(match->getId());
        ASSERT_TRUE(record.has_value());
        for (const server::TablePoint& p : record->balls) server.push_back(cpv(p.x, p.y));
    }

    ReplayOpponentScreenState* replay = ReplayOpponentScreenState::getInstance();
    std::vector<cpVect> replayed;
    bool shotScreenshot = false;
    engine::NotificationCenter::getInstance()->addObserver(
        &target_,
        [&](engine::Ref*) {
            if (replay->getMoveIndex() + 1 != static_cast<int>(replay->getMoves().size()) || !replay->getReplayMatch())
                return;
            replayed.clear();
            for (Ball* ball : replay->getReplayMatch()->getBalls()) replayed.push_back(ball->getPos());
        },
        PoolLayer::COMPLETED_REPLAY);
    replay->setShouldForceShow(true);
    ScreenState::changeState(replay);
    EXPECT_TRUE(match->hasShownOpponentReplay()) << "marked shown as it opens";
    ASSERT_TRUE(untilScreen(ReplayScreen::SCREEN_NAME));
    ASSERT_TRUE(until([&] { return replay->getMoves().size() == static_cast<size_t>(last - first + 1); }))
        << "the turn fetched with opponent_replay_moves";
    EXPECT_EQ(replay->getFirstMoveNum(), first);
    EXPECT_EQ(replay->getLastMoveNum(), last);
    EXPECT_FALSE(current()->shouldUpdateMoves(first, last)) << "the moves are stored on the match";
    // The replayed stroke on the replay view.
    ASSERT_TRUE(until([] {
        auto* shown = dynamic_cast<ReplayScreen*>(view());
        return shown && shown->getPoolLayer() && shown->getPoolLayer()->getCue() &&
               shown->getPoolLayer()->getCue()->isVisible();
    }));
    seconds(0.5f);
    screenshot("replay_view.png");
    shotScreenshot = true;

    ASSERT_TRUE(untilScreen(GamePlayScreen::SCREEN_NAME, 120.0f)) << "the replay hands the turn on";
    EXPECT_EQ(state(), PlayScreenState::getInstance());
    EXPECT_EQ(replay->getReplayMatch(), nullptr) << "released when leaving";
    ASSERT_EQ(replayed.size(), server.size());
    for (size_t n = 0; n < server.size(); ++n) {
        EXPECT_EQ(replayed[n].x, server[n].x) << "ball " << n;
        EXPECT_EQ(replayed[n].y, server[n].y) << "ball " << n;
    }
    EXPECT_TRUE(shotScreenshot);
}

TEST_F(ReplayFlowTest, EachKindReplaysItsWindowAndStoredMovesNeedNoRequest) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    const int lastNum = match->getLastMoveNum();
    struct Case {
        ReplayScreenState* replay;
        int first, last;
    };
    const Case cases[] = {
        {ReplayFullGameScreenState::getInstance(), 1, lastNum},
        {ReplayLastMoveScreenState::getInstance(), lastNum, lastNum},
        {ReplayOpponentScreenState::getInstance(), match->getOpponentLastTurnFirstMoveNum(),
         match->getOpponentLastTurnFinalMoveNum()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        c.replay->setShouldForceShow(true);
        ScreenState::changeState(c.replay);
        ASSERT_TRUE(untilScreen(ReplayScreen::SCREEN_NAME));
        ASSERT_TRUE(until([&] { return !c.replay->getMoves().empty(); }));
        EXPECT_EQ(c.replay->getFirstMoveNum(), c.first);
        EXPECT_EQ(c.replay->getLastMoveNum(), c.last);
        EXPECT_EQ(c.replay->getMoves().size(), static_cast<size_t>(c.last - c.first + 1));
        for (size_t i = 0; i < c.replay->getMoves().size(); ++i)
            EXPECT_EQ(c.replay->getMoves()[i]->getMoveNum(), c.first + static_cast<int>(i));
        ASSERT_TRUE(c.replay->execute(item("btn_exit_replay")));
        ASSERT_TRUE(until([&] { return state() != c.replay; }, 10.0f)) << "exit ends the replay";
    }
    // Now every move is stored: a replay shows no wait dialog and asks nothing.
    ReplayFullGameScreenState* full = ReplayFullGameScreenState::getInstance();
    full->setShouldForceShow(true);
    ScreenState::changeState(full);
    ASSERT_TRUE(until([&] { return !full->getMoves().empty() && full->getReplayMatch(); }));
    EXPECT_NE(lastDialogKind(), BasicScreen::WAIT_DIALOG);
    EXPECT_EQ(full->getReplayMatch()->getState()->getId(), 101) << "the full game plays from the start state";
}

TEST_F(ReplayFlowTest, StepsBackAndTheButtonsFollowTheMoveShown) {
    Match* match = matchAfterTheComputersTurn(3);
    ASSERT_NE(match, nullptr);
    ReplayLastMoveScreenState* replay = ReplayLastMoveScreenState::getInstance();
    replay->setShouldForceShow(true);
    ScreenState::changeState(replay);
    ASSERT_TRUE(until([&] { return replay->getMoves().size() == 1; }));
    auto* screen = dynamic_cast<ReplayScreen*>(view());
    ASSERT_NE(screen, nullptr);
    frames(3);
    ReplayPanel* panel = screen->getReplayPanel();
    auto* previous = dynamic_cast<engine::MenuItem*>(panel->getObject("btn_last_turn"));
    ASSERT_NE(previous, nullptr);
    const int lastNum = match->getLastMoveNum();
    EXPECT_EQ(previous->isEnabled(), lastNum != 1);
    EXPECT_TRUE(panel->getObject("btn_exit_replay")->isVisible()) << "the only move is the last";
    EXPECT_FALSE(panel->getObject("btn_skip_ahead")->isVisible());

    // Back past the window: the earlier moves (up to ten) are fetched with "replay_moves".
    ASSERT_GT(lastNum, 1);
    replay->execute(item("btn_last_turn"));
    const int expectFirst = std::max(1, lastNum - 10);
    ASSERT_TRUE(until([&] { return replay->getMoves().size() == static_cast<size_t>(lastNum - expectFirst + 1); }));
    EXPECT_EQ(replay->getFirstMoveNum(), expectFirst);
    EXPECT_EQ(replay->getMoveIndex(), lastNum - 1 - expectFirst) << "the move before the old window";
    EXPECT_EQ(replay->getCurrentMove()->getMoveNum(), lastNum - 1);
    frames(3);
    EXPECT_FALSE(panel->getObject("btn_exit_replay")->isVisible());
    EXPECT_TRUE(panel->getObject("btn_skip_ahead")->isVisible());

    // To move 1 at index 0 (the computer broke: the toss is shown first): the previous-turn
    // button is disabled there.
    while (replay->getMoveIndex() > 0) replay->execute(item("btn_last_turn"));
    EXPECT_EQ(replay->getCurrentMove()->getMoveNum(), 1);
    EXPECT_TRUE(until([&] { return !previous->isEnabled(); }, 5.0f));

    // Skip ahead: the last move, and exit stands where skip ahead stood.
    replay->execute(item("btn_skip_ahead"));
    frames(3);
    EXPECT_EQ(replay->getCurrentMove()->getMoveNum(), lastNum);
    EXPECT_TRUE(panel->getObject("btn_exit_replay")->isVisible());

    // A step back from move 1 at index 0 (the button is disabled, but the press may still come)
    // leaves for the match list with an error instead of reading before the first move.
    while (replay->getMoveIndex() > 0) replay->execute(item("btn_last_turn"));
    replay->execute(item("btn_last_turn"));
    ASSERT_TRUE(until(showsMatchList));
    EXPECT_EQ(lastDialogKind(), BasicScreen::ERROR_DIALOG);
}

TEST_F(ReplayFlowTest, AReplayWithNothingToShowLeadsToTheMatchListWithAnError) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    // The first fetch fails: no replay match exists yet. The kind asks nothing of the server, so
    // that the failed answer is the only one.
    {
        struct UnsentLastMove : ReplayLastMoveScreenState {
            void getReplayMoves() override {
                ++pendingMoveSteps;
                requested = true;
            }
            bool requested = false;
        };
        engine::RefPtr<UnsentLastMove> replay(new UnsentLastMove());
        replay->release();
        ASSERT_TRUE(current()->shouldUpdateMoves(current()->getLastMoveNum(), current()->getLastMoveNum()));
        replay->setShouldForceShow(true);
        ScreenState::changeState(replay.get());
        ASSERT_TRUE(until([&] { return replay->requested; }));
        engine::RefPtr<WebResponse> failed(new WebResponse("last_replay_move", "error_1", nullptr, WebResponseType::ERROR, 422));
        failed->release();
        replay->handleReplayMovesResponse(failed.get());
        ASSERT_TRUE(until(showsMatchList));
        EXPECT_EQ(lastDialogKind(), BasicScreen::ERROR_DIALOG);
        EXPECT_EQ(replay->getReplayMatch(), nullptr);
    }
    // An answer without the window's moves leaves empty entries.
    {
        ReplayLastMoveScreenState* last = ReplayLastMoveScreenState::getInstance();
        match = current();
        ASSERT_NE(match, nullptr);
        // A move number the match does not store yet.
        match->setLastMoveNum(match->getLastMoveNum() + 5);
        last->setShouldForceShow(true);
        ScreenState::changeState(last);
        ASSERT_TRUE(untilScreen(ReplayScreen::SCREEN_NAME));
        ASSERT_TRUE(until(showsMatchList));
        EXPECT_EQ(lastDialogKind(), BasicScreen::ERROR_DIALOG);
    }
    // No current match at all: every table controller leads to the match list.
    controller()->setCurrentMatchId(MatchController::NO_MATCH_ID);
    ScreenState* tables[] = {ReplayOpponentScreenState::getInstance(), ReplayLastMoveScreenState::getInstance(),
                             ReplayFullGameScreenState::getInstance(), PlayCompletedScreenState::getInstance(),
                             MatchStatsScreenState::getInstance()};
    for (ScreenState* table : tables) {
        ScreenState::changeState(PlayScreenState::getInstance());
        table->setShouldForceShow(true);
        ScreenState::changeState(table);
        EXPECT_EQ(state(), LeagueMatchesScreenState::getInstance());
        ASSERT_TRUE(until(showsMatchList));
        EXPECT_EQ(lastDialogKind(), BasicScreen::ERROR_DIALOG);
    }
}

TEST_F(ReplayFlowTest, TheOpponentsTurnFetchedBeforehandStartsWithoutASecondRequest) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    const int first = match->getOpponentLastTurnFirstMoveNum(), last = match->getOpponentLastTurnFinalMoveNum();
    ReplayOpponentScreenState* replay = ReplayOpponentScreenState::getInstance();
    // The own turn's screen stays up while the moves are fetched.
    ScreenState::changeState(PlayScreenState::getInstance());
    frames(2);
    replay->showWhenReady();
    EXPECT_EQ(state(), PlayScreenState::getInstance());
    ASSERT_TRUE(until([] { return state() == ReplayOpponentScreenState::getInstance(); }));
    EXPECT_FALSE(current()->shouldUpdateMoves(first, last)) << "stored before the replay opens";
    ASSERT_TRUE(until([&] { return !replay->getMoves().empty(); }));
    EXPECT_NE(lastDialogKind(), BasicScreen::WAIT_DIALOG) << "the moves were there: no wait";
}

TEST_F(ReplayFlowTest, WaitingTablesRefreshTheWatchedMatchOnlyAndRoute) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    const int id = match->getId();
    auto push = [](int matchId) {
        NotificationQueue::pushNotification(MatchController::HAS_UNUPDATED_MATCH,
                                            new RefString(std::to_string(matchId)), true);
    };
    for (ScreenState* table : {static_cast<ScreenState*>(MatchStatsScreenState::getInstance()),
                               static_cast<ScreenState*>(PlayCompletedScreenState::getInstance())}) {
        SCOPED_TRACE(table == MatchStatsScreenState::getInstance() ? "waiting" : "after turn");
        table->setShouldForceShow(true);
        ASSERT_TRUE(enter(table));
        ASSERT_EQ(screen(), GamePlayScreen::SCREEN_NAME);
        ASSERT_NE(dynamic_cast<PlayScreen*>(view()), nullptr);
        frames(5);
        // Another match: nothing happens.
        const int dialogs = view()->getDialogCount();
        push(id + 1000);
        frames(5);
        EXPECT_EQ(state(), table);
        EXPECT_EQ(view()->getDialogCount(), dialogs) << "no wait dialog for another match";
        // The watched match: refreshed behind a wait, then the opponent's replay (auto replay is
        // on).
        MatchController::setAutoReplayEnabled(true);
        engine::RefPtr<BasicScreen> waiting(view());
        push(id);
        ASSERT_TRUE(until([&] { return waiting->getLastDialog(); }));
        EXPECT_EQ(waiting->getLastDialog()->kind, BasicScreen::WAIT_DIALOG);
        ASSERT_TRUE(until([] { return state() == ReplayOpponentScreenState::getInstance(); }));
    }
    // Auto replay off and the player to play: straight to the own turn.
    MatchController::setAutoReplayEnabled(false);
    MatchStatsScreenState::getInstance()->setShouldForceShow(true);
    ASSERT_TRUE(enter(MatchStatsScreenState::getInstance()));
    push(id);
    ASSERT_TRUE(until([] { return state() == PlayScreenState::getInstance(); }));
}

TEST_F(ReplayFlowTest, AFailedRefreshHidesTheWaitAndOffersTheWayBack) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    const int id = match->getId();
    PlayCompletedScreenState* table = PlayCompletedScreenState::getInstance();
    table->setShouldForceShow(true);
    ASSERT_TRUE(enter(table));
    // The refresh's answer as a failure leaves it: no current match.
    view()->showDialog("Loading...", BasicScreen::WAIT_DIALOG, 0, 0);
    controller()->setCurrentMatchId(MatchController::NO_MATCH_ID);
    table->updateCurrentMatchCompletion(nullptr);
    frames(2);
    EXPECT_EQ(state(), table);
    EXPECT_TRUE(view()->isEnabled()) << "the wait is gone";
    EXPECT_EQ(controller()->getCurrentMatchId(), id) << "the watched match again";
    EXPECT_EQ(table->back(), LeagueMatchesScreenState::getInstance());
}

TEST_F(ReplayFlowTest, TheForfeitButtonOfAWaitingTableHandsOverTheCurrentMatch) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    for (ScreenState* table : {static_cast<ScreenState*>(MatchStatsScreenState::getInstance()),
                               static_cast<ScreenState*>(PlayCompletedScreenState::getInstance())}) {
        ForfeitScreenState::getInstance()->setMatch(nullptr);
        table->setShouldForceShow(true);
        ASSERT_TRUE(enter(table));
        ScreenState* next = table->execute(item("btn_forfeit"));
        EXPECT_EQ(next, ForfeitScreenState::getInstance());
        EXPECT_EQ(ForfeitScreenState::getInstance()->getMatch(), current());
        EXPECT_EQ(ScreenState::getStoredState(), table) << "the confirmation returns here";
    }
}

TEST_F(ReplayFlowTest, AnAfterTurnTableAskedToRefreshDoesSoOnceWhenShown) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    MatchController::setAutoReplayEnabled(false);
    PlayCompletedScreenState* table = PlayCompletedScreenState::getInstance();
    table->setShouldUpdateMatch()->setShouldForceShow(true);
    ScreenState::changeState(table);
    EXPECT_FALSE(table->shouldUpdateMatch());
    EXPECT_TRUE(untilPosted(MatchController::HAS_UPDATED_MATCH));
    // The player is to play: the refreshed match routes to the own turn.
    ASSERT_TRUE(until([] { return state() == PlayScreenState::getInstance(); }));
}

TEST_F(ReplayFlowTest, TheReplayViewTakesNoInputOnItsMenuOrTableAndShowsTheReplayedGuideline) {
    Match* match = matchAfterTheComputersTurn();
    ASSERT_NE(match, nullptr);
    ReplayLastMoveScreenState* replay = ReplayLastMoveScreenState::getInstance();
    replay->setShouldForceShow(true);
    ScreenState::changeState(replay);
    ASSERT_TRUE(until([&] { return !replay->getMoves().empty(); }));
    auto* screen = dynamic_cast<ReplayScreen*>(view());
    ASSERT_NE(screen, nullptr);
    screen->setEnabled(true);
    EXPECT_FALSE(dynamic_cast<engine::MenuItem*>(screen->getObject(GamePlayScreen::MENU_BUTTON))->isEnabled());
    EXPECT_FALSE(screen->getPoolLayer()->isEnabled());
    EXPECT_TRUE(dynamic_cast<engine::MenuItem*>(screen->getObject(GamePlayScreen::BACK_BUTTON))->isEnabled());

    ReplayScreen::followReplayedGuideline(screen);
    NotificationQueue::pushEvent(Match::GUIDELINE_UPDATED, reinterpret_cast<void*>(static_cast<intptr_t>(1)), true);
    EXPECT_TRUE(screen->getBoostLayer()->isVisible());
    NotificationQueue::pushEvent(Match::GUIDELINE_UPDATED, reinterpret_cast<void*>(static_cast<intptr_t>(-100)), true);
    EXPECT_FALSE(screen->getBoostLayer()->isVisible());

    // The rows as the signed-in player sees them: with the opponent to move, the match's
    // opponent list is the player's own.
    engine::RefPtr<Match> rows(match->clone());
    rows->release();
    rows->setCurrentUserId(match->getOpponentId(ServerRequest::getCurrentUser()));
    rows->setUserPocketedBalls({9, 10});
    rows->setOpponentPocketedBalls({2});
    screen->updateStatsPanel(rows.get());
    EXPECT_NE(screen->getObject("pos_player_ball_pot_1"), nullptr);
    EXPECT_EQ(screen->getObject("pos_player_ball_pot_2"), nullptr);
    EXPECT_NE(screen->getObject("pos_opponent_ball_pot_2"), nullptr);
}

// The computer takes its time, so that the match waits on the opponent.
class SlowComputerReplayFlowTest : public ReplayFlowTest {
  protected:
    void configure(server::Settings& settings) override {
        ReplayFlowTest::configure(settings);
        settings.match.computerDelay = std::chrono::minutes(10);
    }
};

TEST_F(SlowComputerReplayFlowTest, TheWaitingTableShowsTheBallsWithoutACueAndTheOpponentsTurn) {
    bool started = false;
    engine::NotificationCenter::getInstance()->addObserver(
        &target_, [&](engine::Ref*) { started = true; }, MatchController::HAS_UPDATED);
    controller()->startMatchWithBot();
    ASSERT_TRUE(until([&] { return started; }));
    engine::NotificationCenter::getInstance()->removeObserver(&target_, MatchController::HAS_UPDATED);
    refresh();
    if (current()->isValidAction(MatchAction::PLAY_TURN))
        playShot();
    refresh();
    Match* match = current();
    ASSERT_NE(match, nullptr);
    ASSERT_FALSE(match->isValidAction(MatchAction::PLAY_TURN)) << "the computer is to play";
    MatchStatsScreenState* table = MatchStatsScreenState::getInstance();
    ASSERT_TRUE(enter(table));
    EXPECT_EQ(table->getWatchedMatchId(), match->getId());
    seconds(0.5f);
    auto* screen = dynamic_cast<PlayScreen*>(view());
    EXPECT_FALSE(screen->getPoolLayer()->getCue() && screen->getPoolLayer()->getCue()->isVisible());
    EXPECT_TRUE(isShown("cmp_opponents_turn"));
    EXPECT_TRUE(isShown(GamePlayScreen::INDICATOR));
    screenshot("waiting_table.png");
    // The device's back key leads to the match list while nothing is waited for.
    back();
    EXPECT_EQ(state(), LeagueMatchesScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
