// The way back into the main menu: the prompt chain's order and throttles, and the report step's
// refreshes and its level-up routing, on the real main menu view.
#include <gtest/gtest.h>

#include "model/Achievement.h"
#include "model/Cue.h"
#include "model/MatchController.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "net/platform/LikeHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/RateHelper.h"
#include "screens/MenuFixture.h"
#include "screens/competition/LevelUpDialog.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/LikeScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/menu/PromptDialogs.h"
#include "screens/menu/RateScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/menu/UpdateGooglePlayScreenState.h"
#include "screens/shop/CuePopupScreenState.h"

namespace pool::testing {
namespace {

// Runs the chain from its first step with a player for whom several prompts can be due at once.
// Tests then change the stored statuses, the name, the store or the day to take single prompts out
// and see which state the chain stops in.
class PromptChainTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        peer.script("GET", "/users/has_rated", {200, R"({"r": false})"});
        peer.script("GET", "/users/has_liked_facebook", {200, R"({"l": false})"});
        peer.script("GET", "/matches", {200, R"({"m": [], "lu": 1})"});
        peer.script("GET", "/achievements", {200, R"({"lu": 2})"});
        storeType(STORE_GOOGLE);
        setConfigStr(DeviceNotificationHelper::REGISTRATION_ID_KEY, "device-1", false);
        // Both statuses known, nothing liked or rated: every prompt can be due.
        setConfigInt(RateHelper::RATE_STATUS, -1, false);
        setConfigInt(LikeHelper::LIKE_STATUS, -1, false);
        // A chosen name keeps the customise prompt out unless a test sets a default one, and 12
        // wins are enough matches for the prompts that ask for a minimum.
        me()->setName("Ann");
        me()->setWins(12);
    }

    // Resets the store type before registering the new Java answer, so a test can change stores
    // midway and have the next pass see it.
    static void storeType(StoreType type) {
        resetStoreTypeForTests();
        java::registerValue(java::classPath("QMActivity"), "getStoreType", "()I", static_cast<int32_t>(type));
    }
    // Enters the chain and waits until it has moved on from building the menu.
    ScreenState* runChain() {
        // Steps at most 200 times. If the chain gets stuck, the pester state itself is returned
        // and the caller's comparison fails with it instead of hanging.
        ScreenState::changeState(PesterScreenState::getInstance());
        for (int i = 0; i < 200 && ScreenState::getCurrentState() == PesterScreenState::getInstance(); ++i) step();
        return ScreenState::getCurrentState();
    }
    void nextDay() { setDay(today() + 1); }
};

// Walks through the order: customise, cue offer, rating, services update, like, then the plain
// menu. Between passes a prompt is settled or held back by its gap, and the day moves on so that
// the limit of one prompt a day doesn't hide the next one.
TEST_F(PromptChainTest, ThePromptsComeInTheirOrderAtMostOneADay) {
    me()->setName("user1234");
    EXPECT_EQ(runChain(), CustomiseAccountScreenState::getInstance()) << "first, whatever the others' state";
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu");
    ASSERT_NE(dialogLayer(CustomiseAccountScreen::DIALOG_LAYER), nullptr) << "over the new main menu";

    // The same day nothing more: straight to the report step and on to the main menu.
    EXPECT_EQ(runChain(), MainScreenState::getInstance());

    // The cue offer shares the customise prompt's 30-day gap.
    me()->setName("Ann");
    // Thirty days after the customise prompt the shared gap has just run out. The chosen name
    // rules that prompt out, so the cue offer takes the turn and writes the shared date again.
    setDay(today() + 30);
    EXPECT_EQ(runChain(), CuePopupScreenState::getInstance()) << "fewer than two cues";
    EXPECT_EQ(getConfigInt(CustomiseAccountScreenState::PESTER_DATE, 0), today());

    // One day later the daily limit is over, but the cue offer is still inside its 30 days, so the
    // rating comes next.
    nextDay();
    EXPECT_EQ(runChain(), RateScreenState::getInstance());
    EXPECT_EQ(getConfigInt(RateHelper::RATE_PESTER_COUNT, 0), 1);
    EXPECT_EQ(getConfigInt(PesterHelper::LAST_PESTER_DATE, 0), today());

    // Status 1 takes the rating out of the chain, and the empty registration makes the services
    // update due. The like prompt is due as well but comes after it.
    setConfigInt(RateHelper::RATE_STATUS, 1, false);
    setConfigStr(DeviceNotificationHelper::REGISTRATION_ID_KEY, "", false);
    nextDay();
    EXPECT_EQ(runChain(), UpdateGooglePlayScreenState::getInstance()) << "no push registration";
    EXPECT_EQ(getConfigInt(UpdateGooglePlayScreenState::PESTER_DATE, 0), today());

    // With a registration stored again the update is no longer due, which leaves the like prompt.
    setConfigStr(DeviceNotificationHelper::REGISTRATION_ID_KEY, "device-1", false);
    nextDay();
    EXPECT_EQ(runChain(), LikeScreenState::getInstance());
    EXPECT_EQ(getConfigInt(LikeHelper::LIKE_PESTER_COUNT, 0), 1);

    setConfigInt(LikeHelper::LIKE_STATUS, 1, false);
    nextDay();
    EXPECT_EQ(runChain(), MainScreenState::getInstance()) << "nothing left to ask";
}

// Three passes run on the same day. The first two end in the menu without a prompt, so the daily
// limit is still unused when the third one expects the update.
TEST_F(PromptChainTest, TheServicesUpdateNeedsAStoreOtherThanAmazonAndNoRegistration) {
    setConfigInt(RateHelper::RATE_STATUS, 1, false);
    setConfigInt(LikeHelper::LIKE_STATUS, 1, false);
    // Dated today and read one day later, this is well inside the 30-day gap.
    setConfigInt(CustomiseAccountScreenState::PESTER_DATE, today(), false);  // no cue offer either
    setConfigStr(DeviceNotificationHelper::REGISTRATION_ID_KEY, "", false);
    storeType(STORE_AMAZON);
    setDay(today() + 1);
    EXPECT_EQ(runChain(), MainScreenState::getInstance());
    storeType(STORE_GOOGLE);
    // The limit lies between 4 and 5 matches: the same store and the same missing registration
    // give no prompt at 4 and one at 5.
    me()->setWins(4);
    EXPECT_EQ(runChain(), MainScreenState::getInstance()) << "4 matches are not enough";
    me()->setWins(5);
    EXPECT_EQ(runChain(), UpdateGooglePlayScreenState::getInstance());
}

TEST_F(PromptChainTest, AnUnknownRatingStatusIsAskedForAndThePassGoesOn) {
    setConfigInt(CustomiseAccountScreenState::PESTER_DATE, today(), false);
    // Zero stands for a status not known yet, unlike -1 for not rated and 1 for rated. The chain
    // asks the server and moves on to the like prompt without waiting.
    setConfigInt(RateHelper::RATE_STATUS, 0, false);
    setDay(today() + 1);
    EXPECT_EQ(runChain(), LikeScreenState::getInstance());
    // The scripted answer "r": false is stored as -1, so a later pass can offer the rating.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return getConfigInt(RateHelper::RATE_STATUS, 0) == -1; }));
    EXPECT_EQ(requests("GET", "/users/has_rated"), 1u);
}

TEST_F(PromptChainTest, TheBackKeyDoesNothingOnEitherStep) {
    EXPECT_EQ(PesterScreenState::getInstance()->back(), nullptr);
    EXPECT_EQ(ReportScreenState::getInstance()->back(), nullptr);
}

TEST_F(PromptChainTest, TheReportStepRefreshesWhatIsDueAndOpensTheLevelUpDialog) {
    setConfigInt(Player::VIEWED_XP_KEY, 0, false);
    // The 1100 XP against a viewed value of 0 make a level-up due. The two calls after it mark the
    // achievements and the matches as out of date, so the report step has both to fetch.
    me()->setXp(1100);
    Achievement::setShouldFetchAchievements();
    MatchController::getInstance()->forceInvalidate();
    ScreenState::changeState(ReportScreenState::getInstance());
    BasicScreen* dialog = dialogLayer(LevelUpDialog::DIALOG_LAYER, 300);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ScreenState::getCurrentState(), LevelUpDialogScreenState::getInstance());
    // The report step puts the main menu up before the dialog, so the menu is there when the
    // dialog closes.
    EXPECT_NE(dynamic_cast<MainScreen*>(BasicScreen::getCurrentScreen()), nullptr) << "built first";
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("GET", "/achievements") == 1; }));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("GET", "/matches") == 1; }));

    press(dialog, LevelUpDialogScreenState::CLOSE_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), MainScreenState::getInstance());
    // Nothing due any more: the report step goes straight to the menu it is on.
    ScreenState::changeState(ReportScreenState::getInstance());
    // Checked without a single step in between: with nothing due the state changes within the call
    // itself. The achievements count staying at 1 shows that the first pass cleared the mark.
    EXPECT_EQ(ScreenState::getCurrentState(), MainScreenState::getInstance());
    EXPECT_EQ(requests("GET", "/achievements"), 1u);
}

}  // namespace
}  // namespace pool::testing
