// The result popup: what it shows by outcome, the sound, the archive and save, the popup count,
// the buttons that follow the match, the rematch routes and failures, sharing, and closing.
#include <gtest/gtest.h>

#include <json/reader.h>

#include "core/ConfigStore.h"
#include "engine/scene/ParticleSystem.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "model/AdDisplayStrategy.h"
#include "screens/competition/LevelUpDialogScreenState.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreen.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/PlayCompletedScreenState.h"
#include "screens/play/ReplayFullGameScreenState.h"
#include "screens/social/ChatScreenState.h"
#include "ui/MatchPopupFixture.h"

namespace pool {
namespace {

// Plays finished matches into the result popup and reads back what it leaves in the scene, the
// sounds, the recorded Java calls, the configuration and the scripted server. finished() registers
// a match and makes it current, then open() enters the table's state and the popup's state and
// steps frames until the popup is up, so the two are called in that order. From there press() taps
// a button, and the test looks at the current state to see where it led. Recorded calls and sounds
// pile up within a test, so checks read the newest entry or a running total.
const std::string ANALYTICS = java::classPath("analytics/AnalyticsAdapter");
const std::string FACEBOOK = java::classPath("web/FacebookAdapter");

class MatchOverScreenTest : public testing::MatchPopupFixture {
  protected:
    void SetUp() override {
        MatchPopupFixture::SetUp();
        java::registerValue(ANALYTICS, "log", "(ILjava/lang/String;)V", java::JValue{});
        java::registerValue(FACEBOOK, "publishFeedDialog", "(Ljava/lang/String;)V", java::JValue{});
        java::JavaRegistry::getInstance().setRecording(true);
        // The digit at the end of the key is the match outcome type: finished() sets 1 or 0, and
        // the forfeit case sets 2.
        addText("pos_result_notification_1", "en", "You won the match!");
        addText("pos_result_notification_0", "en", "Better luck next time.");
        addText("pos_result_notification_2", "en", "They gave up.");
        addText("msg_add_xp", "en", "+%1 XP");
        addText("loc_streak", "en", "Streak x%1");
        addText("msg_match_start", "en", "Starting...");
        addText("msg_match_rematch_invite", "en", "Invitation sent.");
        addText("fb_match_share_name", "en", "I beat %1!");
        addText("error_10307", "en", "Not yourself.");
    }

    // A finished match with its rewards; winner ME or OPPONENT.
    Match* finished(int stateId, int winner, int mover = ME) {
        // The id is the default 40, so a second call in one test registers a new Match under the
        // same id.
        Match* match = addMatch(stateId, mover);
        match->setWinningUserId(winner);
        match->setMatchOutcomeType(winner == ME ? 1 : 0);
        // The sums differ from the single amounts, 12 + 5 = 17 points and 50 + 15 = 65 experience,
        // so a popup that shows one part alone fails.
        match->setMatchOutcomePoint(12);
        match->setStreakAmount(3);
        match->setStreakPoint(5);
        match->setCreditReward(25);
        match->setMatchOutcomeXp(50);
        match->setStreakXp(15);
        return match;
    }

    // The popup opened as the play controllers open it, over their table.
    MatchOverScreen* open() {
        ScreenState::changeState(PlayCompletedScreenState::getInstance());
        ScreenState::changeState(MatchOverScreenState::getInstance());
        MatchOverScreen* popup = nullptr;
        // The layer is looked up anew on each frame, since it may come some frames after the state
        // change. If the wait runs out without one, popup stays null, and the tests assert on that
        // before they use it.
        until([&] {
            popup = dynamic_cast<MatchOverScreen*>(dialogLayer(MatchOverScreen::DIALOG_LAYER_NAME));
            return popup && popup->isEnabled();
        });
        return popup;
    }

    // False for a disabled button and also for a missing one, so EXPECT_FALSE on it does not tell
    // the two apart.
    static bool enabled(BasicScreen* popup, const char* name) {
        auto* item = dynamic_cast<engine::MenuItem*>(popup->getObject(name));
        return item && item->isEnabled();
    }

    // Counts all calls recorded since SetUp, not since the last popup. The name is compared with
    // the second argument of log; the int before it is ignored.
    static int analyticsEvents(const std::string& name) {
        int count = 0;
        for (const auto& call : java::JavaRegistry::getInstance().calls())
            if (call.classPath == ANALYTICS && call.args.size() == 2 && call.args[1] == java::JValue(name))
                ++count;
        return count;
    }

    static ScreenState* state() { return ScreenState::getCurrentState(); }
};

// Each case runs the popup from opening to closing. The press on the close button takes the state
// to the match list, so the next case enters the table and the popup afresh.
TEST_F(MatchOverScreenTest, TheOutcomeDecidesTheTitleTheCelebrationTheStreakAndTheSound) {
    struct Case {
        const char* name;
        int stateId;
        int winner;
        bool won;
        const char* outcome;
        const char* sound;
    };
    const Case cases[] = {
        {"won", COMPLETED, ME, true, "You won the match!", "sound/victory.mp3"},
        {"opponent forfeited", FORFEITED, ME, true, "They gave up.", "sound/victory.mp3"},
        {"lost", COMPLETED, OPPONENT, false, "Better luck next time.", "sound/defeat.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // finished() gives a win type 1. A forfeit needs type 2 before the popup opens, because
        // the type and not the winner picks the sentence.
        Match* match = finished(c.stateId, c.winner);
        if (c.stateId == FORFEITED)
            match->setMatchOutcomeType(2);
        MatchOverScreen* popup = open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getObject("loc_you_won") != nullptr, c.won);
        EXPECT_EQ(popup->getObject("loc_you_lost") != nullptr, !c.won);
        EXPECT_EQ(popup->getObject("cmp_celebration") != nullptr, c.won);
        EXPECT_TRUE(showsText(popup, "Rival Rob"));
        EXPECT_TRUE(showsText(popup, c.outcome));
        EXPECT_TRUE(showsText(popup, "Streak x3"));
        EXPECT_TRUE(showsText(popup, "17")) << "outcome plus streak points";
        EXPECT_TRUE(showsText(popup, "25"));
        EXPECT_TRUE(showsText(popup, "+65 XP")) << "outcome plus streak experience";
        // showsText() compares whole label texts, so the 5 inside "25" or "+65 XP" does not count.
        EXPECT_EQ(showsText(popup, "5"), c.won) << "the streak points only on a win";
        // The sound list grows over the cases, so the last entry is the one for this popup, read
        // before the close button is pressed.
        EXPECT_EQ(playedSounds().back(), c.sound);
        // Shown, the result is acknowledged: the match is archived.
        EXPECT_FALSE(match->isValidAction(MatchAction::ARCHIVE));

        // The sparkle follows 0.15 s later, on a win only.
        EXPECT_EQ(popup->getObject(MatchOverScreen::SPARKLE_KEY), nullptr);
        advance(0.2f);
        EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(popup->getObject(MatchOverScreen::SPARKLE_KEY)) != nullptr,
                  c.won);
        ASSERT_TRUE(press(popup, MatchOverScreen::CLOSE_BUTTON));
        EXPECT_EQ(state(), LeagueMatchesScreenState::getInstance());
    }
}

// Over the four rounds the stored count goes 1, 2, 3, 3 and the running total of events 0, 0, 1,
// 1. The fourth round is the one that shows both that the count stops and that the event is not
// logged again.
TEST_F(MatchOverScreenTest, TheThirdPopupEverLogsItsEventOnceAndTheCountStopsAtThree) {
    for (int shown = 1; shown <= 4; ++shown) {
        finished(COMPLETED, ME);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(getConfigInt(MatchOverScreenState::MATCH_COUNT_KEY, 0), std::min(shown, 3));
        EXPECT_EQ(analyticsEvents(MatchOverScreenState::THIRD_MATCH_EVENT), shown >= 3 ? 1 : 0);
        ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    }
}

TEST_F(MatchOverScreenTest, TheButtonsFollowTheMatchAndLeadToTheReplayAndTheChat) {
    // Against the computer: no chat; without a social account: no share.
    Player* computer = Player::getPlayer(OPPONENT);
    // The avatar id -1001 makes this opponent the computer. The Player object is the one in the
    // registry, so the value holds until it is set to 3 below.
    computer->setAvatarId(-1001);
    finished(COMPLETED, ME);
    MatchOverScreen* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(enabled(popup, MatchOverScreen::REMATCH_BUTTON));
    EXPECT_FALSE(enabled(popup, MatchOverScreen::CHAT_BUTTON));
    EXPECT_FALSE(enabled(popup, MatchOverScreen::SHARE_BUTTON));
    ASSERT_NE(popup->getObject(MatchOverScreen::FRIENDS_BUTTON), nullptr) << "the turn-based row";

    // With the current match cleared, the id found after the press must have been set by the
    // replay button and cannot be left over from finished().
    MatchController::getInstance()->setCurrentMatchId(MatchController::NO_MATCH_ID);
    ASSERT_TRUE(press(popup, MatchOverScreen::REPLAY_BUTTON));
    EXPECT_EQ(state(), ReplayFullGameScreenState::getInstance());
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), MATCH_ID);

    // Against a person with a linked social account: chat and share; the chat returns here.
    computer->setAvatarId(3);
    // The link has two halves, the id on the player and the Java adapter's isLoggedIn answer; both
    // are in place before the popup opens.
    Player::getCurrentPlayer()->setFacebookId("fb-7");
    java::registerValue(FACEBOOK, "isLoggedIn", "()Z", true);
    finished(COMPLETED, ME);
    popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(enabled(popup, MatchOverScreen::CHAT_BUTTON));
    EXPECT_TRUE(enabled(popup, MatchOverScreen::SHARE_BUTTON));
    ASSERT_TRUE(press(popup, MatchOverScreen::SHARE_BUTTON));
    // Without this flag the test would pass even if nothing was published, because the checks in
    // the loop run only for a matching call.
    bool shared = false;
    for (const auto& call : java::JavaRegistry::getInstance().calls())
        if (call.method == "publishFeedDialog") {
            Json::Value feed;
            ASSERT_TRUE(Json::Reader().parse(std::get<std::string>(call.args.at(0)), feed));
            EXPECT_EQ(feed["name"].asString(), "I beat Rival Rob!");
            shared = true;
        }
    EXPECT_TRUE(shared);
    EXPECT_EQ(analyticsEvents(MatchOverScreenState::SHARE_EVENT), 1);
    ASSERT_TRUE(press(popup, MatchOverScreen::CHAT_BUTTON));
    EXPECT_EQ(state(), ChatScreenState::getInstance());
    EXPECT_EQ(ChatScreenState::getInstance()->getPreviousState(), MatchOverScreenState::getInstance());
}

TEST_F(MatchOverScreenTest, ARematchAgainstTheComputerGoesToTheTossWithOneFreeGameLess) {
    Player::getPlayer(OPPONENT)->setAvatarId(-1001);
    finished(COMPLETED, ME);
    MatchOverScreen* popup = open();
    ASSERT_NE(popup, nullptr);
    // Read before the press, since the rematch lowers it. The expected value has a floor of zero:
    // 3 would become 2, and 0 stays 0.
    const int freeGames = AdDisplayStrategy::getRemainingFreeGameCount();
    // The answer brings match 41 with ms 201, the fixture's BREAK, and the rematch goes on to the
    // toss. With ms 101, INVITATION, the popup stays up, as a later test shows.
    peer.script("POST", "/quick_start_match_with_id",
                {{200, R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 9, "ua": 3, "ms": 201, "cui": 7}]})"}});
    ASSERT_TRUE(press(popup, MatchOverScreen::REMATCH_BUTTON));
    EXPECT_EQ(shownDialog(popup)->text, "Starting...");
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 41);
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), std::max(0, freeGames - 1));
    const auto sent = peer.received("/quick_start_match_with_id");
    // Ends the test before sent[0] is read if no request arrived, and also catches a rematch sent
    // twice.
    ASSERT_EQ(sent.size(), 1u);
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(sent[0].body, body)) << sent[0].body;
    EXPECT_EQ(body["id"].asInt(), OPPONENT) << "the opponent of the finished match";
}

TEST_F(MatchOverScreenTest, ARematchWithAPersonNeedingTheTossShowsAnInterstitialFirst) {
    finished(COMPLETED, OPPONENT);
    MatchOverScreen* popup = open();
    ASSERT_NE(popup, nullptr);
    const int freeGames = AdDisplayStrategy::getRemainingFreeGameCount();
    peer.script("POST", "/quick_start_match_with_id",
                {{200, R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 9, "ua": 3, "ms": 201, "cui": 9}]})"}});
    ASSERT_TRUE(press(popup, MatchOverScreen::REMATCH_BUTTON));
    // The ad controller returns to the toss (at once here, where no ad is prepared), over a
    // new table.
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    // The stored state is where the ad controller returns to, so this shows that the route went
    // through it, which the current state alone would not.
    EXPECT_EQ(ScreenState::getStoredState(), FlippingCoinScreenState::getInstance());
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), freeGames) << "no free game is spent on a person";
    EXPECT_TRUE(until([] { return dialogLayer("flipping_coin") != nullptr; }));
}

// The three presses meet the three scripted answers in order. After either failure the rematch
// button works again; it stays off after the invitation.
TEST_F(MatchOverScreenTest, ARematchSentAsAnInvitationOrRefusedKeepsThePopupWithTheRematchOff) {
    finished(COMPLETED, OPPONENT);
    MatchOverScreen* popup = open();
    ASSERT_NE(popup, nullptr);
    // An unreadable answer ends the wait with an error, and the popup takes another try.
    peer.script("POST", "/quick_start_match_with_id",
                {{200, "<html>", "text/html"},
                 {422, R"({"error": 10307})"},
                 {200, R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 9, "ua": 3, "ms": 101, "cui": 9}]})"}});
    addText("msg_server_answer_unreadable", "en", "Unreadable.");
    for (const char* error : {"Unreadable.", "Not yourself."}) {
        ASSERT_TRUE(press(popup, MatchOverScreen::REMATCH_BUTTON));
        // The kind is tested and not just the presence of a dialog, because the "Starting..."
        // dialog can be up before the answer comes.
        ASSERT_TRUE(until([&] { return shownDialog(popup) && shownDialog(popup)->kind == BasicScreen::ERROR_DIALOG; }));
        EXPECT_EQ(shownDialog(popup)->text, error);
        advance(3.1f);
        EXPECT_TRUE(enabled(popup, MatchOverScreen::REMATCH_BUTTON));
    }
    ASSERT_TRUE(press(popup, MatchOverScreen::REMATCH_BUTTON));
    ASSERT_TRUE(until([&] { return shownDialog(popup) && shownDialog(popup)->kind == BasicScreen::SUCCESS_DIALOG; }));
    EXPECT_EQ(shownDialog(popup)->text, "Invitation sent.");
    EXPECT_EQ(state(), MatchOverScreenState::getInstance());
    advance(3.1f);
    // The popup as a whole is enabled again here, so the button in the next check is off by itself
    // and not through the popup.
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_FALSE(enabled(popup, MatchOverScreen::REMATCH_BUTTON)) << "the invitation is out";
}

TEST_F(MatchOverScreenTest, ClosingGoesToTheAdWhenDueOrTheLevelUpDialogOrTheMatchList) {
    // Against the computer with no free game left, an ad follows the match.
    Player::getPlayer(OPPONENT)->setAvatarId(-1001);
    while (AdDisplayStrategy::getRemainingFreeGameCount() > 0) AdDisplayStrategy::decreaseRemainingFreeGameCount();
    finished(COMPLETED, ME);
    MatchOverScreen* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(MatchOverScreenState::getInstance()->isAdDue());
    // The state is read without a frame in between, so the back key has to take the whole route
    // through the ad controller within this call.
    current()->onKeyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
    // Through the ad controller (no ad is prepared here) to where it returns: the match list.
    EXPECT_EQ(state(), LeagueMatchesScreenState::getInstance());
    EXPECT_EQ(ScreenState::getStoredState(), LeagueMatchesScreenState::getInstance());
    EXPECT_FALSE(MatchOverScreenState::getInstance()->isAdDue());

    // Levelled up since the experience was last viewed: the dialog over the match list.
    Player::getPlayer(OPPONENT)->setAvatarId(3);
    // The free games are still used up from the first part, but avatar 3 has made the opponent a
    // person, so no ad comes before the level-up dialog.
    Player::getCurrentPlayer()->setXp(100000);
    finished(COMPLETED, ME);
    popup = open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Player::hasLevelledUp());
    ASSERT_TRUE(press(popup, MatchOverScreen::CLOSE_BUTTON));
    EXPECT_EQ(state(), LevelUpDialogScreenState::getInstance());
    EXPECT_EQ(LevelUpDialogScreenState::getInstance()->getPreviousState(), LeagueMatchesScreenState::getInstance());
}

TEST_F(MatchOverScreenTest, OpenedAwayFromTheTableItBuildsTheTableFirst) {
    finished(COMPLETED, ME);
    // The chat takes the place of the PlayCompletedScreenState that open() would enter, so no
    // table is up when the popup's state begins.
    ScreenState::changeState(ChatScreenState::getInstance());
    ScreenState::changeState(MatchOverScreenState::getInstance());
    // The table is the current screen at once, while the popup's layer may need more frames; hence
    // a plain check here and a wait below.
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "gameplay");
    ASSERT_TRUE(until([] { return dialogLayer(MatchOverScreen::DIALOG_LAYER_NAME) != nullptr; }));
}

}  // namespace
}  // namespace pool
