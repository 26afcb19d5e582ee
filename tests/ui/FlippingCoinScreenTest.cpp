// The coin toss over the table: its flight, its end state by result, the tap that skips the
// flight, the back key, the reuse of a running toss, and where it leads.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite3D.h"
#include "screens/play/FlippingCoinScreen.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/LiveMatchPlayScreenState.h"
#include "screens/play/LiveMatchWatchingScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "ui/MatchPopupFixture.h"

namespace pool {
namespace {

// Plays the coin toss through the real state machine while advance() and step() move time on, so
// the checks sit at fixed moments of the sequence. openToss() enters the toss state and hands back
// the dialog once its coin exists; the tests then look at the coin's pose, the message, the
// recorded sounds and the current state. The timing they share is a flight that is over by 2.05 s,
// then 1.85 s of text, then the change to the next state. The match must be added before the toss
// opens, because its state, mover and toss result decide how the coin lands and where the toss
// leads.
class FlippingCoinScreenTest : public testing::MatchPopupFixture {
  protected:
    void SetUp() override {
        MatchPopupFixture::SetUp();
        addText("pos_toss_win_detail", "en", "You break!");
        addText("pos_toss_loss_detail", "en", "They break.");
    }

    // Opens the toss with force-show, as callers do, and waits for the coin to fly.
    FlippingCoinScreen* openToss() {
        FlippingCoinScreenState* toss = FlippingCoinScreenState::getInstance();
        // Set before changeState so that the flag is already there when the toss state is entered.
        // A later test calls show() without it and gets the running toss back instead of a new
        // one.
        toss->setShouldForceShow(true);
        ScreenState::changeState(toss);
        FlippingCoinScreen* dialog = nullptr;
        // The dialog's layer can be on the table before its coin has been built, so the wait asks
        // for both. If no such layer turns up, the result is null, which the tests assert against.
        until([&] {
            dialog = dynamic_cast<FlippingCoinScreen*>(dialogLayer(FlippingCoinScreen::DIALOG_LAYER_NAME));
            return dialog && dialog->getCoin();
        });
        return dialog;
    }

    // Takes the string of the first label in the message layer. An empty string stands for a
    // missing layer as well as for a layer without a label, so it serves as the check that no text
    // is up yet during the flight.
    static std::string messageText(FlippingCoinScreen* dialog) {
        if (!dialog->getMessageLayer())
            return "";
        for (engine::Node* child : dialog->getMessageLayer()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                return label->getString();
        return "";
    }

    static ScreenState* state() { return ScreenState::getCurrentState(); }
};

TEST_F(FlippingCoinScreenTest, TheCoinLandsOnTheTossResultWithItsTextThenPlayGoesOn) {
    struct Case {
        const char* name;
        bool sendsToss;  // false: the server sent no "ct"
        bool won;
        float spin;
        float restAngle;
        const char* text;
    };
    // The coin starts at 90 degrees. A win adds 1080, three whole turns, and ends at 1170, which
    // is 90 again; a loss adds 1260, three and a half turns, and ends at 1350, which is 270. The
    // third case expects the same as a loss, so a match without a toss result must land as lost.
    for (const Case& c : {Case{"won", true, true, 1080, 90, "You break!"}, Case{"lost", true, false, 1260, 270, "They break."},
                          Case{"no toss sent", false, false, 1260, 270, "They break."}}) {
        SCOPED_TRACE(c.name);
        Match* match = addMatch(BREAK);
        if (c.sendsToss)
            match->setCoinTossResult(c.won);
        ASSERT_TRUE(match->isValidAction(MatchAction::FLIP_COIN));
        FlippingCoinScreen* dialog = openToss();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay") << "the table is built under the toss";
        // Marked at the start of the flight: callers route past the toss from now on.
        EXPECT_TRUE(match->hasShownFlipping());
        // The same action was valid before the toss opened, so it is the toss itself that used it
        // up.
        EXPECT_FALSE(match->isValidAction(MatchAction::FLIP_COIN));
        EXPECT_EQ(playedSounds().front(), "sound/flipping_coin_start.mp3");

        // Half-way the coin is high up and has turned by about half its spin.
        advance(1.0f);
        engine::Sprite3D* coin = dialog->getCoin();
        // The coin comes to rest at a height of 420, so a value above 500 can only be read while
        // it is in the air.
        EXPECT_GT(coin->getPositionY(), 500);
        const float turned = coin->getRotation3D().x - (90 + c.spin / 2);
        // Folds the difference into -180 to 180 so that whole turns do not count. A difference of
        // -370, for example, becomes 3410, then 170 after fmod, and finally -10, which is within
        // the 40 degrees allowed.
        EXPECT_NEAR(std::fmod(turned + 3600 + 180, 360.0f) - 180, 0, 40);
        EXPECT_TRUE(messageText(dialog).empty());

        // This brings the time since the toss opened to 2.05 s, just past the landing but early in
        // the text's 1.85 s.
        advance(1.05f);
        EXPECT_EQ(coin->getPosition(), engine::Vec2(640, 420)) << "at coin_end";
        EXPECT_FLOAT_EQ(coin->getRotation3D().x, c.restAngle);
        EXPECT_EQ(messageText(dialog), c.text);
        EXPECT_EQ(playedSounds().back(), "sound/flipping_coin_end.mp3");
        EXPECT_EQ(audio_.callsOf(engine::RecordingAudio::Op::STOP_EFFECT).size(), 1u);
        EXPECT_EQ(state(), FlippingCoinScreenState::getInstance());

        // The text grows, holds and shrinks for 1.85 s; then the player's own turn begins.
        advance(1.7f);
        EXPECT_EQ(state(), FlippingCoinScreenState::getInstance());
        advance(0.3f);
        EXPECT_TRUE(dialog->isFinished());
        EXPECT_EQ(state(), PlayScreenState::getInstance());
        // The sound checks look at the first and last sound and count one stopped effect, so calls
        // left over from this case would spoil the next.
        audio_.clearCalls();
    }
}

TEST_F(FlippingCoinScreenTest, ATapLandsTheCoinAtOnceAndOnlyDuringTheFlight) {
    Match* match = addMatch(BREAK);
    match->setCoinTossResult(true);
    FlippingCoinScreen* dialog = openToss();
    ASSERT_NE(dialog, nullptr);
    // A quarter of the flight or so has passed, so the resting pose checked after the tap cannot
    // come from a normal landing.
    advance(0.5f);
    touches_.tap(engine::Vec2(640, 360));
    step();
    EXPECT_EQ(dialog->getCoin()->getPosition(), engine::Vec2(640, 420));
    EXPECT_FLOAT_EQ(dialog->getCoin()->getRotation3D().x, 90);
    EXPECT_EQ(messageText(dialog), "You break!");
    EXPECT_EQ(playedSounds().back(), "sound/flipping_coin_end.mp3");

    // Once the text is up a tap changes nothing, and the toss still ends 1.85 s after the tap.
    const size_t sounds = playedSounds().size();
    advance(0.5f);
    touches_.tap(engine::Vec2(640, 360));
    step();
    EXPECT_EQ(playedSounds().size(), sounds);
    EXPECT_EQ(dialog->getMessageLayer()->getChildrenCount(), 1u);
    // With the 0.5 s before it this makes 1.95 s since the first tap, enough for the 1.85 s of
    // text. An unskipped toss would still need about 3.35 s from that tap.
    advance(1.45f);
    EXPECT_EQ(state(), PlayScreenState::getInstance());
}

TEST_F(FlippingCoinScreenTest, TheBackKeyDoesNothingDuringTheToss) {
    addMatch(BREAK);
    ASSERT_NE(openToss(), nullptr);
    // A null answer means there is no state to change to. The next lines send the real key to the
    // view and expect the same outcome.
    EXPECT_EQ(FlippingCoinScreenState::getInstance()->back(), nullptr);
    current()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(state(), FlippingCoinScreenState::getInstance());
}

TEST_F(FlippingCoinScreenTest, AfterTheTossEachKindOfMatchGoesToItsOwnTable) {
    struct Case {
        const char* name;
        int state;
        int mover;
        bool opponentReplay;
        ScreenState* next;
        bool forced;
    };
    // A live state leads to the live controllers and the mover chooses between playing and
    // watching. In the replay row the mover is ME, yet the expected state is the replay, so a
    // pending opponent's shot goes before the player's own turn.
    const Case cases[] = {
        {"live, own turn", LIVE_BREAK, ME, false, LiveMatchPlayScreenState::getInstance(), true},
        {"live, opponent's turn", LIVE_BREAK, OPPONENT, false, LiveMatchWatchingScreenState::getInstance(), true},
        {"opponent's shot to replay", BREAK, ME, true, ReplayOpponentScreenState::getInstance(), false},
        {"own turn", BREAK, ME, false, PlayScreenState::getInstance(), true},
        {"opponent's turn", BREAK, OPPONENT, false, PlayCompletedScreenState::getInstance(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match* match = addMatch(c.state, c.mover);
        match->setShouldShowOpponentReplay(c.opponentReplay);
        // A value other than zero is planted here so that the zero expected below must have been
        // written on the way out of the toss.
        LiveMatchWatchingScreenState::getInstance()->setTimerDelayAmount(5);
        ASSERT_NE(openToss(), nullptr);
        EXPECT_EQ(FlippingCoinScreenState::getInstance()->getNextState(), c.next);
        EXPECT_EQ(c.next->shouldForceShow(), c.forced) << "shows its own view over the table";
        // Sends the event that ends a toss by hand, so the cases check the routing without waiting
        // for five flights.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(FlippingCoinScreen::COIN_ANIMATION_DONE);
        EXPECT_EQ(state(), c.next);
        if (c.next == LiveMatchWatchingScreenState::getInstance()) {
            EXPECT_EQ(LiveMatchWatchingScreenState::getInstance()->getTimerDelayAmount(), 0);
        }
        step();
    }
}

TEST_F(FlippingCoinScreenTest, OpenedAgainOverItsTableARunningTossGoesOnAlone) {
    addMatch(BREAK)->setCoinTossResult(true);
    FlippingCoinScreen* running = openToss();
    ASSERT_NE(running, nullptr);
    BasicScreen* table = current();
    advance(0.5f);
    // Without force-show over "gameplay": the same table, the same toss, no second flight.
    FlippingCoinScreenState::getInstance()->show();
    EXPECT_EQ(current(), table);
    EXPECT_EQ(dialogLayer(FlippingCoinScreen::DIALOG_LAYER_NAME), running);
    // A second flight started on the same coin would show here as another running action.
    EXPECT_EQ(running->getCoin()->getNumberOfRunningActions(), 1u);
    // Now 2.1 s have passed since the toss opened. Had show() restarted the flight at 0.5 s, the
    // coin would be just 1.6 s into it and still turning.
    advance(1.6f);
    EXPECT_FLOAT_EQ(running->getCoin()->getRotation3D().x, 90) << "the first flight landed on time";
    // At 4.0 s the toss is over if it ran once from the start; one restarted at 0.5 s would last
    // until about 4.35 s.
    advance(1.9f);
    EXPECT_EQ(state(), PlayScreenState::getInstance()) << "led on once";
}

TEST_F(FlippingCoinScreenTest, AFinishedTossOnTheTableIsReplacedAndItsBackKeyLeadsOn) {
    addMatch(BREAK, OPPONENT);
    // The after-turn table's view, with a toss that has run to its end while another controller
    // was current.
    ScreenState::changeState(PlayCompletedScreenState::getInstance());
    ASSERT_EQ(ScreenState::getCurrentScreenName(), "gameplay");
    BasicScreen* table = current();
    FlippingCoinScreen* old = FlippingCoinScreen::create();
    // The extra reference keeps the old dialog's memory from being freed and handed to the new
    // one, which could otherwise have the same address and pass for the old.
    const engine::RefPtr<FlippingCoinScreen> kept(old);  // compared with its successor below
    old->init();
    until([&] { return dialogLayer(FlippingCoinScreen::DIALOG_LAYER_NAME) == old; });
    old->showCoinAnimation(false);
    // The result is asked for directly, without waiting for the flight, so the 2.0 s that follow
    // cover the 1.85 s of text and leave the toss finished.
    old->showCoinResult();
    advance(2.0f);
    ASSERT_TRUE(old->isFinished());
    // With no toss loading or running, the back key leads where a toss would.
    EXPECT_EQ(FlippingCoinScreenState::getInstance()->back(), PlayCompletedScreenState::getInstance());

    ScreenState::changeState(FlippingCoinScreenState::getInstance());
    EXPECT_EQ(current(), table) << "the table stays";
    EXPECT_EQ(FlippingCoinScreenState::getInstance()->back(), nullptr) << "the new toss is loading";
    FlippingCoinScreen* fresh = nullptr;
    until([&] {
        // The old dialog answers to the same layer name until it is replaced, so the wait has to
        // rule it out as well as ask for a coin.
        fresh = dynamic_cast<FlippingCoinScreen*>(dialogLayer(FlippingCoinScreen::DIALOG_LAYER_NAME));
        return fresh && fresh != old && fresh->getCoin();
    });
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, old);
    EXPECT_EQ(FlippingCoinScreenState::getInstance()->back(), nullptr);
    // Slightly more than the flight and the text together, about 3.85 s. The opponent is the mover
    // in this match, hence the after-turn state.
    advance(3.9f);
    EXPECT_EQ(state(), PlayCompletedScreenState::getInstance());
}

}  // namespace
}  // namespace pool
