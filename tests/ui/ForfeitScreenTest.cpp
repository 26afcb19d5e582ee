// The forfeit popup: its text by kind of match, forfeit against refusal, the three outcomes,
// cancel and the back key, a failed answer, and where it opens.
#include <gtest/gtest.h>

#include "screens/competition/KnockoutTournamentScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/minigames/MiniGameCompetitionSelectionScreenState.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "screens/play/ForfeitScreen.h"
#include "screens/play/ForfeitScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "ui/MatchPopupFixture.h"

namespace pool {
namespace {

// Opens the forfeit popup for matches in different states, presses its buttons and checks the
// request sent, the notices shown and the state reached. openOverTable() lays the table, stores
// its state as the place to return to, hands the match to the popup's state and then enters it;
// that order matters because cancel goes back to the stored state. A scripted peer answers the
// request, and the answer decides whether the match list, an ad, a competition's list or an error
// comes next. Scripts must be in place before the button is pressed.
constexpr int KNOCKOUT_PLAY = 1001;
// A forfeit in this state leads to the mini game selection, and in the knockout state above to the
// tournament's screen; neither shows the success notice.
constexpr int CLEAR_TABLE_PLAY = 5001;

class ForfeitScreenTest : public testing::MatchPopupFixture {
  protected:
    void SetUp() override {
        MatchPopupFixture::SetUp();
        addText("msg_match_forfeit", "en", "Forfeiting...");
        addText("msg_match_forfeited", "en", "Forfeited.");
        addText("msg_server_answer_unreadable", "en", "Unreadable.");
    }

    // The popup over the turn's table, as the play controller opens it.
    BasicScreen* openOverTable(Match* match) {
        ScreenState::changeState(PlayScreenState::getInstance());
        // Makes the turn's table the return state. It has to happen while that state is still
        // current, before the popup's own state takes its place.
        ScreenState::storeCurrentState();
        ForfeitScreenState::getInstance()->setMatch(match);
        ScreenState::changeState(ForfeitScreenState::getInstance());
        until([] { return dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME) != nullptr; });
        return dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME);
    }

    static ScreenState* state() { return ScreenState::getCurrentState(); }
};

TEST_F(ForfeitScreenTest, AKnockoutMatchNamesTheTournamentAndEveryOtherTheGame) {
    // Cancel at the end of the loop body closes the popup, so the second match starts from the
    // table rather than from an open popup.
    for (const int stateId : {BREAK, KNOCKOUT_PLAY}) {
        SCOPED_TRACE(stateId);
        BasicScreen* popup = openOverTable(addMatch(stateId));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay") << "the table stays under it";
        const bool knockout = stateId == KNOCKOUT_PLAY;
        // The two checks mirror each other: with a match in the knockout state the tournament text
        // exists and the game text does not, and with the plain one it is the other way round.
        EXPECT_EQ(popup->getObject(ForfeitScreen::GAME_TEXT) != nullptr, !knockout);
        EXPECT_EQ(popup->getObject(ForfeitScreen::TOURNAMENT_TEXT) != nullptr, knockout);
        ASSERT_NE(popup->getObject(ForfeitScreen::BACKGROUND), nullptr);
        EXPECT_EQ(popup->getObject(ForfeitScreen::BACKGROUND)->getLocalZOrder(), 99) << "one below the images";
        ASSERT_TRUE(press(popup, ForfeitScreenState::CANCEL_BUTTON));
        EXPECT_EQ(state(), PlayScreenState::getInstance());
    }
}

// Forfeiting loses the match: its button wears the dangerous (red) face, keeping on playing the
// safe (blue) one.
TEST_F(ForfeitScreenTest, ForfeitLooksDangerousAndKeepingOnPlayingSafe) {
    BasicScreen* popup = openOverTable(addMatch(BREAK));
    ASSERT_NE(popup, nullptr);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // Gives the frame shown by the button's normal image, or null if the button is missing or is
    // not built from sprites. Frames are compared by pointer, so the button must use the very
    // frame held in the cache.
    auto face = [&](const char* button) -> engine::SpriteFrame* {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(popup->getObject(button));
        auto* image = item ? dynamic_cast<engine::Sprite*>(item->getNormalImage()) : nullptr;
        return image ? image->getSpriteFrame() : nullptr;
    };
    // Without this check a missing frame and a missing button would both be null, and the
    // comparison below would pass with nothing on the screen.
    ASSERT_NE(cache->getSpriteFrameByName("btn_forfeit_danger_unpressed.png"), nullptr);
    EXPECT_EQ(face(ForfeitScreen::CONFIRM_BUTTON), cache->getSpriteFrameByName("btn_forfeit_danger_unpressed.png"));
    EXPECT_EQ(face(ForfeitScreen::CANCEL_BUTTON), cache->getSpriteFrameByName("btn_forfeit_safe_unpressed.png"));
}

TEST_F(ForfeitScreenTest, AnOpenInvitationIsRefusedAStartedMatchForfeitedAndTheNextScreenSaysSo) {
    struct Case {
        const char* name;
        int stateId;
        const char* path;
        const char* answer;
    };
    // The match's state chooses the request: an invitation nobody has taken up is sent to the
    // reject path, a running match to the forfeit path. The 40 at the end of both paths is the
    // match's id.
    const Case cases[] = {
        {"open invitation", INVITATION, "/reject/40", R"("ms": 501, "cui": 7)"},
        {"started match", BREAK, "/forfeit/40", R"("ms": 401, "cui": 9, "wui": 9, "lmn": 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Match* match = addMatch(c.stateId);
        // The same move number as "lmn" in the started match's answer, so that answer brings no
        // newer move.
        match->setLastMoveNum(3);
        BasicScreen* popup = openOverTable(match);
        ASSERT_NE(popup, nullptr);
        peer.script("PUT", c.path, {{200, listAnswer(c.answer)}});
        ASSERT_TRUE(press(popup, ForfeitScreenState::FORFEIT_BUTTON));
        // Read straight after the press, before any further step, so the waiting text must be up
        // before the answer is handled.
        EXPECT_EQ(shownDialog(popup)->text, "Forfeiting...");
        // While the request is under way back() names the popup's own state, so the key cannot
        // leave the match half forfeited.
        EXPECT_EQ(ForfeitScreenState::getInstance()->back(), ForfeitScreenState::getInstance())
            << "the back key waits for the answer";
        ASSERT_TRUE(until(showsMatchList)) << "the match list's own view";
        EXPECT_EQ(peer.count(c.path), 1u);
        // The notice has moved on to the view that is now current; the popup that showed the
        // waiting text is gone, as the check on its layer confirms.
        ASSERT_NE(shownDialog(current()), nullptr) << "on the first screen after the forfeit";
        EXPECT_EQ(shownDialog(current())->text, "Forfeited.");
        EXPECT_EQ(shownDialog(current())->kind, BasicScreen::SUCCESS_DIALOG);
        EXPECT_FLOAT_EQ(shownDialog(current())->duration, 3.0f);
        EXPECT_EQ(dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME), nullptr);
        // Outlasts the notice's 3.0 s, so the next case cannot mistake it for its own.
        advance(3.1f);
    }
}

TEST_F(ForfeitScreenTest, AForfeitThatAsksForAnInterstitialShowsItBeforeTheMatchList) {
    // A live match forfeited: its new state asks for the ad after the match.
    BasicScreen* popup = openOverTable(addMatch(LIVE_BREAK));
    ASSERT_NE(popup, nullptr);
    // The state id in this answer differs from the one the match had when the popup opened, and it
    // is the new one that asks for the ad.
    peer.script("PUT", "/forfeit/40", {{200, listAnswer(R"("ms": 2201, "cui": 9, "wui": 9)")}});
    ASSERT_TRUE(press(popup, ForfeitScreenState::FORFEIT_BUTTON));
    // No ad is prepared here, so the ad controller goes on to where it returns at once.
    ASSERT_TRUE(until(showsMatchList)) << "the match list's own view";
    EXPECT_EQ(ScreenState::getStoredState(), LeagueMatchesScreenState::getInstance()) << "where the ad returns";
    ASSERT_NE(shownDialog(current()), nullptr) << "the notice on the match list after the ad";
    // The notice has to survive the detour through the ad controller and appear on the view after
    // it, not be used up on the way.
    EXPECT_EQ(shownDialog(current())->text, "Forfeited.");
}

TEST_F(ForfeitScreenTest, AForfeitedTournamentOrEventMatchGoesToItsListWithoutTheNotice) {
    struct Case {
        int stateId;
        ScreenState* next;
    };
    // Both matches are answered with their own state id, so the different lists come from the kind
    // of match and not from a change of state.
    for (const Case& c : {Case{KNOCKOUT_PLAY, KnockoutTournamentScreenState::getInstance()},
                          Case{CLEAR_TABLE_PLAY, MiniGameCompetitionSelectionScreenState::getInstance()}}) {
        SCOPED_TRACE(c.stateId);
        BasicScreen* popup = openOverTable(addMatch(c.stateId));
        ASSERT_NE(popup, nullptr);
        // For the knockout match the pieces join to "ms": 1001, "cui": 7, which listAnswer then
        // wraps into a whole reply.
        peer.script("PUT", "/forfeit/40", {{200, listAnswer(R"("ms": )" + std::to_string(c.stateId) + R"(, "cui": 7)")}});
        ASSERT_TRUE(press(popup, ForfeitScreenState::FORFEIT_BUTTON));
        ASSERT_TRUE(until([&] { return state() == c.next; }));
        // The list may cover itself with its own wait while it loads; the forfeit's notice is not shown.
        const BasicScreen::Dialog* dialog = shownDialog(current());
        // The message reads the dialog's text even though the pointer may be null. It is evaluated
        // only when the check fails, and the check can fail only with a dialog present.
        EXPECT_TRUE(dialog == nullptr || dialog->kind != BasicScreen::SUCCESS_DIALOG) << dialog->text;
    }
}

TEST_F(ForfeitScreenTest, CancelReturnsToTheMatchAndLetsItGoAndAFailedAnswerKeepsThePopup) {
    Match* match = addMatch(BREAK);
    BasicScreen* popup = openOverTable(match);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ForfeitScreenState::getInstance()->getMatch(), match);
    // Counted while the popup's state still holds the match, so that the count at the end can show
    // exactly one reference given back.
    const unsigned held = match->getReferenceCount();

    // The status is 200 and the body is not JSON, so the failure comes from reading the answer and
    // not from the transport.
    peer.script("PUT", "/forfeit/40", {{200, "not json", "text/plain"}});
    ASSERT_TRUE(press(popup, ForfeitScreenState::FORFEIT_BUTTON));
    ASSERT_TRUE(until([&] { return shownDialog(popup) && shownDialog(popup)->kind == BasicScreen::ERROR_DIALOG; }));
    EXPECT_EQ(shownDialog(popup)->text, "Unreadable.");
    // A failed answer leaves the popup open with its match, and the key press below shows that the
    // back key works again once the wait is over.
    EXPECT_EQ(state(), ForfeitScreenState::getInstance());
    advance(3.1f);

    // The device's back key cancels like the button.
    current()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(state(), PlayScreenState::getInstance());
    EXPECT_EQ(dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME), nullptr);
    EXPECT_EQ(ForfeitScreenState::getInstance()->getMatch(), nullptr);
    // Leaving by cancel clears the state's match and drops one reference, so the popup's state
    // does not keep a match alive after it closes.
    EXPECT_EQ(match->getReferenceCount(), held - 1);
}

TEST_F(ForfeitScreenTest, OpenedAwayFromTheTableItBuildsTheReturnStatesViewUnderIt) {
    ScreenState::changeState(ChatScreenState::getInstance());
    // The return state is set to something other than the chat that was just open, so the view
    // built under the popup tells which of the two it followed.
    ScreenState::storeState(LeagueMatchesScreenState::getInstance());
    ForfeitScreenState::getInstance()->setMatch(addMatch(BREAK));
    ScreenState::changeState(ForfeitScreenState::getInstance());
    ASSERT_TRUE(until([] { return dialogLayer(ForfeitScreen::DIALOG_LAYER_NAME) != nullptr; }));
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "main_menu");
    EXPECT_EQ(state(), ForfeitScreenState::getInstance());
}

}  // namespace
}  // namespace pool
