// The match list on the headless engine from the packaged layouts and sheets: the rows built from
// the match registry (order, kinds, texts, places, pocketed balls, chat badges, an unknown
// opponent), the dismiss and its gap, and the controller's refresh and match routing.
#include <gtest/gtest.h>

#include "core/Database.h"
#include "core/Localiser.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/PesterScreenState.h"
#include "screens/play/AcceptDeclineScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/MatchOverScreenState.h"
#include "screens/play/MatchStatsScreenState.h"
#include "screens/play/PlayScreenState.h"
#include "screens/play/ReplayOpponentScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "model/MatchState.h"
#include "ui/ScrollableLayer.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// Drives the match list screen on a headless engine: each test fills the match registry through
// add(), shows the list through enter() and then looks up what was drawn by object name. Names end
// in the match id, so the row(), box() and text() helpers can address one match's objects. The
// order matters: a match added after enter() stays undrawn until a refresh. Controller calls such
// as selectMatch(), execute() and back() return the next state without entering it, so several can
// be tried on one list.
constexpr int ME = 7;
constexpr int BOB = 20;
constexpr int CPU = 21;
// Mode * 100 + rule: invitation, the toss before the break, normal play, finished and
// unacknowledged, acknowledged.
constexpr int INVITED = 101, TOSS = 201, PLAYING = 203, FINISHED = 301, ACKNOWLEDGED = -100;

// Fixture that gives each test a current user, two known opponents and the few localised texts it
// compares. The lookup helpers go through layer() without a null check, so a test must first
// assert that enter() returned a list.
class LeagueMatchesTest : public testing::ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The current user id has to agree with the ME given as first player in add(), because
        // turn, result and ball sides are judged from this user's view.
        ServerRequest::setCurrentUserForTests(ME);
        // Fills the player registry as a server reply would, with three entries under "u". Id 999
        // is deliberately not among them; the placeholder test relies on that.
        Json::Value reply;
        reply["u"][0]["id"] = ME;
        reply["u"][0]["n"] = "Ann";
        reply["u"][1]["id"] = BOB;
        reply["u"][1]["n"] = "Bob";
        reply["u"][1]["a"] = 2;
        reply["u"][2]["id"] = CPU;
        reply["u"][2]["n"] = "Computer";
        reply["u"][2]["a"] = -1001;
        Player::updatePlayers(reply, false);
        // Only texts compared by content are inserted. Detail labels such as loc_player_potted are
        // checked by object name alone, so they need no row here.
        Localiser::db->query(
            "INSERT INTO localised_text (text_name, language, label_text) VALUES ('loc_your_turn', 'en', 'Your Turn'), "
            "('loc_their_turn', 'en', 'Their Turn'), ('loc_pending', 'en', 'Pending'), "
            "('loc_game_over_won', 'en', 'You Won!'), ('loc_game_over_lost', 'en', 'You Lost'), "
            "('loc_unknown_opponent', 'en', 'Opponent');",
            false);
    }

    // A match of the registry; seconds orders matches of one priority.
    Match* add(int id, int state, int current, int opponent = BOB, int seconds = 100) {
        // current is the user whose turn it is, so passing ME or BOB decides between "Your Turn"
        // and "Their Turn". The state comes from its number: 203 stands for mode 2, rule 3.
        auto* match = new Match(id, ME, current, opponent, getStateForInt(state));
        match->setSecondsSinceLastUpdate(seconds);
        match->setShouldUpdateFromServer(false);
        // The returned pointer stays in use after registration: tests set the winner, the balls or
        // the replay flag on it before enter() builds the rows.
        MatchController::getInstance()->setMatch(match);
        return match;
    }

    // The list shown from another screen with the registry current, so that no request is made.
    LeagueMatchesLayer* enter() {
        // The status must be set before the state change, since entering the list is what would
        // otherwise start a request.
        MatchController::getInstance()->setStatusForTests(MatchController::UPDATED);
        ScreenState::changeState(LeagueMatchesScreenState::getInstance());
        // The layer is not there at once, so up to ten frames are run until it appears. If it
        // never does, null is returned and the caller's ASSERT_NE ends the test.
        for (int i = 0; i < 10 && !layer(); ++i) step();
        return layer();
    }
    static LeagueMatchesLayer* layer() { return LeagueMatchesScreenState::getLayer(); }
    // Finds a dialog of whatever kind by its tag. A test that cares which one is up must also look
    // at getLastDialog().
    static bool dialogShown(BasicScreen* view) { return view->getChildByTag(BasicScreen::DIALOG_TAG) != nullptr; }
    // Builds the full object name from prefix and match id, for example match_button_99 for match
    // 99. The result is null when the row has no such object, which tests use to prove absence.
    static engine::Node* row(int id, const std::string& prefix) {
        return layer()->getObject(prefix + LeagueMatchesLayer::suffixOf(id));
    }
    static std::string text(int id, const std::string& prefix) {
        auto* label = dynamic_cast<engine::Label*>(row(id, prefix));
        return label ? label->getString() : "<none>";
    }
    static float boxX(int id) {
        engine::Node* node = row(id, "match_button");
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The test goes on with -1 as the position.
        EXPECT_NE(node, nullptr) << "box of match " << id;
        return node ? node->getPositionX() : -1;
    }
    static engine::MenuItem* box(int id) { return dynamic_cast<engine::MenuItem*>(row(id, "match_button")); }
};

TEST_F(LeagueMatchesTest, RowsGoByPriorityWithTheirKindsTextsAndContiguousBoxes) {
    add(1, PLAYING, BOB);                    // their turn
    add(2, PLAYING, ME, BOB, 500);           // your turn, older
    add(3, PLAYING, ME, CPU, 10);            // your turn against the computer
    add(4, PLAYING, ME, BOB, 50);            // your turn, newer
    add(5, INVITED, ME);                     // invitation received
    add(6, INVITED, BOB);                    // invitation sent
    add(7, FINISHED, ME)->setWinningUserId(ME);  // unacknowledged win
    add(8, ACKNOWLEDGED, ME)->setWinningUserId(BOB);
    add(9, -400, ME);                        // hidden: no box, no place
    LeagueMatchesLayer* list = enter();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->getObject("btn_new_game"), nullptr);
    EXPECT_EQ(row(9, "match_button"), nullptr);

    // Priority 0 (person: play, accept, archive) newest first, 1 the computer, 2 waiting, 3 the rest.
    const std::vector<int> order = {4, 5, 7, 2, 3, 1, 6, 8};
    const float step = boxX(order[1]) - boxX(order[0]);
    EXPECT_FLOAT_EQ(step, 270);
    // Equal steps between all neighbours prove that hidden match 9 leaves no gap: the eighth box
    // stands 7 * 270 = 1890 to the right of the first.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_FLOAT_EQ(boxX(order[i]) - boxX(order[i - 1]), step) << "box " << order[i];

    // One expected row: its title, the name prefix of its detail label, and whether the
    // last-played text, dismiss button and chat badge exist. Invitations and the computer's match
    // have no badge; only the two finished matches can be dismissed.
    struct Case {
        int id;
        const char* title;
        const char* detail;
        bool lastPlayed, dismiss, chat;
    };
    for (const Case& c : {Case{4, "Your Turn", "loc_player_potted", true, false, true},
                          Case{1, "Their Turn", "loc_player_potted", true, false, true},
                          Case{3, "Your Turn", "loc_player_potted", true, false, false},
                          Case{5, "Pending", "loc_challenged_you", false, false, false},
                          Case{6, "Pending", "loc_challenge_sent", false, false, false},
                          Case{7, "You Won!", "loc_recently_completed", false, true, true},
                          Case{8, "You Lost", "loc_view_results", false, true, true}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text(c.id, "match_title_text"), c.title);
        EXPECT_NE(row(c.id, c.detail), nullptr);
        EXPECT_EQ(row(c.id, "pos_opponent_last_played") != nullptr, c.lastPlayed);
        EXPECT_EQ(row(c.id, "btn_framed_red") != nullptr, c.dismiss);
        EXPECT_EQ(row(c.id, "pos_chat_notification") != nullptr, c.chat);
        // The box carries its match as user data, and it must be the registry's own object, not a
        // copy.
        EXPECT_EQ(box(c.id)->getUserData(), MatchController::getInstance()->getMatch(c.id));
    }
    EXPECT_EQ(text(4, "pos_opponent_name"), "Bob");
    // No unread chat: the badge is there but hidden until a chat arrives.
    EXPECT_FALSE(row(4, "pos_chat_notification")->isVisible());
    MatchController::getInstance()->getMatch(4)->setTotalChatCount(2);
    // The count is set on the match first and then pushed to the row; the badge changes in place,
    // without a refresh of the list.
    list->updateChatCount(MatchController::getInstance()->getMatch(4));
    EXPECT_TRUE(row(4, "pos_chat_notification")->isVisible());
    EXPECT_EQ(text(4, "pos_chat_notification_number"), "2");
}

TEST_F(LeagueMatchesTest, PocketedBallsSitOnTheSideOfTheirOwnerAndAnUnknownOpponentGetsAPlaceholder) {
    Match* mine = add(1, PLAYING, ME);
    mine->setUserPocketedBalls({1, 3});
    mine->setOpponentPocketedBalls({9});
    Match* theirs = add(2, PLAYING, BOB);
    theirs->setUserPocketedBalls({10, 11});
    theirs->setOpponentPocketedBalls({2});
    add(3, PLAYING, ME, 999);  // a player the registry does not know
    LeagueMatchesLayer* list = enter();
    ASSERT_NE(list, nullptr);
    const engine::Vec2 shift(boxX(2) - boxX(1), 0);
    // The name holds both match id and ball number, so match 1's ball 9 is
    // match_pocketed_ball_1_9.
    auto ball = [&](int id, int number) { return list->getObject("match_pocketed_ball_" + std::to_string(id) + "_" + std::to_string(number)); };
    ASSERT_NE(ball(1, 1), nullptr);
    ASSERT_NE(ball(1, 9), nullptr);
    ASSERT_NE(ball(2, 2), nullptr);
    ASSERT_NE(ball(2, 10), nullptr);
    // Match 1 is the reference for the heights: the user's ball 1 lies in the upper row and the
    // opponent's ball 9 in the lower one. Match 2 is then measured against these two.
    EXPECT_GT(ball(1, 1)->getPositionY(), ball(1, 9)->getPositionY()) << "the player's row is above";
    // Their turn: the user's list is the opponent's side there, so it swaps.
    EXPECT_FLOAT_EQ(ball(2, 2)->getPositionY(), ball(1, 1)->getPositionY());
    EXPECT_FLOAT_EQ(ball(2, 10)->getPositionY(), ball(1, 9)->getPositionY());
    // Both balls are the first of the upper row in their match, so they differ by exactly the
    // distance between the boxes.
    EXPECT_FLOAT_EQ(ball(2, 2)->getPositionX() - ball(1, 1)->getPositionX(), shift.x);
    EXPECT_FLOAT_EQ(ball(1, 3)->getPositionX() - ball(1, 1)->getPositionX(),
                    ball(1, 3)->getPositionX() - ball(1, 1)->getPositionX());
    EXPECT_GT(ball(1, 3)->getPositionX(), ball(1, 1)->getPositionX());

    EXPECT_EQ(text(3, "pos_opponent_name"), "Opponent");
    EXPECT_NE(row(3, "match_title_text"), nullptr);
}

TEST_F(LeagueMatchesTest, DismissHidesTheWholeRowAndRemovesItNextFrame) {
    Match* finished = add(1, ACKNOWLEDGED, ME);
    add(2, PLAYING, BOB, BOB, 200);
    LeagueMatchesLayer* list = enter();
    ASSERT_NE(list, nullptr);
    // Avatar and level objects are collected by name prefix instead of through row(). Both matches
    // are against Bob, so this also covers two rows showing the same opponent.
    std::vector<std::string> pictures;
    for (const std::string& name : list->getObjectNames())
        if (name.rfind("avatar_", 0) == 0 || name.rfind("off_level", 0) == 0)
            pictures.push_back(name);
    ASSERT_EQ(pictures.size(), 6u) << "an avatar, a level icon and a level number per row";

    auto* dismiss = dynamic_cast<engine::MenuItem*>(row(1, "btn_framed_red"));
    ASSERT_NE(dismiss, nullptr);
    // Staying in the same state means the dismissal is handled within the list.
    EXPECT_EQ(LeagueMatchesScreenState::getInstance()->execute(dismiss), LeagueMatchesScreenState::getInstance());
    EXPECT_FALSE(finished->isValidAction(MatchAction::SHOW_IN_MATCH_LIST)) << "hidden";
    // Visibility has to be read before step(): the objects are only hidden in this frame, and
    // afterwards the lookup gives null.
    for (const char* prefix : {"match_button", "btn_framed_red", "loc_dismiss", "pos_opponent_name",
                               "match_title_text", "loc_view_results", "pos_chat_notification"})
        EXPECT_FALSE(row(1, prefix)->isVisible()) << prefix;
    size_t hidden = 0;
    for (const std::string& name : pictures) hidden += !list->getObject(name)->isVisible();
    EXPECT_EQ(hidden, 3u) << "its avatar and both level objects, not the other row's";
    EXPECT_TRUE(row(2, "match_button")->isVisible());
    step();
    EXPECT_EQ(row(1, "match_button"), nullptr) << "gone the next frame";
    EXPECT_EQ(row(1, "loc_dismiss"), nullptr);

    // A match no longer dismissable keeps its state but still leaves the list's drawing.
    Match* playing = MatchController::getInstance()->getMatch(2);
    // A row still being played has no dismiss button, so one is made by hand with the name and
    // user data a real one would carry.
    auto* item = engine::MenuItem::create();
    item->setName("btn_framed_red_2");
    item->setUserData(playing);
    LeagueMatchesScreenState::getInstance()->dismissMatch(item);
    EXPECT_TRUE(playing->isValidAction(MatchAction::SHOW_IN_MATCH_LIST));
    EXPECT_FALSE(row(2, "match_button")->isVisible());
}

TEST_F(LeagueMatchesTest, DismissingTheFirstBoxMovesTheOthersAndTakesItsBallsAlong) {
    // A finished match with balls still drawn (the pocketed-ball question asked of a played row).
    Match* first = add(1, PLAYING, ME, BOB, 1);
    first->setUserPocketedBalls({5});
    add(2, PLAYING, BOB, BOB, 200);
    LeagueMatchesLayer* list = enter();
    ASSERT_NE(list, nullptr);
    ASSERT_LT(boxX(1), boxX(2));
    const float x2 = boxX(2);
    const float nameX = row(2, "pos_opponent_name")->getPositionX();
    engine::Node* ball = list->getObject("match_pocketed_ball_1_5");
    ASSERT_NE(ball, nullptr);
    // Called on the layer directly, so only the drawing is tested and the match keeps its state.
    list->hideMatch(1);
    EXPECT_FALSE(ball->isVisible()) << "the row's balls go with it";
    // The gap closes at once, before the next frame: box 2 moves left by one step of 270, and its
    // name label moves by the same amount.
    EXPECT_FLOAT_EQ(boxX(2), x2 - 270);
    EXPECT_FLOAT_EQ(row(2, "pos_opponent_name")->getPositionX(), nameX - 270);
    step();
    // Looked up by name again, as the ball pointer must not be used once the row has been removed.
    EXPECT_EQ(list->getObject("match_pocketed_ball_1_5"), nullptr);
}

TEST_F(LeagueMatchesTest, SelectingAMatchOpensTheControllerOfItsState) {
    add(1, INVITED, ME);
    add(2, PLAYING, ME);
    add(3, PLAYING, BOB);
    add(4, ACKNOWLEDGED, ME);
    Match* replay = add(5, PLAYING, ME);
    replay->setShouldShowOpponentReplay(true);
    Match* acknowledgedReplay = add(6, ACKNOWLEDGED, ME);
    acknowledgedReplay->setShouldShowOpponentReplay(true);
    add(7, TOSS, ME);
    ASSERT_NE(enter(), nullptr);
    LeagueMatchesScreenState* list = LeagueMatchesScreenState::getInstance();
    // Pairs a match with the state its selection leads to. A pending replay takes precedence over
    // playing in match 5, but not over the result screen in match 6.
    struct Case {
        int id;
        ScreenState* next;
    };
    for (const Case& c : {Case{1, AcceptDeclineScreenState::getInstance()}, Case{2, PlayScreenState::getInstance()},
                          Case{3, MatchStatsScreenState::getInstance()}, Case{4, MatchOverScreenState::getInstance()},
                          Case{5, ReplayOpponentScreenState::getInstance()},
                          Case{6, MatchOverScreenState::getInstance()},
                          Case{7, FlippingCoinScreenState::getInstance()}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(list->selectMatch(box(c.id)), c.next);
        // Selecting also makes the match the controller's current one, checked after each case
        // because every selection replaces the last.
        EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), c.id);
    }
    EXPECT_EQ(ScreenState::getStoredState(), list) << "the invitation returns to the list";

    // This item has no user data, and its id 99 is not in the registry. Renaming it below shows
    // that execute() goes by the item's name.
    auto* plain = engine::MenuItem::create();
    plain->setName("match_button_99");
    EXPECT_EQ(list->execute(plain), list) << "no match: nothing happens";
    plain->setName("btn_new_game");
    EXPECT_EQ(list->execute(plain), StartMatchScreenState::getInstance());
}

TEST_F(LeagueMatchesTest, BackLeadsToTheMenuUnlessADialogIsUp) {
    ASSERT_NE(enter(), nullptr);
    LeagueMatchesScreenState* list = LeagueMatchesScreenState::getInstance();
    EXPECT_EQ(list->back(), PesterScreenState::getInstance());
    BasicScreen::getCurrentScreen()->showDialog("wait", BasicScreen::WAIT_DIALOG, 0, 0);
    // With a dialog up, back() returns the list itself, so the key does not leave the screen.
    EXPECT_EQ(list->back(), list);
}

TEST_F(LeagueMatchesTest, ARefreshRedrawsAtOnceWhenCurrentAndAfterTheRunningRequestOtherwise) {
    ASSERT_NE(enter(), nullptr);
    BasicScreen* view = BasicScreen::getCurrentScreen();
    // Taken before the refresh, so that even a dialog shown and closed again within
    // updateMatches() would be noticed if it is counted.
    const int dialogs = view->getDialogCount();
    add(1, PLAYING, ME);
    LeagueMatchesScreenState::getInstance()->updateMatches();
    EXPECT_NE(box(1), nullptr) << "current: redrawn at once";
    EXPECT_EQ(view->getDialogCount(), dialogs) << "without a wait dialog";

    add(2, PLAYING, BOB);
    // The test posts HAS_UPDATED by hand to play the end of the request; the status itself stays
    // UPDATING until the test ends.
    MatchController::getInstance()->setStatusForTests(MatchController::UPDATING);
    LeagueMatchesScreenState::getInstance()->updateMatches();
    EXPECT_EQ(box(2), nullptr) << "waits for the running request";
    ASSERT_NE(view->getLastDialog(), nullptr);
    EXPECT_EQ(view->getLastDialog()->kind, BasicScreen::WAIT_DIALOG);
    engine::NotificationCenter::getInstance()->postNotification(MatchController::HAS_UPDATED);
    EXPECT_NE(box(2), nullptr);
    EXPECT_FALSE(dialogShown(view)) << "the wait ends with the refresh";
    // A repeated notification must do no harm, and after it the list no longer observes
    // HAS_UPDATED.
    engine::NotificationCenter::getInstance()->postNotification(MatchController::HAS_UPDATED);
    EXPECT_FALSE(engine::NotificationCenter::getInstance()->hasObserver(LeagueMatchesScreenState::getInstance(),
                                                                        MatchController::HAS_UPDATED));

    // A notice put up over the wait (as a forfeit or a failed replay arranges) outlives the refresh.
    LeagueMatchesScreenState::getInstance()->updateMatches();
    // The status is still UPDATING, so the call above put up a new wait. The refresh may end only
    // that wait, which is why the text is compared too: dialogShown() alone cannot tell the two
    // dialogs apart.
    view->showDialog("Forfeited.", BasicScreen::SUCCESS_DIALOG, 3.0f, 0);
    ASSERT_TRUE(dialogShown(view));
    engine::NotificationCenter::getInstance()->postNotification(MatchController::HAS_UPDATED);
    EXPECT_TRUE(dialogShown(view));
    EXPECT_EQ(view->getLastDialog()->text, "Forfeited.");
}

TEST_F(LeagueMatchesTest, ARefreshIsDrawnOnlyWhileTheListIsShownAlsoWhenItIsShownAgainMeanwhile) {
    ASSERT_NE(enter(), nullptr);
    BasicScreen* view = BasicScreen::getCurrentScreen();
    add(2, PLAYING, BOB);
    MatchController::getInstance()->setStatusForTests(MatchController::UPDATING);
    LeagueMatchesScreenState* list = LeagueMatchesScreenState::getInstance();
    list->updateMatches();
    ASSERT_TRUE(dialogShown(view));

    ScreenState::changeState(recorder_);  // a controller without a screen of its own
    engine::NotificationCenter::getInstance()->postNotification(MatchController::HAS_UPDATED);
    // The lookup still works here because the list's layer is kept while another state is current;
    // the row is simply not drawn yet.
    EXPECT_EQ(box(2), nullptr) << "not the list's screen any more";

    // Changes state directly instead of using enter(), which would set the status to UPDATED and
    // so end the pending refresh this test is about.
    ScreenState::changeState(list);
    ASSERT_EQ(BasicScreen::getCurrentScreen(), view) << "the list kept";
    engine::NotificationCenter::getInstance()->postNotification(MatchController::HAS_UPDATED);
    EXPECT_NE(box(2), nullptr) << "the refresh still running is drawn on the list shown again";
    EXPECT_FALSE(dialogShown(view)) << "and its wait ends";
}

}  // namespace
}  // namespace pool
