// The full-screen ad between two controllers: no ad, an ad against a person, the computer's
// wait for a ready ad, the close leading on (with the level-up dialog between), and the ad state's
// own observers and time-outs.
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "net/RefString.h"
#include "model/AdDisplayStrategy.h"
#include "net/platform/AdHelper.h"
#include "screens/MenuFixture.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/AdScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/social/ChatScreenState.h"

namespace pool::testing {
namespace {

const std::string FULL_SCREEN = java::classPath("ads/FullScreenAdAdapter");
const char* const NETWORK = "ChartBoost";

class AdScreenStateTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        AdHelper::initAd(AD_TYPE_INTERSTITIAL, NETWORK);
        AdHelper::initAdStrategies();
        host_ = hostScreen("gameplay");
    }
    void TearDown() override {
        engine::Director::getInstance()->resume();
        MenuFixture::TearDown();
    }

    // The network's ad is ready and shows (the loop pauses until the close).
    static void adapterShowsAds() {
        java::JavaRegistry& registry = java::JavaRegistry::getInstance();
        registry.registerMethod(FULL_SCREEN, "hasAd", "(Ljava/lang/String;)Z", [](const java::JArgs&) { return true; });
        registry.registerMethod(FULL_SCREEN, "show", "(Ljava/lang/String;)Z", [](const java::JArgs&) { return true; });
    }
    static size_t shows() { return java::JavaRegistry::getInstance().callsTo("show").size(); }

    // The current match, against a person (no record: not the computer) or the computer.
    static Match* currentMatch(bool computer) {
        auto* match = new Match(40, ME, ME, 2, nullptr);
        MatchController::getInstance()->setMatch(match);
        MatchController::getInstance()->setCurrentMatchId(40);
        if (computer) {
            Player::addPlayer(Player::create(2, "Bot", "", -1001));
        }
        return match;
    }
    static void prepare(AdType kind) { NewPlayerAdDisplayStrategy::getInstance()->prepare(kind); }
    static bool observing(const char* name) {
        return AdScreenState::getInstance()->observes(name);
    }
    // How many of the host's own contents (the rectangle and the menu) are visible.
    size_t visibleChildren() const {
        size_t visible = 0;
        for (engine::Node* child : host_->getChildren())
            visible += child->isVisible() && child->getTag() != BasicScreen::DIALOG_TAG &&
                       child->getTag() != BasicScreen::DIMMER_TAG;
        return visible;
    }
    // The ad's close, as the adapter reports it: queued, then drained by the next frame.
    static void closeAd() {
        AdHelper::fullScreenAdClosed();
        NotificationQueue::postAll();
    }
    void startAd(ScreenState* next) {
        ScreenState::changeState(recorder_);
        ScreenState::storeState(next);
        ScreenState::changeState(AdScreenState::getInstance());
    }

    // Held, so that its contents can be looked at after another screen replaced it.
    engine::RefPtr<QuillmoorScreen> host_;
};

TEST_F(AdScreenStateTest, WithoutAnAdTheStoredControllerIsShownAtOnce) {
    prepare(AD_TYPE_NONE);
    // The after-turn table shows the current match.
    currentMatch(false);
    const size_t visible = visibleChildren();
    PlayCompletedScreenState* completed = PlayCompletedScreenState::getInstance();
    startAd(completed);

    EXPECT_EQ(ScreenState::getCurrentState(), completed);
    EXPECT_NE(BasicScreen::getCurrentScreen(), host_.get()) << "the after-turn table is built afresh";
    EXPECT_EQ(host_->getDialogCount(), 0);
    EXPECT_EQ(visibleChildren(), visible);
    EXPECT_FALSE(observing(AdHelper::FULL_SCREEN_AD_CLOSED));
    EXPECT_FALSE(AdScreenState::getInstance()->isRunning());
    // Shown through the ad state, not changeState: its force-show flag does not linger.
    EXPECT_FALSE(completed->shouldForceShow());
}

TEST_F(AdScreenStateTest, AnAdAgainstAPersonHidesTheViewAndItsCloseLeadsOn) {
    adapterShowsAds();
    currentMatch(false);
    prepare(AD_TYPE_INTERSTITIAL);
    ScreenState* chat = ChatScreenState::getInstance();
    startAd(chat);

    EXPECT_EQ(shows(), 1u) << "shown at once against a person";
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    EXPECT_EQ(ScreenState::getCurrentState(), recorder_) << "the caller stays current while the ad runs";
    EXPECT_EQ(visibleChildren(), 0u) << "only the wait dialog";
    EXPECT_EQ(AdScreenState::getInstance()->getHiddenNodeCount(), 2u);
    ASSERT_NE(host_->getLastDialog(), nullptr);
    EXPECT_EQ(host_->getLastDialog()->kind, BasicScreen::WAIT_DIALOG);
    EXPECT_FLOAT_EQ(host_->getLastDialog()->duration, 600.0f);
    EXPECT_FALSE(observing(AdDisplayStrategy::AD_PREPARE_COMPLETED));

    closeAd();
    EXPECT_EQ(ScreenState::getCurrentState(), chat);
    EXPECT_FALSE(AdScreenState::getInstance()->isRunning());
    EXPECT_FALSE(observing(AdHelper::FULL_SCREEN_AD_CLOSED));
    EXPECT_FALSE(observing(MatchController::HAS_UNUPDATED_MATCH));
}

TEST_F(AdScreenStateTest, HiddenContentsComeBackExceptInFrontOfTheMatchList) {
    adapterShowsAds();
    currentMatch(false);
    for (bool matchList : {false, true}) {
        SCOPED_TRACE(matchList);
        host_ = hostScreen("gameplay");
        const size_t visible = visibleChildren();
        prepare(AD_TYPE_INTERSTITIAL);
        startAd(matchList ? static_cast<ScreenState*>(LeagueMatchesScreenState::getInstance())
                          : MatchOverScreenState::getInstance());
        closeAd();
        EXPECT_EQ(visibleChildren(), matchList ? 0u : visible);
    }
}

TEST_F(AdScreenStateTest, AgainstTheComputerTheAdWaitsUntilReadyOrFiveSeconds) {
    adapterShowsAds();
    currentMatch(true);
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        ComputerAdDisplayStrategy::getInstance()->prepare(AD_TYPE_SHORT_VIDEO);
        java::JavaRegistry::getInstance().clearCalls();
        startAd(ChatScreenState::getInstance());
        EXPECT_TRUE(observing(AdDisplayStrategy::AD_PREPARE_COMPLETED));
        advance(ready ? 1.0f : 4.9f);
        EXPECT_EQ(shows(), 0u);
        if (ready)
            engine::NotificationCenter::getInstance()->postNotification(AdDisplayStrategy::AD_PREPARE_COMPLETED);
        else
            advance(0.2f);
        EXPECT_EQ(shows(), 1u);
        // Shown once: the ready report cancels the time-out and the time-out the report.
        engine::Director::getInstance()->resume();
        engine::NotificationCenter::getInstance()->postNotification(AdDisplayStrategy::AD_PREPARE_COMPLETED);
        EXPECT_EQ(shows(), 1u);
        closeAd();
        EXPECT_EQ(ScreenState::getCurrentState(), ChatScreenState::getInstance());
    }
}

TEST_F(AdScreenStateTest, TheLevelUpDialogComesBetweenExceptBeforeTheResult) {
    currentMatch(false);
    riseFromTo(0, 200);
    ASSERT_TRUE(Player::hasLevelledUp());
    prepare(AD_TYPE_INTERSTITIAL);
    startAd(ChatScreenState::getInstance());  // no ad at hand: closed at once
    NotificationQueue::postAll();
    EXPECT_EQ(ScreenState::getCurrentState(), LevelUpDialogScreenState::getInstance());
    EXPECT_EQ(LevelUpDialogScreenState::getInstance()->getPreviousState(), ChatScreenState::getInstance());

    prepare(AD_TYPE_INTERSTITIAL);
    startAd(MatchOverScreenState::getInstance());
    NotificationQueue::postAll();
    EXPECT_EQ(ScreenState::getCurrentState(), MatchOverScreenState::getInstance());

    prepare(AD_TYPE_INTERSTITIAL);
    startAd(PlayCompletedScreenState::getInstance());
    NotificationQueue::postAll();
    EXPECT_EQ(ScreenState::getCurrentState(), PlayCompletedScreenState::getInstance());
}

TEST_F(AdScreenStateTest, ALateCloseAfterAnotherChangeOfScreenSwitchesNothing) {
    adapterShowsAds();
    currentMatch(false);
    prepare(AD_TYPE_INTERSTITIAL);
    startAd(ChatScreenState::getInstance());
    engine::Director::getInstance()->resume();
    // Something else takes over while the ad runs (a system state, a push).
    ScreenState::changeState(MatchOverScreenState::getInstance());
    closeAd();
    EXPECT_EQ(ScreenState::getCurrentState(), MatchOverScreenState::getInstance());
    EXPECT_FALSE(observing(AdHelper::FULL_SCREEN_AD_CLOSED));
}

TEST_F(AdScreenStateTest, AnAdThatNeverReportsItsCloseGivesTheViewBack) {
    adapterShowsAds();
    currentMatch(false);
    const size_t visible = visibleChildren();
    prepare(AD_TYPE_INTERSTITIAL);
    // A controller that leaves the view it was shown over as it was (the result, for one, adds
    // its popup to a table).
    startAd(ChatScreenState::getInstance());
    // Back from the background with the ad's window gone and no report.
    engine::Director::getInstance()->resume();
    advance(AdScreenState::CLOSE_AD_TIMEOUT - 1);
    EXPECT_EQ(ScreenState::getCurrentState(), recorder_);
    advance(1.5f);
    EXPECT_EQ(ScreenState::getCurrentState(), ChatScreenState::getInstance());
    EXPECT_EQ(visibleChildren(), visible);
}

TEST_F(AdScreenStateTest, OnlyTheCurrentMatchFlagsTheAfterTurnTableForARefresh) {
    adapterShowsAds();
    currentMatch(false);
    prepare(AD_TYPE_INTERSTITIAL);
    PlayCompletedScreenState* completed = PlayCompletedScreenState::getInstance();
    startAd(completed);
    auto post = [](const std::string& id) {
        RefString* text = new RefString(id);
        engine::NotificationCenter::getInstance()->postNotification(MatchController::HAS_UNUPDATED_MATCH, text);
        text->release();
    };
    post("41");
    EXPECT_FALSE(completed->shouldUpdateMatch());
    post("40");
    EXPECT_TRUE(completed->shouldUpdateMatch());
}

}  // namespace
}  // namespace pool::testing
