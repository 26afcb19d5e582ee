// The invitation popup: where it opens, accept (to the toss over a new table), decline (back,
// with the match list refreshed), close, and failed answers.
#include <gtest/gtest.h>

#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/AcceptDeclineScreen.h"
#include "screens/play/AcceptDeclineScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "ui/MatchPopupFixture.h"

namespace pool {
namespace {

// Runs the invitation popup against a scripted peer: a test opens it over another state, presses a
// button and waits until the state, the dialog or the request count shows the outcome. openFrom()
// prepares the usual opening, and closing or declining leads back to the state it stored. The
// popup is a dialog layer over current(), so the tests check both the popup and the screen beneath
// it. Replies are scripted before the press that sends the request.
class AcceptDeclineScreenTest : public testing::MatchPopupFixture {
  protected:
    void SetUp() override {
        MatchPopupFixture::SetUp();
        addText("msg_match_accepting", "en", "Accepting...");
        addText("msg_match_refusing", "en", "Declining...");
        // The key ends in the error code that the scripted 409 replies carry, which is how the
        // error dialog comes to show this text.
        addText("error_10302", "en", "Not now.");
        addText("msg_server_answer_unreadable", "en", "Unreadable.");
    }

    // The popup opened from the given state, which stores itself as the return state first.
    BasicScreen* openFrom(ScreenState* from) {
        ScreenState::changeState(from);
        if (from == LeagueMatchesScreenState::getInstance()) {
            // The list loads its view and refreshes behind a wait before a row can be tapped.
            peer.script("GET", "/matches", {{200, R"({"lu": 4, "m": []})"}});
            until([] { return showsMatchList() && current()->isEnabled(); });
        }
        // Must run while the originating state is still current; after the change below, the
        // popup's own state would be stored as the place to return to.
        ScreenState::storeCurrentState();
        addMatch(INVITATION);
        ScreenState::changeState(AcceptDeclineScreenState::getInstance());
        // If the layer does not appear before the wait gives up, the function returns null, so
        // callers assert the result before using it.
        until([] { return dialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME) != nullptr; });
        return dialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME);
    }

    static ScreenState* state() { return ScreenState::getCurrentState(); }
};

TEST_F(AcceptDeclineScreenTest, FromTheMatchListItNamesTheOpponentAndAcceptingLeadsToTheTossOverANewTable) {
    BasicScreen* popup = openFrom(LeagueMatchesScreenState::getInstance());
    ASSERT_NE(popup, nullptr);
    // Kept to tell the views apart later: accepting must replace this screen, whereas declining
    // must leave the same one in place.
    BasicScreen* list = current();
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu") << "the match list stays under it";
    EXPECT_TRUE(showsText(popup, "Rival Rob"));
    EXPECT_FALSE(list->isEnabled());

    peer.script("PUT", "/accept/40", {{200, listAnswer(R"("ms": 201, "cui": 7, "ct": true)")}});
    ASSERT_TRUE(press(popup, AcceptDeclineScreenState::ACCEPT_BUTTON));
    ASSERT_NE(shownDialog(popup), nullptr);
    EXPECT_EQ(shownDialog(popup)->text, "Accepting...");
    // back() returns the state to go to, so getting the popup's own state means that it stays
    // open.
    EXPECT_EQ(AcceptDeclineScreenState::getInstance()->back(), AcceptDeclineScreenState::getInstance())
        << "the back key waits for the answer";

    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    EXPECT_EQ(peer.count("/accept/40"), 1u);
    EXPECT_NE(current(), list) << "a new table under the toss";
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay");
}

TEST_F(AcceptDeclineScreenTest, DecliningReturnsAndRefreshesTheMatchListOnceItIsShownAgain) {
    BasicScreen* popup = openFrom(LeagueMatchesScreenState::getInstance());
    ASSERT_NE(popup, nullptr);
    BasicScreen* list = current();
    // Opening from the list has already fetched it, so the refresh is measured as one request more
    // than this count.
    const size_t fetched = peer.count("/matches");
    peer.script("PUT", "/reject/40", {{200, listAnswer(R"("ms": 501, "cui": 7)")}});
    ASSERT_TRUE(press(popup, AcceptDeclineScreenState::REFUSE_BUTTON));
    EXPECT_EQ(shownDialog(popup)->text, "Declining...");
    ASSERT_TRUE(until([] { return state() == LeagueMatchesScreenState::getInstance(); }));
    EXPECT_EQ(current(), list) << "the list's view stays";
    EXPECT_EQ(dialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME), nullptr);
    // Fetched again behind its wait, which the answer ends.
    EXPECT_TRUE(until([&] { return peer.count("/matches") == fetched + 1 && current()->isEnabled(); }))
        << "the list is fetched again";
    EXPECT_EQ(shownDialog(current()), nullptr);
}

TEST_F(AcceptDeclineScreenTest, AFailedAnswerEndsTheWaitAndShowsTheErrorAndThePopupStays) {
    struct Case {
        const char* name;
        const char* button;
        const char* path;
        testing::TestPeer::Reply reply;
        const char* error;
    };
    // The cases cover two kinds of failure. A 409 with a known code shows that code's text, while
    // a 200 whose body is HTML shows the unreadable-answer text, so the status alone does not make
    // an answer a success.
    const Case cases[] = {
        {"refused accept", AcceptDeclineScreenState::ACCEPT_BUTTON, "/accept/40", {409, R"({"error": 10302})"}, "Not now."},
        {"unreadable accept", AcceptDeclineScreenState::ACCEPT_BUTTON, "/accept/40",
         {200, "<html>busy</html>", "text/html"}, "Unreadable."},
        {"refused decline", AcceptDeclineScreenState::REFUSE_BUTTON, "/reject/40", {409, R"({"error": 10302})"}, "Not now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicScreen* popup = openFrom(LeagueMatchesScreenState::getInstance());
        ASSERT_NE(popup, nullptr);
        peer.script("PUT", c.path, c.reply);
        ASSERT_TRUE(press(popup, c.button));
        // The press first brings up the waiting dialog, so a dialog being shown is not enough: its
        // kind must be the error one. The null check covers moments with no dialog at all.
        ASSERT_TRUE(until([&] { return shownDialog(popup) && shownDialog(popup)->kind == BasicScreen::ERROR_DIALOG; }));
        EXPECT_EQ(shownDialog(popup)->text, c.error);
        EXPECT_FLOAT_EQ(shownDialog(popup)->duration, 3.0f);
        EXPECT_EQ(state(), AcceptDeclineScreenState::getInstance());
        EXPECT_EQ(AcceptDeclineScreenState::getInstance()->back(), AcceptDeclineScreenState::getInstance());
        // After 3 s the popup takes another answer, or closes.
        advance(3.1f);
        // The 3.1 s advanced are just past the dialog's 3.0 s duration.
        EXPECT_EQ(shownDialog(popup), nullptr);
        EXPECT_TRUE(popup->isEnabled());
        // Closing also puts the list back as the current state before the next case opens its
        // popup.
        ASSERT_TRUE(press(popup, AcceptDeclineScreenState::CLOSE_BUTTON));
        EXPECT_EQ(state(), LeagueMatchesScreenState::getInstance());
    }
}

TEST_F(AcceptDeclineScreenTest, ClosingOverTheAfterTurnTableMakesThePreviousMatchCurrentAgain) {
    addMatch(BREAK, OPPONENT, 12);
    // Match 12 is named as the previous one before openFrom() adds the invitation, which takes
    // over as the current match. Closing must then switch back from the invitation to 12.
    AcceptDeclineScreenState::getInstance()->setPreviousMatchId(12);
    BasicScreen* popup = openFrom(PlayCompletedScreenState::getInstance());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay") << "the table stays under it";
    ASSERT_TRUE(press(popup, AcceptDeclineScreenState::CLOSE_BUTTON));
    EXPECT_EQ(state(), PlayCompletedScreenState::getInstance());
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 12);
    // Holds only because this opening skips the match list, which would fetch /matches. The check
    // therefore has to come before the second openFrom() below.
    EXPECT_EQ(peer.received().size(), 0u) << "closing answers nothing";

    // Over the match list the invitation stays the current match; the back key closes as well.
    popup = openFrom(LeagueMatchesScreenState::getInstance());
    ASSERT_NE(popup, nullptr);
    // The key is released on the screen under the popup, and still it is the popup that closes.
    current()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(state(), LeagueMatchesScreenState::getInstance());
    // The previous match set earlier is not applied a second time: the current match is the
    // invitation, not 12.
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), MATCH_ID);
}

TEST_F(AcceptDeclineScreenTest, FromAnotherScreenTheMainMenuIsBuiltUnderItAndAMissingOpponentIsNamedAnyway) {
    // The opening steps are written out here because openFrom() adds the invitation with its
    // default opponent, and this test needs the unknown id 555.
    ScreenState::changeState(ChatScreenState::getInstance());
    ScreenState::storeCurrentState();
    addMatch(INVITATION, ME, MATCH_ID, 555);  // nobody the registry knows
    ScreenState::changeState(AcceptDeclineScreenState::getInstance());
    ASSERT_TRUE(until([] { return dialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME) != nullptr; }));
    // The chat screen is replaced by the main menu as the view beneath, while the current state
    // remains the popup's.
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu");
    EXPECT_EQ(state(), AcceptDeclineScreenState::getInstance()) << "the menu's controller does not become current";
    // With no player found for 555, the popup still opens and shows the placeholder name.
    EXPECT_TRUE(showsText(dialogLayer(AcceptDeclineScreen::DIALOG_LAYER_NAME), Player::PLACEHOLDER_NAME));
}

}  // namespace
}  // namespace pool
