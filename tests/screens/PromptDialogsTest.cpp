// The prompt dialogs over the main menu and the fan page: when the customise prompt is due, each
// dialog's buttons with their analytics and requests, and the way on to the report step.
#include <gtest/gtest.h>

#include "model/Achievement.h"
#include "model/MatchController.h"
#include "net/platform/LikeHelper.h"
#include "net/platform/RateHelper.h"
#include "screens/MenuFixture.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/HelpFanScreen.h"
#include "screens/menu/HelpFanScreenState.h"
#include "screens/menu/LikeScreenState.h"
#include "screens/menu/PromptDialogs.h"
#include "screens/menu/RateScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/menu/SettingsScreenState.h"
#include "screens/menu/UpdateGooglePlayScreenState.h"
#include "screens/start/AccountSettingsScreenState.h"

namespace pool::testing {
namespace {

// Each test makes a prompt's state current with changeState, waits for its dialog layer over a
// hosted main menu, and then answers it. Calling execute or back directly shows which state is
// returned without entering it, while press carries the answer through, so the current state can
// be read afterwards. The prompt states and the report step are singletons that keep their values
// between uses, which is why the report step's force-show flag is set before it is checked.
// Requests are counted at a scripted peer and platform calls in a registry that is cleared where
// earlier calls would disturb a count.
class PromptDialogsTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        menu_ = hostScreen("main_menu");
    }

    // Opens the prompt over the menu and waits until its layer is up.
    BasicScreen* open(ScreenState* prompt, const std::string& layer) {
        // The result can be null if the layer does not come up, so tests assert on it before
        // looking up a button.
        ScreenState::changeState(prompt);
        return dialogLayer(layer);
    }
    // Asked of the current screen: a prompt's way on may have built the menu afresh.
    static bool layerUp(const std::string& name) {
        // With no current screen the answer is false, so a check that a layer is gone also passes
        // when no screen is up.
        BasicScreen* current = BasicScreen::getCurrentScreen();
        return current && current->getDialogLayer(name) != nullptr;
    }

    // The menu hosted last. The closing test replaces it every round and reads its enabled flag to
    // see whether the dialog holds it.
    QuillmoorScreen* menu_ = nullptr;
};

TEST_F(PromptDialogsTest, TheCustomisePromptWantsADefaultNameAndEnoughMatches) {
    // Twelve matches are above the limit found further down, so the name alone decides the cases
    // that follow.
    me()->setWins(12);
    // A default name is lower-case "user" followed by nothing but digits, or by nothing at all:
    // "user12a" fails on its last letter, "User12" on its capital and "username" on its letters.
    const std::pair<const char*, bool> names[] = {{"user", true},     {"user0", true},   {"user123", true},
                                                  {"user12a", false}, {"User12", false}, {"username", false}};
    for (const auto& [name, due] : names) {
        SCOPED_TRACE(name);
        me()->setName(name);
        EXPECT_EQ(CustomiseAccountScreenState::shouldShow(), due);
    }
    // A default name again, so the refusal below can come only from the account id.
    me()->setName("user1234");
    me()->setFacebookId("10001");
    EXPECT_FALSE(CustomiseAccountScreenState::shouldShow()) << "a social-network account";
    me()->setFacebookId("");
    // The limit is inclusive: 9 is refused, 10 is due.
    me()->setWins(9);
    EXPECT_FALSE(CustomiseAccountScreenState::shouldShow()) << "9 matches";
    me()->setWins(10);
    EXPECT_TRUE(CustomiseAccountScreenState::shouldShow());

    // Shown: not again for 30 days, and no other prompt today.
    ASSERT_NE(open(CustomiseAccountScreenState::getInstance(), CustomiseAccountScreen::DIALOG_LAYER), nullptr);
    EXPECT_EQ(getConfigInt(CustomiseAccountScreenState::PESTER_DATE, 0), today());
    EXPECT_EQ(getConfigInt(PesterHelper::LAST_PESTER_DATE, 0), today());
    // today() follows setDay, so the two steps add up: 29 days after the showing the prompt is
    // refused, and one day later, on day 30, it is due.
    setDay(today() + 29);
    EXPECT_FALSE(CustomiseAccountScreenState::shouldShow());
    setDay(today() + 1);
    EXPECT_TRUE(CustomiseAccountScreenState::shouldShow());
}

TEST_F(PromptDialogsTest, EachDialogClosesToTheReportStepShownAfresh) {
    struct Case {
        ScreenState* prompt;
        const char* layer;
        const char* close;
    };
    const Case cases[] = {{CustomiseAccountScreenState::getInstance(), CustomiseAccountScreen::DIALOG_LAYER,
                           CustomiseAccountScreenState::CLOSE_BUTTON},
                          {RateScreenState::getInstance(), RateScreen::DIALOG_LAYER, RateScreenState::CLOSE_BUTTON},
                          {LikeScreenState::getInstance(), LikeScreen::DIALOG_LAYER, LikeScreenState::CLOSE_BUTTON},
                          {UpdateGooglePlayScreenState::getInstance(), UpdateGooglePlayScreen::DIALOG_LAYER,
                           UpdateGooglePlayScreenState::CLOSE_BUTTON}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        // Every round starts from a newly hosted menu and the recorder state, so what the previous
        // round left behind cannot satisfy this round's checks.
        menu_ = hostScreen("main_menu");
        ScreenState::changeState(recorder_);
        BasicScreen* dialog = open(c.prompt, c.layer);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(menu_->isEnabled()) << "the menu waits under the dialog";
        // The device's back key while the dialog is disabled does nothing.
        dialog->setEnabled(false);
        // A state stays current by returning itself, so getting the prompt back means that nothing
        // closed.
        EXPECT_EQ(c.prompt->back(), c.prompt);
        dialog->setEnabled(true);

        // Cleared first, because the flag outlives a round: finding it true afterwards proves that
        // this close set it.
        ReportScreenState::getInstance()->setShouldForceShow(false);
        // The report step is returned but not entered here, so the flag is read just as closing
        // left it.
        EXPECT_EQ(c.prompt->execute(dynamic_cast<engine::MenuItem*>(dialog->getObject(c.close))),
                  ReportScreenState::getInstance());
        EXPECT_TRUE(ReportScreenState::getInstance()->shouldForceShow());
        EXPECT_FALSE(layerUp(c.layer));
        EXPECT_TRUE(menu_->isEnabled());
    }
}

TEST_F(PromptDialogsTest, TheRatingDialogLogsItsAnswerAndRatesThisVersion) {
    BasicScreen* dialog = open(RateScreenState::getInstance(), RateScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    // Drops the calls made while opening, so the event list holds only what the answers log.
    java::JavaRegistry::getInstance().clearCalls();
    // The back key closes without a word; the close button says no.
    ScreenState::changeState(RateScreenState::getInstance()->back());
    EXPECT_TRUE(customEvents().empty());
    // The back key has closed the dialog, so it is opened again and the button pointer is taken
    // from the new layer.
    dialog = open(RateScreenState::getInstance(), RateScreen::DIALOG_LAYER);
    press(dialog, RateScreenState::CLOSE_BUTTON);
    EXPECT_EQ(customEvents(), std::vector<std::string>{"af_rate af_success=n"});

    java::JavaRegistry::getInstance().clearCalls();
    MatchController::getInstance()->updateDataFromServer();  // leaves the list valid once answered
    // A busy server answers the rating late: what it counts is read again only after its answer.
    TestPeer::Reply late{200, "{}"};
    late.held = true;
    peer.script("POST", "/users/rate", late);
    dialog = open(RateScreenState::getInstance(), RateScreen::DIALOG_LAYER);
    press(dialog, RateScreenState::CONFIRM_BUTTON);
    // The version and the status are stored on the press itself: the server's reply is still held
    // at this point.
    EXPECT_EQ(getConfigInt(RateHelper::RATED_VERSION, 0), ServerRequest::getVersion());
    EXPECT_EQ(getConfigInt(RateHelper::RATE_STATUS, 0), 1);
    EXPECT_EQ(javaCalls("showAppStore"), 1u);
    EXPECT_EQ(customEvents(), std::vector<std::string>{"af_rate af_success=y"});
    EXPECT_FALSE(layerUp(RateScreen::DIALOG_LAYER));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("POST", "/users/rate") == 1; }));
    // The request has arrived but is unanswered; these 50 milliseconds give a fetch that comes too
    // early the chance to show up.
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_NE(MatchController::getInstance()->getStatus(), 0) << "not before the rating is answered";
    EXPECT_EQ(requests("GET", "/achievements"), 0u);
    peer.releaseHeld();
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("GET", "/achievements") == 1; }));
    // Status 0 marks the match list as due for a new fetch; the update at the start of this part
    // made it non-zero.
    EXPECT_EQ(MatchController::getInstance()->getStatus(), 0) << "the matches are fetched again";
}

TEST_F(PromptDialogsTest, LikingTellsTheServerOpensThePageAndLeadsOn) {
    BasicScreen* dialog = open(LikeScreenState::getInstance(), LikeScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    ReportScreenState::getInstance()->setShouldForceShow(false);
    // Executed directly, so the next state can be compared without the report step being entered.
    EXPECT_EQ(LikeScreenState::getInstance()->execute(
                  dynamic_cast<engine::MenuItem*>(dialog->getObject(LikeScreenState::CONFIRM_BUTTON))),
              ReportScreenState::getInstance());
    // Unlike closing, confirming leaves the flag as it was.
    EXPECT_FALSE(ReportScreenState::getInstance()->shouldForceShow());
    EXPECT_FALSE(layerUp(LikeScreen::DIALOG_LAYER));
    EXPECT_EQ(getConfigInt(LikeHelper::LIKE_STATUS, 0), 1);
    EXPECT_EQ(javaCalls("openUrl"), 1u);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("POST", "/users/like_facebook") == 1; }));
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("GET", "/achievements") == 1; }))
        << "the achievements are fetched once the like is answered";
}

TEST_F(PromptDialogsTest, TheServicesUpdateOpensTheStorePageAndClosesInOneStep) {
    BasicScreen* dialog = open(UpdateGooglePlayScreenState::getInstance(), UpdateGooglePlayScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    press(dialog, UpdateGooglePlayScreenState::CONFIRM_BUTTON);
    const auto urls = java::JavaRegistry::getInstance().callsTo("openUrl");
    // Must hold before the first call is indexed below.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(urls[0].args[0]), UpdateGooglePlayScreenState::DEFAULT_STORE_ADDRESS);
    EXPECT_FALSE(layerUp(UpdateGooglePlayScreen::DIALOG_LAYER));
    // Only leaving the dialog is checked; which state comes next is left open.
    EXPECT_NE(ScreenState::getCurrentState(), UpdateGooglePlayScreenState::getInstance());
}

TEST_F(PromptDialogsTest, ChoosingANameOpensTheAccountSettingsThatReturnToTheReportStep) {
    BasicScreen* dialog = open(CustomiseAccountScreenState::getInstance(), CustomiseAccountScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    press(dialog, CustomiseAccountScreenState::CONFIRM_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), AccountSettingsScreenState::getInstance());
    // The account settings find their way back through the stored state, so it must already name
    // the report step when they open.
    EXPECT_EQ(ScreenState::getStoredState(), ReportScreenState::getInstance());
}

TEST_F(PromptDialogsTest, TheFanPageLikesAndRatesInPlace) {
    HelpFanScreenState* fan = HelpFanScreenState::getInstance();
    ScreenState::changeState(fan);
    // The current screen is read anew each frame, as the view may change while loading. The limit
    // of 60 frames ends the wait if the button never appears.
    for (int i = 0; i < 60 && !BasicScreen::getCurrentScreen()->getObject(HelpFanScreenState::RATE_BUTTON); ++i)
        step();
    BasicScreen* page = BasicScreen::getCurrentScreen();
    ASSERT_EQ(ScreenState::getCurrentScreenName(), HelpFanScreen::SCREEN_NAME);
    java::JavaRegistry::getInstance().clearCalls();

    press(page, HelpFanScreenState::LIKE_BUTTON);
    press(page, HelpFanScreenState::FOLLOW_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), fan);
    // One event for two presses: following opens its page without logging anything.
    EXPECT_EQ(customEvents(), std::vector<std::string>{"liked_facebook"});
    EXPECT_EQ(javaCalls("openUrl"), 1u);
    EXPECT_EQ(javaCalls("openUrlWithBackup"), 1u);

    // Rating from the fan page tells the server twice, as the rating itself does once more.
    advance(0.2f);
    press(page, HelpFanScreenState::RATE_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), fan);
    EXPECT_EQ(getConfigInt(RateHelper::RATE_STATUS, 0), 1);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("POST", "/users/rate") == 2; }));
    // This request belongs to the earlier press of the like button; the count of one also shows
    // that rating adds no second like.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return requests("POST", "/users/like_facebook") == 1; }));

    // A dialog over the page keeps the back key from leaving it.
    page->setEnabled(false);
    // The page is disabled as an open dialog would leave it, so the state must return itself until
    // the page is enabled again.
    EXPECT_EQ(fan->back(), fan);
    page->setEnabled(true);
    EXPECT_EQ(fan->back(), SettingsScreenState::getInstance());
}

}  // namespace
}  // namespace pool::testing
