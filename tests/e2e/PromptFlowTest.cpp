// The prompts and the level-up dialog in the whole game against the local server: each dialog
// drawn over a screen and answered by touch, the server keeping the rating and the like.
#include <gtest/gtest.h>

#include <string>

#include "core/ConfigStore.h"
#include "model/Achievement.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "net/ServerClientFixture.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "screens/competition/AchievementScreenState.h"
#include "screens/competition/LeagueInformationScreen.h"
#include "screens/competition/LeagueInformationScreenState.h"
#include "screens/competition/LevelUpDialog.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/CustomiseAccountScreenState.h"
#include "screens/menu/LikeScreenState.h"
#include "screens/menu/PromptDialogs.h"
#include "screens/menu/RateScreenState.h"
#include "screens/menu/UpdateGooglePlayScreenState.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

// Signs a guest in and rests on the clear-table screen, so each dialog has a drawn screen beneath
// it and a known state to go back to. Tests of the prompts and the level-up dialog go through
// open(), which switches state, waits for the named button and takes the picture; the test then
// presses a button and waits for the effect. What the server has stored is read by serverSays()
// over a connection of its own, not from the client's state. The achievement list is instead
// filled from a response built in the test.
class PromptFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        ASSERT_TRUE(untilStartedUp());
        bool signedUp = false;
        // The flag only tells that an answer came, with or without an error; whether the sign-up
        // worked is settled by the isLoggedIn check below.
        ServerRequest::signupGuest([&](WebResponse*) { signedUp = true; });
        ASSERT_TRUE(until([&] { return signedUp; }));
        ASSERT_TRUE(ServerRequest::isLoggedIn());
        // A screen to show the dialogs over.
        ScreenState::changeState(ClearTableScreenState::getInstance());
        ASSERT_TRUE(untilShown("btn_back"));
    }

    // The server's answer to one of the account's yes-or-no questions.
    bool serverSays(const std::string& path, const char* member) {
        // A separate client that blocks until the server answers. It borrows the game's session
        // token, so the question is asked about the account signed in here and needs SetUp to have
        // finished.
        httplib::Client client("127.0.0.1", server().port());
        const std::string query = "/" + path + "?api=20&auth_token=" + getConfigStr(ServerRequest::SESSION_KEY, "");
        auto answer = client.Get(query.c_str());
        // A failed connection, a status other than 200 and an absent member all count as no. The
        // match is on plain text without spaces: for member r the body must contain "r":true
        // exactly.
        return answer && answer->status == 200 && answer->body.find(std::string("\"") + member + "\":true") !=
                                                       std::string::npos;
    }

    // Opens the prompt, waits until its confirm button is drawn, and pictures it.
    void open(ScreenState* prompt, const std::string& button, const std::string& picture) {
        // The assertion below returns from this helper alone, not from the test that called it,
        // which is also why the helper returns void.
        ScreenState::changeState(prompt);
        ASSERT_TRUE(untilShown(button)) << shownNames();
        seconds(0.2f);
        screenshot(picture);
    }
};

TEST_F(PromptFlowTest, TheLevelUpDialogShowsTheRiseAndItsCloseIsSeenOnce) {
    // With the viewed XP put back to 0, the whole climb to 1100 counts as unseen, whatever the
    // stored value was.
    setConfigInt(Player::VIEWED_XP_KEY, 0, false);
    Player::getCurrentPlayer()->setXp(1100);  // level 1 to level 4
    LevelUpDialogScreenState* levelUp = LevelUpDialogScreenState::getInstance();
    // Set before the dialog opens, because this is the state its close button leads to, as checked
    // after the press.
    levelUp->storeCurrentStateAsPreviousState(ClearTableScreenState::getInstance());
    open(levelUp, LevelUpDialogScreenState::CLOSE_BUTTON, "level-up.png");
    ASSERT_TRUE(press(LevelUpDialogScreenState::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == ClearTableScreenState::getInstance(); }));
    // The XP is still 1100 here, so the answer turns false because the rise has been seen, not
    // because the XP went down.
    EXPECT_FALSE(Player::hasLevelledUp());
    EXPECT_FALSE(isShown(LevelUpDialogScreenState::CLOSE_BUTTON));

    // The next rise opens the league while its season is new: the invitation instead of a cue.
    Player::getCurrentPlayer()->setXp(3900);  // level 6
    // Set before the dialog is opened, so that the season is already in place when it is drawn
    // with the league button.
    Conference::setCurrentSeasonNum(5);
    levelUp->storeCurrentStateAsPreviousState(ClearTableScreenState::getInstance());
    open(levelUp, LevelUpDialogScreenState::LEAGUE_BUTTON, "level-up-league.png");
    ASSERT_TRUE(press(LevelUpDialogScreenState::LEAGUE_BUTTON));
    ASSERT_TRUE(untilScreen(LeagueInformationScreen::SCREEN_NAME));
    // Leaving through the league button marks the rise as seen too, just as closing does.
    EXPECT_FALSE(Player::hasLevelledUp());
    // Its back leads where closing the dialog would have.
    ASSERT_TRUE(untilShown(LeagueInformationScreenState::BACK_BUTTON));
    seconds(0.5f);
    ASSERT_TRUE(press(LeagueInformationScreenState::BACK_BUTTON));
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == ClearTableScreenState::getInstance(); }));
}

TEST_F(PromptFlowTest, EachPromptIsDrawnAndClosesByTouch) {
    open(CustomiseAccountScreenState::getInstance(), CustomiseAccountScreenState::CONFIRM_BUTTON,
         "prompt-customise-account.png");
    ASSERT_TRUE(press(CustomiseAccountScreenState::CLOSE_BUTTON));
    // The first prompt has to be gone before the next one is opened. The confirm button, which
    // open() waited for, serves as the sign of it.
    EXPECT_TRUE(until([] { return !isShown(CustomiseAccountScreenState::CONFIRM_BUTTON); }));

    open(UpdateGooglePlayScreenState::getInstance(), UpdateGooglePlayScreenState::CONFIRM_BUTTON,
         "prompt-services-update.png");
    ASSERT_TRUE(press(UpdateGooglePlayScreenState::CLOSE_BUTTON));
    EXPECT_TRUE(until([] { return !isShown(UpdateGooglePlayScreenState::CONFIRM_BUTTON); }));
}

TEST_F(PromptFlowTest, RatingAndLikingAreKeptByTheServer) {
    // Asked before the prompt opens, so that a yes afterwards can be put down to the press.
    EXPECT_FALSE(serverSays("users/has_rated", "r"));
    open(RateScreenState::getInstance(), RateScreenState::CONFIRM_BUTTON, "prompt-rate.png");
    ASSERT_TRUE(press(RateScreenState::CONFIRM_BUTTON));
    // Asked again on each try, since the rating may still be on its way to the server when the
    // press returns.
    EXPECT_TRUE(until([&] { return serverSays("users/has_rated", "r"); }));

    // The like is a question of its own, with its own path and member, and is still unanswered
    // after the rating.
    EXPECT_FALSE(serverSays("users/has_liked_facebook", "l"));
    open(LikeScreenState::getInstance(), LikeScreenState::CONFIRM_BUTTON, "prompt-like.png");
    ASSERT_TRUE(press(LikeScreenState::CONFIRM_BUTTON));
    EXPECT_TRUE(until([&] { return serverSays("users/has_liked_facebook", "l"); }));
}

TEST_F(PromptFlowTest, TheAchievementListIsDrawn) {
    // A daily goal, one to claim, one under way, one done, one with more tiers than markers.
    auto* response = new WebResponse(
        "achievements", "", new Json::Value(parseJson(R"({"lu": 1, "ac": {"d": 2, "na": [
            {"id": 40, "bt": 0, "bc": 100, "xp": 10, "t": 1, "c": 0, "v": 1},
            {"id": 3, "bt": 1, "bc": 50, "xp": 20, "t": 3, "c": 1, "v": 1},
            {"id": 4, "bt": 2, "bc": 80, "xp": 30, "t": 4, "c": 2, "v": 1},
            {"id": 5, "bt": 0, "bc": 20, "xp": 5, "t": 2, "c": 3, "v": 1},
            {"id": 6, "bt": 0, "bc": 10, "xp": 5, "t": 7, "c": 4, "v": 1}],
          "ua": [{"id": 3, "p": 12, "ct": 1}, {"id": 4, "p": 6, "ct": 0}, {"id": 5, "p": 9, "ct": 2},
                 {"id": 6, "p": 3, "ct": 2}]}})")),
        WebResponseType::JSON, 200);
    // Handing the response straight to the handler fixes the list's content, so the picture does
    // not depend on the server's own achievements.
    Achievement::handleResponse(response);
    // Gives up the reference the test got from new, only after the handler has finished reading.
    response->release();
    // Remembers the clear-table state before the switch; the back button pressed below returns to
    // it.
    ScreenState::storeCurrentState();
    ScreenState::changeState(AchievementScreenState::getInstance());
    // The suffix is the achievement's id: 3 is the one to claim in the data above, so its button
    // shows that the handled response reached the drawn list.
    ASSERT_TRUE(untilShown("claim_3")) << shownNames();
    seconds(0.3f);
    screenshot("achievement-list.png");
    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() == ClearTableScreenState::getInstance(); }));
}

}  // namespace
}  // namespace pool::testing
