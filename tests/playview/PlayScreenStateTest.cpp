// The own turn of a turn-based match on the play view, against a small HTTP peer on loopback that
// answers the shot as the game server would: the strike sent, the join of the answer and the end
// of the simulation in either order, the late wait dialog, the shot's messages, the routing after
// the shot, the turn count, the refused shot and the boosts; the turn ring behind a tip, also in a live turn.
#include <chrono>
#include <memory>
#include <thread>

#include "PlayPeerFixture.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "ui/ScreenState.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

constexpr int COMPLETED_STATE = 304;
constexpr int LIVE_STATE = 2003;
// Far longer than a live turn, as the turn's clock runs on the wall clock: a checker build on a
// busy machine must not see the turn run out before the test's strike.
constexpr int LIVE_TURN_MS = 600000;

class PlayScreenStateTest : public PlayPeerFixture {
  protected:
    void SetUp() override {
        PlayPeerFixture::SetUp();
        for (const char* hint : {PoolTutorial::BREAKING_HINT_NAME, PoolTutorial::GROUP_OPEN_HINT_NAME,
                                 PoolTutorial::BLACK_BALL_HINT_NAME, PoolTutorial::STRIPE_HINT_NAME,
                                 PoolTutorial::SOLID_HINT_NAME, PoolTutorial::BALL_IN_HAND_HINT_NAME,
                                 PoolTutorial::CUE_FOUL_HINT_NAME, PoolTutorial::EDGE_FOUL_HINT_NAME,
                                 PoolTutorial::WRONG_BALL_FOUL_HINT_NAME,
                                 PoolTutorial::BLACK_BALL_FOUL_SOLID_HINT_NAME,
                                 PoolTutorial::BLACK_BALL_FOUL_STRIPE_HINT_NAME})
            setConfigBool(hint, false, false);
    }
    // A match record as the server sends it, its balls where the rack put them.
    static std::string record(int id, int state, int mover, const std::string& more = "") {
        std::string balls;
        for (int n = 0; n < 16; ++n) {
            const cpVect p = EIGHT_BALL_CONFIG.ball_positions[static_cast<size_t>(n)];
            balls += std::string(n ? ", " : "") + R"({"bid": )" + std::to_string(id * 10 + n) + R"(, "x": ")" +
                     std::to_string(p.x) + R"(", "y": ")" + std::to_string(p.y) + R"("})";
        }
        return R"({"id": )" + std::to_string(id) + R"(, "ms": )" + std::to_string(state) + R"(, "cui": )" +
               std::to_string(mover) + R"(, "o": 2, "ua": 100, "lmn": 1, "lmu": 1, "ci": 1, "bp": [)" + balls + "]" +
               more + "}";
    }
    // The server's answer to the shot: the match as it stands after it.
    static std::string answer(int state, int mover, const std::string& more = "") {
        return R"({"lu": 50, "m": [)" + record(MATCH_ID, state, mover, more) + "]}";
    }

    void script(const std::string& body, bool held = false, int status = 200) {
        TestPeer::Reply reply;
        reply.status = status;
        reply.body = body;
        reply.held = held;
        peer_->script("PUT", "/play/10", reply);
    }

    // Frames until the condition holds; real time passes too, for the peer's answers and the
    // loading threads. False only once both the frames and a minute have gone: a loaded machine
    // takes its time over those threads.
    bool until(const std::function<bool()>& condition, int frames = 3000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int i = 0; i < frames || std::chrono::steady_clock::now() < deadline; ++i) {
            if (condition())
                return true;
            step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }
    // Frames that leave game time standing, until something only real time brings (a request
    // reaching the peer, its answer arriving): the game's own timers stay where the test put them.
    static bool untilReal(const std::function<bool()>& condition) {
        return TestPeer::stepUntil(condition, 0.0f, std::chrono::seconds(60));
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) step();
    }

    static PlayScreenState* turn() { return PlayScreenState::getInstance(); }
    static PlayScreen* playView() { return dynamic_cast<PlayScreen*>(BasicScreen::getCurrentScreen()); }

    // The match list opens the current match on the play screen. The view of an earlier turn may
    // still be current while the next screen loads, so only a view built after this entry counts.
    PlayScreen* enter(int state = PLAY_STATE, PlayScreenState* controller = turn()) {
        Match* match = current(state);
        // A live turn's clock, as the server's record gives it.
        match->setTurnDuration(LIVE_TURN_MS);
        match->setTurnEndTime(addMilliseconds(getWallClock(), LIVE_TURN_MS));
        bool shown = false;
        auto* listener = engine::EventListenerCustom::create(
            ScreenState::STATE_CHANGE_COMPLETED,
            [&shown, controller](engine::EventCustom* event) { shown = shown || event->getUserData() == controller; });
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        ScreenState::changeState(controller);
        EXPECT_TRUE(until([&shown] {
            return shown && playView() && playView()->getPoolLayer() && playView()->isEnabled();
        }));
        dispatcher->removeEventListener(listener);
        frames(2);
        return playView();
    }

    // Pulls the power bar down by so much and lets go, as a finger does.
    void strike(float pull = 150, PlayScreenState* controller = turn()) {
        PoolLayer* table = playView()->getPoolLayer();
        engine::Node* tab = table->getObject(table->getPowerBarTabName());
        ASSERT_NE(tab, nullptr);
        const engine::Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
        touches_.began(0, start);
        step();
        touches_.moved(0, engine::Vec2(start.x, start.y - pull));
        step();
        touches_.ended(0, engine::Vec2(start.x, start.y - pull));
        step();
        // The cue swings, then strikes.
        ASSERT_TRUE(until([controller] { return controller->isUpdating(); }, 120)) << "the strike reached the controller";
    }

    bool waitDialogShown() const {
        const BasicScreen::Dialog* dialog = playView() ? playView()->getLastDialog() : nullptr;
        return dialog && dialog->kind == BasicScreen::WAIT_DIALOG;
    }

    static int queuedShots() {
        auto rows = Database::getInstance()->query("select count(*) from update_match where match_id = 10", true);
        return rows && !rows->empty() ? Database::toInt(rows->front(), 0) : -1;
    }

};

TEST_F(PlayScreenStateTest, TheStrikeIsSentAndALateAnswerBringsTheWaitDialogAfterTwoSeconds) {
    script(answer(PLAY_STATE, ME), true);
    // The answer is held for a few hundred frames; under a sanitizer on a busy machine those take
    // longer than the transport's wall-clock read time-out, which is not what this test is about.
    engine::HttpClient::getInstance()->setTimeoutForRead(3600);
    PlayScreen* view = enter();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay");
    // A soft shot, so that the simulation ends well before the peer lets a held answer go.
    strike(40);
    EXPECT_EQ(turn()->getPendingCompletions(), 2);
    EXPECT_TRUE(dynamic_cast<engine::MenuItem*>(view->getObject("btn_back"))->isEnabled())
        << "the player may leave while the shot uploads";
    EXPECT_EQ(turn()->back(), LeagueMatchesScreenState::getInstance());
    ASSERT_TRUE(until([] { return turn()->getPendingCompletions() == 1; })) << "the simulation ends";
    ASSERT_TRUE(turn()->isUpdating()) << "the answer is still held";
    ASSERT_TRUE(untilReal([&] { return peer_->count("/play/10") == 1; }));
    const auto sent = peer_->received("/play/10");
    EXPECT_NE(sent[0].body.find("\"force_x\""), std::string::npos);
    EXPECT_NE(sent[0].body.find("\"cue_id\""), std::string::npos);
    EXPECT_EQ(queuedShots(), 1);

    frames(114);  // 1.9 s after the end of the simulation
    EXPECT_FALSE(waitDialogShown());
    frames(8);
    ASSERT_TRUE(waitDialogShown());
    EXPECT_EQ(view->getLastDialog()->text, "Loading...");
    const int dialogs = view->getDialogCount();
    frames(200);
    EXPECT_EQ(view->getDialogCount(), dialogs) << "shown once";

    peer_->releaseHeld();
    ASSERT_TRUE(untilReal([] { return turn()->getPendingCompletions() == 0; }));
    EXPECT_EQ(view->getChildByTag(BasicScreen::DIALOG_TAG), nullptr) << "the join hides the dialog";
    // A legal shot that keeps the turn and assigns no group: no message, the next shot at once.
    ASSERT_TRUE(until([] { return turn()->getWorkingMatch() != nullptr && !turn()->isUpdating(); }));
    EXPECT_EQ(ScreenState::getCurrentState(), turn());
    EXPECT_FALSE(view->getMessageLayer()->isVisible());
    EXPECT_TRUE(view->getPoolLayer()->getTouchListener()->isEnabled()) << "the table takes the next shot";
    EXPECT_EQ(queuedShots(), 0) << "the answered shot leaves the queue";
}

TEST_F(PlayScreenStateTest, AnAnswerBeforeTheEndOfTheSimulationShowsNoWaitDialog) {
    script(answer(PLAY_STATE, OPPONENT));
    PlayScreen* view = enter();
    strike();
    // Game time stands while the answer comes, however long a loaded machine takes over it.
    ASSERT_TRUE(untilReal([] { return !turn()->isUpdating(); })) << "the answer";
    EXPECT_EQ(turn()->getPendingCompletions(), 1) << "the simulation still runs";
    ASSERT_TRUE(until([] { return turn()->getPendingCompletions() == 0; }));
    EXPECT_FALSE(waitDialogShown());
    // The turn passed: the opponent's-turn line, then the after-turn table.
    EXPECT_TRUE(view->getMessageLayer()->isVisible());
    EXPECT_EQ(text(view->getObject("pos_message_1")), "Your opponent's turn");
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != turn(); }, 400));
    EXPECT_EQ(ScreenState::getCurrentState(), PlayCompletedScreenState::getInstance()) << "no ad against the computer";
}

TEST_F(PlayScreenStateTest, TheMatchIsRoutedByTheRowsAfterTheOwnShot) {
    // Against a person the interstitial ad state comes between, which goes on to the controller
    // stored for it (at once here, with no ad prepared); against the computer the stored
    // controller stays the own turn that the tips stored.
    struct Case {
        const char* name;
        bool computer;
        std::string answer;
        ScreenState* next;
    } cases[] = {
        {"an opponent replay to show", true, answer(PLAY_STATE, ME, R"(, "ssr": true)"),
         ReplayOpponentScreenState::getInstance()},
        {"a finished match", true, answer(COMPLETED_STATE, ME, R"(, "wui": 1)"), MatchOverScreenState::getInstance()},
        {"the turn passed against a person", false, answer(PLAY_STATE, OPPONENT),
         PlayCompletedScreenState::getInstance()},
        {"a finished match against a person", false, answer(COMPLETED_STATE, ME, R"(, "wui": 2)"),
         MatchOverScreenState::getInstance()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players(c.computer);
        script(c.answer);
        // The opponent's replay opens once its moves are in.
        peer_->script("GET", "/opponent_replay_moves", TestPeer::Reply{200, R"({"mv": []})"});
        enter();
        strike();
        ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != turn(); }, 1200));
        EXPECT_EQ(ScreenState::getCurrentState(), c.next);
        EXPECT_EQ(ScreenState::getStoredState(), c.computer ? static_cast<ScreenState*>(turn()) : c.next);
    }
}

TEST_F(PlayScreenStateTest, AFoulThatPassesTheTurnShowsItsLinesAndCountsTheTurnUpToFive) {
    // Foul, turn passed and groups decided by the same move: the group line has no room left.
    script(answer(PLAY_STATE, OPPONENT, R"(, "ft": 50001, "bgcm": 1, "cug": 1, "oug": 2)"));
    setConfigInt(PlayScreenState::TURN_COUNT_KEY, 4, false);
    PlayScreen* view = enter();
    strike();
    ASSERT_TRUE(until([] { return turn()->getPendingCompletions() == 0; }));
    EXPECT_EQ(text(view->getObject("pos_message_1")), "Foul!");
    EXPECT_EQ(text(view->getObject("pos_message_2")), "The cue ball was pocketed");
    EXPECT_EQ(text(view->getObject("pos_message_3")), "Your opponent's turn");
    EXPECT_EQ(getConfigInt(PlayScreenState::TURN_COUNT_KEY, 0), 5);
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != turn(); }, 400));

    // Later turns leave the count at five.
    script(answer(PLAY_STATE, OPPONENT));
    enter();
    strike();
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != turn(); }, 1200));
    EXPECT_EQ(getConfigInt(PlayScreenState::TURN_COUNT_KEY, 0), 5);
}

// A turn-passed tip holds the way on until it is closed: meanwhile the turn ring is already on
// the opponent, whose turn it is.
TEST_F(PlayScreenStateTest, WhileATurnPassedTipHoldsTheWayOnTheRingShowsTheOpponent) {
    setConfigBool(PoolTutorial::CUE_FOUL_HINT_NAME, true, false);
    script(answer(PLAY_STATE, OPPONENT, R"(, "ft": 50001)"));
    PlayScreen* view = enter();
    auto* ring = dynamic_cast<engine::Sprite*>(view->getObject(GamePlayScreen::INDICATOR));
    ASSERT_NE(ring, nullptr);
    const engine::Vec2 own = ring->getPosition();
    EXPECT_FALSE(ring->isFlippedX());
    strike();
    ASSERT_TRUE(until([&] { return view->getCurrentTutorial() != nullptr; }, 1200));
    EXPECT_EQ(ScreenState::getCurrentState(), turn());
    EXPECT_EQ(ScreenState::getStoredState(), PlayCompletedScreenState::getInstance()) << "the tip holds the way on";
    EXPECT_NE(ring->getPosition(), own);
    EXPECT_TRUE(ring->isFlippedX()) << "the opponent's side";
    EXPECT_TRUE(ring->isVisible());
}

// A live turn offers no tips, so none holds the way on: the same foul passes the turn straight
// to the watcher, whose table rings the opponent.
TEST_F(PlayScreenStateTest, ALiveFoulThatPassesTheTurnShowsNoTipAndTheWatcherRingsTheOpponent) {
    setConfigBool(PoolTutorial::CUE_FOUL_HINT_NAME, true, false);
    setConfigBool(PoolTutorial::SLIDER_HINT_NAME, true, false);
    LiveMatchPlayScreenState* live = LiveMatchPlayScreenState::getInstance();
    peer_->script("PUT", "/play_live_match/10",
                  TestPeer::Reply{200, record(MATCH_ID, LIVE_STATE, OPPONENT, R"(, "ft": 50001)")});
    PlayScreen* view = enter(LIVE_STATE, live);
    ASSERT_NE(view, nullptr);
    strike(150, live);
    ASSERT_TRUE(until([&] { return ScreenState::getCurrentState() != live || view->getCurrentTutorial(); }, 1200));
    EXPECT_EQ(view->getCurrentTutorial(), nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), LiveMatchWatchingScreenState::getInstance());
    ASSERT_TRUE(until([&] { return playView() && playView() != view && playView()->isEnabled(); }));
    auto* ring = dynamic_cast<engine::Sprite*>(playView()->getObject(GamePlayScreen::INDICATOR));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isFlippedX()) << "the opponent's side";
    EXPECT_TRUE(ring->isVisible());
}

TEST_F(PlayScreenStateTest, AShotWithFoulTypeOneShowsNoMessageAndRoutesAtOnce) {
    script(answer(PLAY_STATE, OPPONENT, R"(, "ft": 1)"));
    enter();
    strike();
    ASSERT_TRUE(until([] { return turn()->getPendingCompletions() == 0; }));
    EXPECT_EQ(ScreenState::getCurrentState(), PlayCompletedScreenState::getInstance());
}

TEST_F(PlayScreenStateTest, APottedBlackShowsOnlyTheResultLine) {
    script(answer(COMPLETED_STATE, ME, R"(, "wui": 1, "ft": 50002)"));
    PlayScreen* view = enter();
    strike();
    // The black goes down during the shot.
    Ball black(108, 8, MATCH_ID, 0, 0);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(Ball::BALL_POCKETED, &black);
    ASSERT_TRUE(until([] { return turn()->getPendingCompletions() == 0; }));
    EXPECT_EQ(text(view->getObject("pos_message_1")), "You win!");
    EXPECT_EQ(view->getObject("pos_message_2"), nullptr);
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() != turn(); }, 400));
    EXPECT_EQ(ScreenState::getCurrentState(), MatchOverScreenState::getInstance());
}

TEST_F(PlayScreenStateTest, ARefusedShotIsShownTheMatchFetchedAgainAndItsRowDropped) {
    addText("error_30002", "en", "That shot is not yours to play.");
    script(R"({"error": 30002})", false, 422);
    enter();
    strike();
    ASSERT_TRUE(until([] { return ScreenState::getCurrentState() == ReportScreenState::getInstance(); }));
    const BasicScreen::Dialog* dialog = BasicScreen::getCurrentScreen()->getLastDialog();
    ASSERT_NE(dialog, nullptr) << "the player sees why";
    EXPECT_EQ(dialog->kind, BasicScreen::ERROR_DIALOG);
    EXPECT_EQ(dialog->text, "That shot is not yours to play.");
    EXPECT_FLOAT_EQ(dialog->duration, 3.0f);
    EXPECT_EQ(queuedShots(), 0) << "a refused shot is not sent again";
    Match* match = MatchController::getInstance()->getCurrentMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getState()->getId(), PLAY_STATE) << "the state before the shot, not the invalid one";
    EXPECT_TRUE(match->shouldUpdateFromServer());
}

TEST_F(PlayScreenStateTest, ABoostIsSpentOnTheShot) {
    Player::setBoosts(2, BoostType::TWO_BALL, false);
    peer_->script("POST", "/use_boost", TestPeer::Reply{});
    PlayScreen* view = enter();
    ASSERT_TRUE(shown(view, "btn_collide"));
    tap(view->getObject("btn_collide"));
    ASSERT_TRUE(until([&] { return peer_->count("/use_boost") == 1; }));
    EXPECT_EQ(Player::getBoosts(BoostType::TWO_BALL, false), 1);
    EXPECT_EQ(turn()->getWorkingMatch()->getGuidelineType(), 1);
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatch()->getGuidelineType(), 1);
    for (const char* button : {"btn_aim", "btn_collide", "btn_rebound"}) EXPECT_FALSE(shown(view, button)) << button;
    EXPECT_TRUE(shown(view, "cmp_collide_selected"));
}

TEST_F(PlayScreenStateTest, AMatchChosenOnThePanelDuringTheUploadIsShownAfterTheAnswer) {
    // Another match against the computer, announced on the other-match panel.
    Match* other = new Match(11, ME, ME, OPPONENT, getStateForInt(PLAY_STATE));
    MatchController::getInstance()->setMatch(other);
    script(answer(PLAY_STATE, OPPONENT), true);
    peer_->script("GET", "/matches/11", TestPeer::Reply{200, record(11, PLAY_STATE, ME)});
    PlayScreen* view = enter();
    strike();
    auto* button = dynamic_cast<engine::MenuItem*>(view->getObject(GamePlayScreen::NOTIFICATION_BUTTON));
    ASSERT_NE(button, nullptr);
    button->setUserData(other);
    EXPECT_EQ(turn()->execute(button), turn()) << "nothing changes at once";
    EXPECT_TRUE(waitDialogShown());
    frames(30);
    EXPECT_EQ(peer_->count("/matches/11"), 0u) << "the switch waits for the answer to the shot";

    peer_->releaseHeld();
    ASSERT_TRUE(until([&] { return playView() && playView() != view && playView()->getPoolLayer(); }));
    EXPECT_EQ(peer_->count("/matches/11"), 1u);
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 11);
    EXPECT_EQ(ScreenState::getCurrentState(), turn());
    EXPECT_EQ(turn()->getWorkingMatch()->getId(), 11);
}

TEST_F(PlayScreenStateTest, TheMenuOpensThePopupAndATouchOutsideClosesIt) {
    PlayScreen* view = enter();
    tap(view->getObject("btn_menu"));
    step();
    ASSERT_TRUE(view->getOptionsPopup()->isVisible());
    touches_.tap(engine::Vec2(400, 300));
    step();
    EXPECT_FALSE(view->getOptionsPopup()->isVisible());
}

TEST_F(PlayScreenStateTest, NoCurrentMatchLeadsToTheMatchListWithTheReason) {
    ScreenState::changeState(turn());
    EXPECT_EQ(ScreenState::getCurrentState(), LeagueMatchesScreenState::getInstance());
    const BasicScreen::Dialog* dialog = BasicScreen::getCurrentScreen()->getLastDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "This match could not be opened.");
}

}  // namespace
}  // namespace pool::testing
