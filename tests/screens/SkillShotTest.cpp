// The mini games on views from the real asset pack against a scripted server: the choice, the
// skill shot's table or its no-ticket layer, the zones lit under the cue ball, the join of the
// shot's end and the server's verdict in either order with its loading dialog, the outcomes
// (prize, loss, the right-cushion tip, a refusal), the result dialog's display and its free-ticket
// countdown, and the ticket pack's four outcomes.
#include <gtest/gtest.h>

#include "engine/audio/RecordingAudio.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MiniGame.h"
#include "model/PackageHelper.h"
#include "model/ReboundShotGame.h"
#include "model/WallClock.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"
#include "net/WebResponse.h"
#include "net/platform/PurchaseHelper.h"
#include "screens/MenuFixture.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/MiniGameResultScreen.h"
#include "screens/minigames/MiniGameResultScreenState.h"
#include "screens/minigames/MiniGameSelectionScreen.h"
#include "screens/minigames/MiniGameSelectionScreenState.h"
#include "screens/minigames/ReboundShotScreen.h"
#include "screens/minigames/ReboundShotScreenState.h"
#include "screens/minigames/WheelScreenState.h"
#include "model/Move.h"
#include "table/PoolLayer.h"
#include "ui/PoolTutorial.h"

namespace pool::testing {
namespace {

// Builds the body of a "/mini_game_config" answer. The skill shot's bought tickets go first in
// "t", with the second count fixed at 0; "rft" 0 means a free skill shot, and "wft" stays 1, so
// the wheel has no free ticket in these tests.
std::string config(int rft, int tickets, const std::string& prizes = "") {
    // An empty `prizes` picks this list of seven. Its order matters as well as its ids: the view
    // test expects the first entry, 2500, on the labels starting "pos_rewards_0" and the last, 50,
    // on those starting "pos_rewards_6".
    const std::string c = prizes.empty() ? R"([{"id": 1, "r": 0, "v": [2500, 0, 0]}, {"id": 2, "r": 0, "v": [1000, 0, 0]},
        {"id": 3, "r": 1, "v": [3, 0, 0]}, {"id": 4, "r": 0, "v": [500, 0, 0]}, {"id": 5, "r": 3, "v": [1, 1]},
        {"id": 6, "r": 0, "v": [100, 0, 0]}, {"id": 7, "r": 0, "v": [50, 0, 0]}])"
                                         : prizes;
    return R"({"t": [)" + std::to_string(tickets) + R"(, 0], "rft": )" + std::to_string(rft) +
           R"(, "wft": 1, "id": -8080, "bp": [{"x": "500.0", "y": "600.0"}], "c": )" + c + "}";
}

// Drives the skill shot without real time, sound or network: the wall clock, the audio engine and
// the peer's answers all belong to the test. Each test opens a view with open(), then plays the
// two halves of a shot by hand, strike() for the request and endOfSimulation() for the table, in
// the order it wants to check.
class SkillShotTest : public MenuFixture {
  protected:
    void SetUp() override {
        // Installed before the base SetUp, so that the time read from there on is the test's. The
        // lambda reads `clock` through `this`, which is why TearDown has to remove it before the
        // fixture is gone.
        setWallClockForTests([this] { return timeval{clock, 0}; });
        MenuFixture::SetUp();
        engine::AudioEngine::setCurrent(&audio);
        // The table of the server's configuration answer.
        EIGHT_BALL_CONFIG = gameConfigFromNamedNumbers(playingTableConfig());
        // Has to follow the assignment above, since it works on the values just stored in the
        // global configuration.
        recalibrateGameConfig(&EIGHT_BALL_CONFIG);
        // The count label shows this word in place of a number when the ticket is free, and the
        // tests compare it literally.
        addText(MiniGameScreen::FREE_TEXT, "en", "Free");
        // The tips are left to the tests that show them.
        TutorialDeprecated::setShouldShow(PoolTutorial::REBOUND_BEGINING_HINT_NAME, false);
    }
    void TearDown() override {
        // The base goes first, while the recording audio and the test clock are still in place for
        // whatever it shuts down.
        MenuFixture::TearDown();
        // `audio` is a member of the fixture, so the engine must not keep its address beyond the
        // test.
        engine::AudioEngine::setCurrent(nullptr);
        // The configuration is a global; putting the default back keeps this table's numbers out
        // of the tests that follow.
        EIGHT_BALL_CONFIG = GameConfig();
        resetWallClockForTests();
    }
    // Advances clock and frames together in quarter seconds, rounding up to a whole step: 0.75
    // gives three steps, 1.6 gives seven. The small tolerance keeps a tiny excess in `seconds`
    // from adding a step.
    void tick(float seconds) {
        for (float t = 0; t < seconds - 1e-3f; t += 0.25f) {
            elapsed += 0.25;
            // The clock moves in whole seconds, but `elapsed` keeps the fraction from one call to
            // the next: after tick(10) and tick(1.5f) it stands at 11.5 and the clock at start +
            // 11. It is set before the step so that the frame sees the new time.
            clock = start + static_cast<time_t>(elapsed);
            step(0.25f);
        }
    }
    // Null when another kind of screen, or none, is current, so waiting loops can call it during a
    // change of screens.
    static ReboundShotScreen* view() { return dynamic_cast<ReboundShotScreen*>(BasicScreen::getCurrentScreen()); }
    static ReboundShotScreenState* controller() { return ReboundShotScreenState::getInstance(); }
    // The skill shot opened on the configuration; its view once the answer is handled.
    ReboundShotScreen* open(const std::string& answer) {
        peer.script("GET", "/mini_game_config", {200, answer});
        // Counted before the change of state. Tests that open several views in a loop would
        // otherwise take an earlier view's request for this one's.
        const size_t before = requests("GET", "/mini_game_config");
        ScreenState::changeState(controller());
        // Ready means three things at once: the view runs, a new request went out, and no dialog
        // is left on it. The view is looked up again on each frame because the controller may
        // replace it meanwhile.
        framesUntil([&] {
            ReboundShotScreen* v = view();
            return v && v->isRunning() && requests("GET", "/mini_game_config") > before && !v->getChildByTag(BasicScreen::DIALOG_TAG);
        });
        return view();
    }
    // The player's strike as the table records it, then the table's "has_hit".
    void strike() {
        // Needs a laid table: without a ticket there is no match here, so strike() only fits a
        // view opened with one.
        Match* match = controller()->getGame()->getReboundMatch();
        auto* move = new Move(1, ME, match->getId(), 1);
        move->setForce(cpv(1500, 0));
        // The move must be in the match before the event goes out, as the event itself carries no
        // data about the shot. The handlers run inside the dispatch, so callers can check the
        // tickets as soon as strike() returns.
        match->setLastMove(move);
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(PoolLayer::HAS_HIT);
    }
    // The table's half of the join; the other half is the answer to "/play_rebound". No physics
    // runs for it, so a test can place it before or after the reply.
    static void endOfSimulation() {
        engine::NotificationCenter::getInstance()->postNotification(PoolLayer::COMPLETED_TURN, nullptr);
    }
    // A shot waits for two completions, and this returns once one has arrived. It tells of the
    // reply only as long as endOfSimulation() has not been called, since that lowers the same
    // count.
    bool replied() {
        return framesUntil([] { return controller()->getPendingCompletions() < 2; });
    }
    // The tagged child tells that a dialog is up, the kind tells a waiting dialog from an error.
    // Both are needed, as error dialogs are also read through getLastDialog() in these tests.
    static bool loadingShown() {
        BasicScreen* v = BasicScreen::getCurrentScreen();
        return v && v->getChildByTag(BasicScreen::DIALOG_TAG) && v->getLastDialog() &&
               v->getLastDialog()->kind == BasicScreen::WAIT_DIALOG;
    }
    // The paths in the order they were played, so a comparison with a one-element list also proves
    // that nothing else sounded.
    std::vector<std::string> sounds() const {
        std::vector<std::string> paths;
        for (const auto& call : audio.callsOf(engine::RecordingAudio::Op::PLAY_EFFECT)) paths.push_back(call.path);
        return paths;
    }
    MiniGameResultScreen* resultDialog() { return dynamic_cast<MiniGameResultScreen*>(dialogLayer("mini_game_result")); }
    static std::string text(BasicScreen* v, const std::string& name) {
        auto* label = dynamic_cast<engine::Label*>(v ? v->getObject(name) : nullptr);
        return label ? label->getString() : "<none>";
    }
    // A missing object counts as not shown. EXPECT_FALSE on this therefore also passes when the
    // name does not exist in the view.
    static bool shown(BasicScreen* v, const std::string& name) {
        engine::Node* node = v ? v->getObject(name) : nullptr;
        return node && node->isVisible();
    }

    engine::RecordingAudio audio;
    // One hour into day 20000 since the epoch, so the day number is known and 23 hours remain
    // before it changes. The product, 1728000000, still fits a 32-bit int.
    time_t start = 20000 * 86400 + 3600;
    time_t clock = start;
    // Kept apart from `clock` because time_t would drop the quarter seconds that tick() adds.
    double elapsed = 0;
};

TEST_F(SkillShotTest, TheChoiceOpensEachGameAndLeadsHome) {
    ScreenState::changeState(MiniGameSelectionScreenState::getInstance());
    auto* choice = dynamic_cast<MiniGameSelectionScreen*>(BasicScreen::getCurrentScreen());
    ASSERT_NE(choice, nullptr);
    // The buttons are not taken for granted right after the change of state; frames run until the
    // first of them can be found.
    ASSERT_TRUE(framesUntil([&] { return choice->getObject("btn_skill_shot") != nullptr; }));
    MiniGameSelectionScreenState::getInstance()->show();
    EXPECT_EQ(BasicScreen::getCurrentScreen(), choice) << "shown again, no second view";
    EXPECT_TRUE(choice->isEnabled());
    auto* state = MiniGameSelectionScreenState::getInstance();
    auto item = [&](const char* name) { return dynamic_cast<engine::MenuItem*>(choice->getObject(name)); };
    // Only the state that execute() returns is compared, and it is not passed to changeState(), so
    // all three buttons can be tried on the same view.
    EXPECT_EQ(state->execute(item("btn_skill_shot")), controller());
    EXPECT_EQ(state->execute(item("btn_prize_wheel")), WheelScreenState::getInstance());
    EXPECT_EQ(state->execute(item("btn_back")), PesterScreenState::getInstance());
}

// The counts as the answer gives them decide whether the table is laid: a free ticket, or bought
// ones with "rft" 1; "rft" 2 or no ticket at all leave it empty with the pack on offer.
TEST_F(SkillShotTest, TheConfigurationLaysTheTableOnlyWithATicket) {
    // The first two rows can play, one on the free ticket with nothing bought and one on two
    // bought tickets. The last two have neither and differ only in "rft".
    const struct {
        int rft, tickets;
        bool playable;
        const char* count;
    } cases[] = {{0, 0, true, "Free"}, {1, 2, true, "2"}, {1, 0, false, "0"}, {2, 0, false, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rft " << c.rft << " tickets " << c.tickets);
        // From the second row on the controller is already the current state, so a fresh showing
        // has to be asked for.
        controller()->setShouldForceShow(true);
        ReboundShotScreen* v = open(config(c.rft, c.tickets));
        ASSERT_NE(v, nullptr);
        PoolLayer* table = v->getPoolLayer();
        EXPECT_EQ(table->getMatch() != nullptr, c.playable);
        EXPECT_EQ(v->getNotEnoughTicketLayer() != nullptr, !c.playable);
        EXPECT_EQ(text(v, MiniGameScreen::SKILL_SHOT_AMOUNT), c.count);
        EXPECT_EQ(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT), c.rft == 0);
        // Guards against mixing up the two games: config() always sends "wft" 1, so a free skill
        // shot must not turn into a free wheel spin.
        EXPECT_FALSE(Player::hasFreeTickets(MiniGameType::WHEEL));
        if (!c.playable) {
            EXPECT_NE(v->getObject(MiniGameScreen::TICKET_TITLE), nullptr);
            EXPECT_EQ(v->getObject(MiniGameScreen::SPIN_TITLE), nullptr);
        } else {
            EXPECT_TRUE(v->isEnabled()) << "no tip: playable at once";
            EXPECT_TRUE(shown(v, ReboundShotScreen::RIGHT_EDGE));
        }
    }
    // The time of entry is kept as a day number: 20000 * 86400 + 3600 seconds divided by 86400
    // gives 20000. The default of 0 makes a value that was never stored fail here.
    EXPECT_EQ(getConfigInt(MiniGame::LAST_ENTER_MINI_GAME_TIME, 0), 20000);
}

TEST_F(SkillShotTest, TheViewShowsThePrizesAndLightsTheZoneUnderTheCueBall) {
    // SetUp turned this tip off, and it has to be on again before the view opens.
    TutorialDeprecated::setShouldShow(PoolTutorial::REBOUND_BEGINING_HINT_NAME, true);
    ReboundShotScreen* v = open(config(0, 0));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->getTutorial(), nullptr);
    EXPECT_EQ(v->getTutorial()->getName(), PoolTutorial::REBOUND_BEGINING_HINT_NAME);
    EXPECT_FALSE(v->isEnabled()) << "the tip holds the table";
    EXPECT_EQ(text(v, "pos_rewards_02"), "2500");
    EXPECT_EQ(text(v, "pos_rewards_61"), "50");
    // The two labels checked on the first zone are turned 45 degrees in opposite directions, while
    // the one on the fourth lies straight.
    EXPECT_FLOAT_EQ(v->getObject("pos_rewards_02")->getRotation(), -45.0f);
    EXPECT_FLOAT_EQ(v->getObject("pos_rewards_01")->getRotation(), 45.0f);
    EXPECT_FLOAT_EQ(v->getObject("pos_rewards_32")->getRotation(), 0.0f);
    int pocketLabels = 0;
    // rfind with position 0 matches only at the start of the name, so this is a prefix test whose
    // true or false is added as 1 or 0.
    for (const std::string& name : v->getObjectNames()) pocketLabels += name.rfind("pos_rewards_pocket_", 0) == 0;
    EXPECT_EQ(pocketLabels, 6) << "every pocket shows a 0";
    // -1 stands for no zone lit, the state before the first contact and again after the cue ball
    // is pocketed.
    EXPECT_EQ(v->getShownHighlight(), -1);

    Ball* cue = controller()->getGame()->getReboundMatch()->getCueBall();
    // The rows run in order on one view and depend on it: {90, 600} expects 7 only because the row
    // before lit it. The first two rows pin an edge, with x = 220 still in zone 0 and 220.5
    // already in zone 1.
    const struct {
        double x, y;
        int zone;
    } cases[] = {
        {220, 600, 0},   {220.5, 600, 1}, {2087, 600, 5}, {150, 1050, 6}, {80 + 165, 80, 7},
        {90, 600, 7},    // outside the sections: the zone lit before stays
        {1000, 600, 4},
    };
    v->startSectionAnimation();
    EXPECT_FALSE(shown(v, ReboundShotScreen::RIGHT_EDGE)) << "the marker stops with the first contact";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        cue->setPos(cpv(c.x, c.y));
        // Moving the ball changes nothing by itself; the highlight is worked out in the frame that
        // follows.
        step();
        EXPECT_EQ(v->getShownHighlight(), c.zone);
    }
    v->stopSectionAnimation();
    cue->setPos(cpv(2000, 600));
    step();
    EXPECT_EQ(v->getShownHighlight(), 4) << "the last zone stays lit";
    // Started again so that pocketing has a running animation to end. Unlike
    // stopSectionAnimation(), which leaves the last zone lit, pocketing also clears the highlight.
    v->startSectionAnimation();
    v->handleCueBallPocketed(EngineEvent::CUE_BALL_POCKETED);
    step();
    EXPECT_EQ(v->getShownHighlight(), -1);
    EXPECT_FALSE(v->isSectionAnimationRunning());
}

TEST_F(SkillShotTest, TheCueShopTabAndButtonLieWhollyOnTheScreen) {
    ReboundShotScreen* v = open(config(0, 0));
    ASSERT_NE(v, nullptr);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The whole bounding box is checked and not just the position, because a node can have its
    // position on the screen and still stick out over an edge.
    for (const char* name : {ReboundShotScreen::CUE_SHOP_TAB, ReboundShotScreen::CUE_SHOP_BUTTON}) {
        SCOPED_TRACE(name);
        engine::Node* node = v->getObject(name);
        ASSERT_NE(node, nullptr);
        const engine::Rect box = node->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0);
        EXPECT_LE(box.getMaxX(), visible.width);
        EXPECT_GE(box.getMinY(), 0);
        EXPECT_LE(box.getMaxY(), visible.height);
    }
    const engine::Rect tab = v->getObject(ReboundShotScreen::CUE_SHOP_TAB)->getBoundingBox();
    // Only the button's position has to lie within the tab's box; the button's own box may be
    // larger than the tab.
    const engine::Vec2 button = v->getObject(ReboundShotScreen::CUE_SHOP_BUTTON)->getPosition();
    EXPECT_TRUE(tab.containsPoint(button)) << "the button sits on its tab";
}

TEST_F(SkillShotTest, TheFreeTicketGoesFirstAndAnEarlyReplyWaitsForTheTable) {
    ReboundShotScreen* v = open(config(0, 3));
    ASSERT_NE(v, nullptr);
    // Scripted before the strike, which sends the request. The balance of 7000 differs from the
    // 1000 of prize 2, so the last check can tell the server's total from a prize added locally.
    peer.script("POST", "/play_rebound", {200, R"({"r": 2, "t": 100, "cr": [7000, 0, 0], "bt": [0, 0, 0], "tk": [3, 0], "rft": 1, "wft": 1})"});
    strike();
    EXPECT_FALSE(Player::hasFreeTickets(MiniGameType::REBOUND_SHOT));
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 3) << "the bought ones are untouched";
    EXPECT_FALSE(v->isEnabled());
    ASSERT_TRUE(replied());
    // The reply has arrived and the table's end is the completion still missing.
    EXPECT_EQ(controller()->getPendingCompletions(), 1);
    // Three seconds is past the two-second mark of the loading dialog, which shows that the wait
    // is not counted from the strike.
    tick(3);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(ScreenState::getCurrentState(), controller()) << "the outcome waits for the table";
    endOfSimulation();
    EXPECT_FALSE(loadingShown()) << "no loading dialog when the reply came first";
    EXPECT_EQ(sounds(), std::vector<std::string>{"sound/skill_shot_landing_2.mp3"});
    // The result does not open at once: a quarter second after the join the skill shot is still
    // current, and at three quarters the dialog has taken over.
    tick(0.25f);
    EXPECT_EQ(ScreenState::getCurrentState(), controller());
    tick(0.5f);
    EXPECT_EQ(ScreenState::getCurrentState(), MiniGameResultScreenState::getInstance());
    // The skill shot is stored as the state beneath the dialog; showResult() sets up the same
    // arrangement by hand.
    EXPECT_EQ(ScreenState::getStoredState(), controller());
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 7000) << "the server's balance";
}

TEST_F(SkillShotTest, ALateReplyShowsTheLoadingDialogFromTwoSeconds) {
    ReboundShotScreen* v = open(config(1, 2));
    ASSERT_NE(v, nullptr);
    // Result 50001 is the loss, as the check against LOSS below confirms. It is no prize id, so
    // the dialog has no amount to show.
    TestPeer::Reply held{200, R"({"r": 50001, "t": 10, "cr": [0, 0, 0], "bt": [0, 0, 0], "tk": [1, 0], "rft": 1, "wft": 1})"};
    // The peer keeps this answer back until releaseHeld(), which lets the table finish first.
    held.held = true;
    peer.script("POST", "/play_rebound", held);
    strike();
    // The ticket is taken at the strike, from 2 to 1, while the server's answer is still held.
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 1);
    endOfSimulation();
    // 1.75 s and then 2.25 s after the table's end, one step on either side of the two-second
    // limit.
    tick(1.75f);
    EXPECT_FALSE(loadingShown());
    tick(0.5f);
    EXPECT_TRUE(loadingShown());
    EXPECT_EQ(v->getLastDialog()->text, Localiser::getText("msg_loading"));
    peer.releaseHeld();
    ASSERT_TRUE(framesUntil([] { return controller()->getPendingCompletions() == 0; }));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(sounds().empty()) << "no sound for a loss";
    EXPECT_EQ(controller()->getGame()->getResultId(), ReboundShotScreenState::LOSS);
    tick(0.75f);
    MiniGameResultScreen* dialog = resultDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getShownAmount(), 0);
    EXPECT_EQ(dialog->getPrizeTextName(), MiniGameResultScreen::LOST_DESCRIPTION);
}

TEST_F(SkillShotTest, MissingTheRightCushionShowsTheTipWhoseCloseSetsUpAFreshTable) {
    ReboundShotScreen* v = open(config(1, 2));
    ASSERT_NE(v, nullptr);
    // Result 60001 leads to the tip and not to the result dialog. This answer also leaves out the
    // credits and boosts that the other replies carry.
    peer.script("POST", "/play_rebound", {200, R"({"r": 60001, "t": 10, "tk": [1, 0], "rft": 1, "wft": 1})"});
    strike();
    endOfSimulation();
    ASSERT_TRUE(framesUntil([] { return controller()->getPendingCompletions() == 0; }));
    ASSERT_NE(v->getTutorial(), nullptr);
    EXPECT_EQ(v->getTutorial()->getName(), PoolTutorial::REBOUND_RIGHT_EDGE_HINT_NAME);
    EXPECT_TRUE(sounds().empty());
    // Longer than the 0.75 s within which the other tests see the result dialog, so one that was
    // merely delayed would show up here.
    tick(1);
    EXPECT_EQ(ScreenState::getCurrentState(), controller()) << "no result dialog";
    // Counted just before the tip is closed, so the wait below proves that the close itself caused
    // a new fetch. `v` is then only compared as an address, since its view may be gone.
    const size_t fetched = requests("GET", "/mini_game_config");
    press(v, PoolTutorial::CLOSE_BUTTON);
    ASSERT_TRUE(framesUntil([&] { return view() && view() != v && requests("GET", "/mini_game_config") > fetched; }));
}

// A refusal or a failed exchange abandons the shot: the ticket comes back (the server's counts
// where the refusal carries them), the highlights stop, and a fresh table follows the message.
TEST_F(SkillShotTest, AFailedShotGivesTheTicketBackAndLaysAFreshTable) {
    // Both rows start with 2 tickets and drop to 1 at the strike. Without counts the one taken is
    // given back, making 2; with "tk" the server's 0 wins over that.
    const struct {
        const char* name;
        TestPeer::Reply reply;
        int ticketsAfter;
    } cases[] = {
        {"refused without counts", {422, R"({"error": 10304})"}, 2},
        {"refused with the server's counts", {409, R"({"error": 10800, "tk": [0, 0], "rft": 2, "wft": 2})"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller()->setShouldForceShow(true);
        ReboundShotScreen* v = open(config(1, 2));
        ASSERT_NE(v, nullptr);
        peer.script("POST", "/play_rebound", c.reply);
        strike();
        // Started by hand because no ball moves in this test; otherwise the check that the failure
        // stops it would prove nothing.
        v->startSectionAnimation();
        // The table ends as well, so the loading dialog is already waiting for its two seconds
        // when the refusal comes in.
        endOfSimulation();
        ASSERT_TRUE(framesUntil([&] { return v->getLastDialog() && v->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }));
        EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), c.ticketsAfter) << v->getLastDialog()->text;
        EXPECT_FALSE(v->isSectionAnimationRunning());
        tick(2.5f);
        EXPECT_FALSE(loadingShown()) << "the pending loading dialog was cancelled";
        // Taken 2.5 s after the error appeared, so the fetch awaited below has to come later than
        // that: the message stays up for a while before the table is replaced.
        const size_t fetched = requests("GET", "/mini_game_config");
        tick(1.0f);
        ASSERT_TRUE(framesUntil([&] { return view() && view() != v && requests("GET", "/mini_game_config") > fetched; }));
    }
}

TEST_F(SkillShotTest, WithoutATicketTheStrikeIsNotSent) {
    ReboundShotScreen* v = open(config(1, 1));
    ASSERT_NE(v, nullptr);
    // The view was opened with one ticket, so the table is laid and can be struck; taking the
    // ticket away afterwards is what brings the strike and an empty count together.
    Player::setTickets(0, MiniGameType::REBOUND_SHOT);
    strike();
    // One frame, so that a request sent by mistake would have a chance to reach the peer before
    // the count is checked.
    step();
    EXPECT_EQ(requests("POST", "/play_rebound"), 0u);
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 0) << "never -1";
    EXPECT_NE(v->getNotEnoughTicketLayer(), nullptr);
}

// Opens the result dialog directly, with no shot played: the game gets its result id and a
// hand-made server answer, and the states are changed as the end of a shot would change them.
class ResultDialogTest : public SkillShotTest {
  protected:
    // The result dialog of a game whose result is `id`, over a skill-shot view.
    MiniGameResultScreen* showResult(int id, const std::string& prizes, int remaining = 100, int tickets = 1) {
        // With no bought ticket "rft" becomes 0, because a configuration with neither kind of
        // ticket would lay no table.
        open(config(tickets > 0 ? 1 : 0, tickets, prizes));
        auto* game = controller()->getGame();
        game->setResultId(id);
        Json::Value reply(Json::objectValue);
        // The seconds until the next free ticket; the dialog's countdown starts from this value.
        reply["t"] = remaining;
        reply["r"] = id;
        auto* response = new WebResponse("play_rebound", "", new Json::Value(reply), WebResponseType::JSON, 200);
        game->handlePlayServerResponse(response);
        // Drops the reference held since `new`; the response must not be used after this.
        response->release();
        // Stored before the change, so that the dialog finds the skill shot as the state it lies
        // over.
        ScreenState::storeState(controller());
        ScreenState::changeState(MiniGameResultScreenState::getInstance());
        MiniGameResultScreen* dialog = resultDialog();
        // The dialog exists before its objects do. If it is null the wait simply runs out, and the
        // caller's ASSERT_NE reports it.
        framesUntil([&] { return dialog && dialog->getObject(MiniGameResultScreen::TIMER_HOURS); });
        return dialog;
    }
};

TEST_F(ResultDialogTest, ThePrizeIsShownByRewardTypeAndNothingIsBookedAgain) {
    // The image name joins the type and the position of the amount: type 0 with 5 in third place
    // gives "0_2". For type 3 the second number is the amount, so [2, 0] counts as nothing won.
    // All zeros and the unknown type 7 fall back to the lost text as well.
    const struct {
        const char* values;
        int type;
        int amount;
        const char* image;
        const char* text;
    } cases[] = {
        {"[0, 0, 5]", 0, 5, "cmp_prize_image_0_2", "pos_winnings_0_2"},
        {"[0, 3, 0]", 1, 3, "cmp_prize_image_1_1", "pos_winnings_1_1"},
        {"[0, 2]", 3, 2, "cmp_prize_image_3", "pos_winnings_3"},
        {"[2, 0]", 3, 0, "", "pos_lost_description"},
        {"[0, 0, 0]", 0, 0, "", "pos_lost_description"},
        {"[4]", 7, 0, "", "pos_lost_description"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        // Known balances for each row, so that a dialog adding the prize a second time would show
        // as a difference in the checks below.
        Player::setCredits(100, CreditType::GEMS);
        Player::setBoosts(1, BoostType::TWO_BALL, false);
        Player::setTickets(1, MiniGameType::REBOUND_SHOT);
        controller()->setShouldForceShow(true);
        MiniGameResultScreen* dialog = showResult(
            9, std::string(R"([{"id": 9, "r": )") + std::to_string(c.type) + R"(, "v": )" + c.values + "}]");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getShownAmount(), c.amount);
        EXPECT_EQ(dialog->getPrizeImage(), c.image);
        EXPECT_EQ(dialog->getPrizeTextName(), c.text);
        if (c.amount) {
            EXPECT_NE(dialog->getObject(c.image), nullptr);
        }
        EXPECT_EQ(Player::getCredits(CreditType::GEMS), 100) << "the server's answer set the balances";
        EXPECT_EQ(Player::getBoosts(BoostType::TWO_BALL, false), 1);
        EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 1);
        EXPECT_EQ(text(dialog, MiniGameResultScreen::TICKETS_AMOUNT), "1");
        EXPECT_TRUE(shown(dialog, MiniGameResultScreen::TRY_AGAIN_BUTTON));
        EXPECT_FALSE(shown(dialog, MiniGameResultScreen::BUY_BUTTON));
    }
}

// The countdown runs the server's time and a minute more, then asks every 11 s at first and at
// most once a minute after the first three questions; a free ticket ends it.
TEST_F(ResultDialogTest, TheCountdownAsksForTheFreeTicketThenSlowsDown) {
    peer.script("GET", "/is_free_ticket_available", {200, R"({"a": false})"});
    MiniGameResultScreen* dialog = showResult(-100, "", 100, 0);
    ASSERT_NE(dialog, nullptr);
    // 100 s from the answer plus the extra minute make 160 s, which is 2 minutes 40, split over
    // two labels.
    EXPECT_EQ(text(dialog, MiniGameResultScreen::TIMER_HOURS), "0:02:");
    EXPECT_EQ(text(dialog, MiniGameResultScreen::TIMER_SECONDS), "40");
    EXPECT_TRUE(shown(dialog, MiniGameResultScreen::BUY_BUTTON)) << "no ticket: only the pack";
    EXPECT_TRUE(shown(dialog, MiniGameResultScreen::BUY_TICKETS_TEXT));
    EXPECT_FALSE(shown(dialog, MiniGameResultScreen::TRY_AGAIN_BUTTON));
    // Runs the 160 s down to zero, the moment at which the first question is due.
    tick(160);
    EXPECT_EQ(text(dialog, MiniGameResultScreen::TIMER_SECONDS), "00");
    auto asked = [this] { return requests("GET", "/is_free_ticket_available"); };
    ASSERT_TRUE(framesUntil([&] { return asked() == 1; }));
    // 10 s is short of the 11 s interval and the next 1.5 s take it past, so the second question
    // must fall between the two checks.
    tick(10);
    EXPECT_EQ(asked(), 1u);
    tick(1.5f);
    EXPECT_TRUE(framesUntil([&] { return asked() == 2; }));
    tick(24);
    EXPECT_TRUE(framesUntil([&] { return asked() == 3; }));
    // Two checks around the slower pace: nothing is asked within 30 s, and the 61 s in total after
    // that bring the fourth question.
    tick(30);
    EXPECT_EQ(asked(), 3u) << "slower once a dialog stays open";
    tick(31);
    EXPECT_TRUE(framesUntil([&] { return asked() == 4; }));

    peer.script("GET", "/is_free_ticket_available", {200, R"({"a": true})"});
    // A little over a minute, enough for the next question even at the slow pace; that one gets
    // the new answer.
    tick(61);
    ASSERT_TRUE(framesUntil([&] { return !dialog->isCountingDown(); }));
    EXPECT_TRUE(shown(dialog, MiniGameResultScreen::TRY_AGAIN_BUTTON)) << "even with no ticket";
    EXPECT_FALSE(shown(dialog, MiniGameResultScreen::BUY_BUTTON));
    EXPECT_FALSE(shown(dialog, MiniGameResultScreen::TIMER_HOURS));
    EXPECT_NE(dialog->getObject(MiniGameResultScreen::GOT_FREE_TICKET), nullptr);
    const size_t total = asked();
    // Two minutes would hold at least one more question if the countdown were still running.
    tick(120);
    EXPECT_EQ(asked(), total);
}

TEST_F(ResultDialogTest, TryAgainReturnsToAFreshTableAndCloseToTheChoice) {
    MiniGameResultScreen* dialog = showResult(-100, "");
    ASSERT_NE(dialog, nullptr);
    auto* state = MiniGameResultScreenState::getInstance();
    dialog->setEnabled(false);
    // A state that returns itself stays where it is.
    EXPECT_EQ(state->back(), state) << "the back key does nothing while the dialog is held";
    dialog->setEnabled(true);
    EXPECT_EQ(state->execute(dynamic_cast<engine::MenuItem*>(dialog->getObject(MiniGameResultScreen::TRY_AGAIN_BUTTON))),
              controller());
    // Returning the controller is not enough for a new table; the flag makes it show afresh, as
    // the loops above ask of it by hand.
    EXPECT_TRUE(controller()->shouldForceShow());
    // The controller is a shared instance, so the flag is cleared before the other way out is
    // tried.
    controller()->setShouldForceShow(false);
    EXPECT_EQ(state->back(), MiniGameSelectionScreenState::getInstance());
}

// The four outcomes of a ticket purchase: the first to arrive counts. The pack's tickets go to
// its own game whatever game is on screen.
TEST_F(ResultDialogTest, APackPurchaseEndsWithItsFirstOutcome) {
    MiniGameResultScreen* dialog = showResult(-100, "", 100, 0);
    // Gives the wheel a balance of its own: 4 tickets plus the 3 credited below make the 7 that
    // the server reports.
    Player::setTickets(4, MiniGameType::WHEEL);
    ASSERT_NE(dialog, nullptr);
    auto* state = MiniGameResultScreenState::getInstance();
    auto* centre = engine::NotificationCenter::getInstance();
    // Body of a purchase answer: "c" holds the tickets just credited and "t" the new totals, with
    // the skill shot first and the wheel second in both.
    auto credited = [](const char* body) {
        auto* r = new WebResponse("buy_tickets", "", new Json::Value(parseJson(body)), WebResponseType::JSON, 200);
        r->autorelease();
        return r;
    };

    state->buyTicketsPackage("pool_wheel_spin");
    EXPECT_TRUE(state->isPurchasing());
    centre->postNotification(PackageHelper::PACKAGE_PURCHASE_SUCCESS, credited(R"({"c": [0, 3], "t": [0, 7]})"));
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 7) << "the wheel's pack, bought over the skill shot";
    EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 0);
    // The dialog shows the 3 credited by the pack and not the total of 7.
    EXPECT_EQ(text(dialog, MiniGameResultScreen::TICKETS_AMOUNT), "3");
    EXPECT_EQ(ScreenState::getCurrentState(), controller()) << "back to a fresh table";
    // The first outcome has ended the purchase, so this one must find no listener.
    centre->postNotification(PurchaseHelper::FAILED_PURCHASE, nullptr);
    EXPECT_EQ(Player::getTickets(MiniGameType::WHEEL), 7) << "a later outcome is not heard";

    const struct {
        const char* notification;
        const char* text;  // the dialog it ends with, "" for none
    } failures[] = {
        {PurchaseHelper::FAILED_PURCHASE, "msg_purchase_failed"},
        {PackageHelper::PACKAGE_PURCHASE_FAILURE, "msg_purchase_verify"},
        {PurchaseHelper::PURCHASE_CANCELLED, ""},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.notification);
        controller()->setShouldForceShow(true);
        // "rft" 2 with no tickets opens the view with the pack on offer, and the purchase now runs
        // through the skill shot's own controller and not the result dialog's.
        open(config(2, 0));
        BasicScreen* v = BasicScreen::getCurrentScreen();
        controller()->buyTicketsPackage("pool_rebound_ticket");
        centre->postNotification(f.notification, nullptr);
        EXPECT_FALSE(controller()->isPurchasing());
        if (*f.text) {
            EXPECT_EQ(v->getLastDialog()->text, Localiser::getText(f.text));
            EXPECT_EQ(v->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
        } else {
            EXPECT_FALSE(v->getChildByTag(BasicScreen::DIALOG_TAG)) << "the wait closes, nothing more";
        }
        // The reverse of the first case: a success that arrives after a failure or a cancel. Had
        // it been heard, the count would be 5.
        centre->postNotification(PackageHelper::PACKAGE_PURCHASE_SUCCESS, credited(R"({"c": [5, 0], "t": [5, 0]})"));
        EXPECT_EQ(Player::getTickets(MiniGameType::REBOUND_SHOT), 0);
    }
}

}  // namespace
}  // namespace pool::testing
