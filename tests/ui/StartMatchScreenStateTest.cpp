// The start-game menu on the main menu view from the packaged layouts and sheets, against a
// scripted game server: how it is shown, where its buttons lead, the random start (found, queued,
// failed) and the computer start.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "model/AdDisplayStrategy.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/menu/MainLayer.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/menu/StartGameLayer.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/RematchScreenState.h"
#include "screens/play/StartLiveMatchScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "screens/social/StartMatchWithFriendScreenState.h"
#include "screens/social/StartMatchWithWhitelistScreenState.h"
#include "ui/MatchPopupFixture.h"

namespace pool {
namespace {

// A new match against the computer (OPPONENT with the computer's avatar) at its toss.
const char* const STARTED = R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 9, "ua": 3, "ms": 201, "cui": 7}]})";

// Tests script the peer's reply, press a button through choose() and then wait with until() or
// untilDialog(), because the answer arrives some time after the press. What must hold during the
// wait is checked straight after choose().
class StartMatchScreenStateTest : public testing::MatchPopupFixture {
  protected:
    static ScreenState* state() { return ScreenState::getCurrentState(); }

    void SetUp() override {
        MatchPopupFixture::SetUp();
        // The dialogs' texts are compared word for word, so each message key needs a known text
        // before a start is made. A server code such as 10307 is looked up as "error_10307".
        addText("msg_match_random", "en", "Looking...");
        addText("msg_match_bot", "en", "Computer...");
        addText("error_10308", "en", "In the queue.");
        addText("error_10307", "en", "Not yourself.");
        addText("msg_server_answer_unreadable", "en", "Unreadable.");
    }

    // The menu entered from another screen, its layer in place.
    MainScreen* enter() {
        ScreenState::changeState(StartMatchScreenState::getInstance());
        // The view may not exist yet when the state changes, hence the null check before its layer
        // is asked for. If the wait fails the result can be null or a view with no layer, so the
        // first test checks both.
        until([] { return menu() && menu()->getLayer(); });
        return menu();
    }
    static MainScreen* menu() { return MainScreenState::getMainScreen(); }
    // Null without a menu view and also when another layer, such as the main one, is in place, so
    // a non-null answer proves that the start menu is showing.
    static StartGameLayer* layer() { return dynamic_cast<StartGameLayer*>(menu() ? menu()->getLayer() : nullptr); }

    // Presses a button of the layer as its dispatch does: the answer becomes current.
    static void choose(const std::string& name) {
        // A missing button or an object that is no menu item fails the assertion, which leaves
        // only this helper: the calling test runs on.
        engine::Node* node = layer() ? layer()->getObject(name) : nullptr;
        auto* item = dynamic_cast<engine::MenuItem*>(node);
        ASSERT_NE(item, nullptr) << name;
        // execute() answers the controller to go to. For a random or computer start that is the
        // same one, which stays current until the server replies.
        ScreenState::changeState(ScreenState::getCurrentState()->execute(item));
    }
    static const BasicScreen::Dialog* dialog() { return shownDialog(menu()); }
    // The kind has to be checked, not just the presence of a dialog: the wait dialog is up as soon
    // as a start is pressed and would end the wait too early.
    bool untilDialog(const char* kind) {
        return until([&] { return dialog() && dialog()->kind == kind; });
    }
};

TEST_F(StartMatchScreenStateTest, OpensTheMenuWithTheLayerOnceAndBackLeadsToTheMatchList) {
    int completed = 0;
    // Registered before enter(), so that the change into the start menu is the one counted.
    LeagueMatchesScreenState::getInstance()->observeStateChange(StartMatchScreenState::getInstance(), [&] { ++completed; });
    MainScreen* view = enter();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(view->getObject("btn_back")->isVisible()) << "the layer has a title and a way back";

    // Shown again on the menu: the same layer stays; from the main layer only the layer changes.
    StartGameLayer* first = layer();
    // Calling show() directly repeats it without a change of state; comparing the pointers proves
    // that the layer was not rebuilt.
    StartMatchScreenState::getInstance()->show();
    EXPECT_EQ(layer(), first);
    ScreenState::changeState(MainScreenState::getInstance());
    ASSERT_EQ(menu()->getLayer()->getScreenName(), MainLayer::SCREEN_NAME);
    ScreenState::changeState(StartMatchScreenState::getInstance());
    EXPECT_EQ(menu(), view) << "the menu view is kept";
    ASSERT_NE(layer(), nullptr);

    EXPECT_EQ(StartMatchScreenState::getInstance()->back(), LeagueMatchesScreenState::getInstance());
    // The same back() that led to the match list a line earlier now answers its own controller,
    // since a wait dialog holds the screen.
    view->showDialog("busy", BasicScreen::WAIT_DIALOG, 0, 0);
    EXPECT_EQ(StartMatchScreenState::getInstance()->back(), StartMatchScreenState::getInstance());
}

TEST_F(StartMatchScreenStateTest, TheOtherChoicesLeadToTheirControllers) {
    const struct {
        const char* button;
        ScreenState* next;
    } cases[] = {
        {"btn_live_game", StartLiveMatchScreenState::getInstance()},
        {"btn_friends", StartMatchWithFacebookScreenState::getInstance()},
        {"btn_username", StartMatchWithFriendScreenState::getInstance()},
        {"btn_recent", RematchScreenState::getInstance()},
        {"btn_favorites", StartMatchWithWhitelistScreenState::getInstance()},
    };
    // Set before the menu is entered, so the label checked at the end finds its text.
    addText("loc_manage_favorites", "en", "Favourites");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        enter();
        choose(c.button);
        EXPECT_EQ(state(), c.next);
        // The name dialog leads back to the menu (the friends list waits for the social login).
        const bool byName = c.next == StartMatchWithFriendScreenState::getInstance();
        // Every round has to end on the start menu, because the next one presses its button there.
        ScreenState::changeState(byName ? c.next->back() : StartMatchScreenState::getInstance());
        EXPECT_EQ(state(), StartMatchScreenState::getInstance());
    }
    // The favourites come last in the row, under their screen's title.
    enter();
    const std::vector<std::string>& row = layer()->getButtonNames();
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.back(), "btn_favorites");
    // Pins the length of the row: adding or removing a button means changing this number.
    EXPECT_EQ(row.size(), 7u);
    auto* text = dynamic_cast<engine::Label*>(layer()->getObject("loc_manage_favorites"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Favourites");
    // The title is placed by its button: both share one x position.
    EXPECT_FLOAT_EQ(text->getPositionX(), layer()->getObject("btn_favorites")->getPositionX());
}

TEST_F(StartMatchScreenStateTest, ARandomStartWithAnOpponentFoundGoesToTheToss) {
    enter();
    // Scripted before the press, as the request goes out with it and the peer needs its reply
    // ready.
    peer.script("POST", "/start_match_with_random",
                {{200, R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 9, "ua": 3, "ms": 201, "cui": 9}]})"}});
    choose("btn_random");
    // The press alone changes no state: until the reply is in, the menu stays current under its
    // wait dialog.
    EXPECT_EQ(state(), StartMatchScreenState::getInstance());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->text, "Looking...");
    EXPECT_EQ(StartMatchScreenState::getInstance()->back(), StartMatchScreenState::getInstance())
        << "the back key waits with the start";
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    // 41 is the match id in the scripted reply, so the toss is for the match the server has just
    // made.
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 41);
}

TEST_F(StartMatchScreenStateTest, AQueuedRandomStartShowsTheMessageAndTheSearchingButton) {
    enter();
    // A match is made current first, so that the NO_MATCH_ID expected below proves a reset and not
    // just an untouched default.
    MatchController::getInstance()->setCurrentMatchId(MATCH_ID);
    peer.script("POST", "/start_match_with_random", {{200, R"({"q": true, "message": 10308})"}});
    choose("btn_random");
    // Being queued is no failure (the status is 200), yet its message comes in the error dialog,
    // with 10308 giving "In the queue.".
    ASSERT_TRUE(untilDialog(BasicScreen::ERROR_DIALOG));
    EXPECT_EQ(dialog()->text, "In the queue.");
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), MatchController::NO_MATCH_ID);
    EXPECT_TRUE(Player::isQueued());
    EXPECT_FALSE(layer()->getObject(StartGameLayer::RANDOM_BUTTON)->isVisible());
    EXPECT_TRUE(layer()->getObject(StartGameLayer::SPINNER)->isVisible());
    // Long enough for the message dialog to go away by itself, after which the menu is enabled
    // again.
    advance(3.1f);
    EXPECT_TRUE(menu()->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::MenuItem*>(layer()->getObject(StartGameLayer::RANDOM_BUTTON))->isEnabled())
        << "enabling the menu keeps the queued random button off";
    EXPECT_EQ(state(), StartMatchScreenState::getInstance());
}

TEST_F(StartMatchScreenStateTest, EveryFailedStartEndsItsWaitWithTheError) {
    // Each start is tried with both kinds of failure: a refusal with an error code, and a 200
    // whose body is not the expected JSON.
    const struct {
        const char* button;
        const char* path;
        testing::TestPeer::Reply reply;
        const char* text;
    } cases[] = {
        {"btn_random", "/start_match_with_random", {422, R"({"error": 10307})"}, "Not yourself."},
        {"btn_random", "/start_match_with_random", {200, "<html>", "text/html"}, "Unreadable."},
        {"btn_computer", "/start_match_with_bot", {422, R"({"error": 10307})"}, "Not yourself."},
        {"btn_computer", "/start_match_with_bot", {200, "<html>", "text/html"}, "Unreadable."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.reply.body);
        enter();
        peer.script("POST", c.path, c.reply);
        choose(c.button);
        ASSERT_TRUE(untilDialog(BasicScreen::ERROR_DIALOG));
        EXPECT_EQ(dialog()->text, c.text);
        // The same span must clear the error dialog and show no wait dialog beneath it; a wait
        // left open would keep dialog() non-null.
        advance(3.1f);
        EXPECT_EQ(dialog(), nullptr) << "no wait is left behind";
        EXPECT_TRUE(menu()->isEnabled());
        EXPECT_EQ(state(), StartMatchScreenState::getInstance());
    }
}

TEST_F(StartMatchScreenStateTest, AComputerStartUsesAFreeGameAndGoesToTheToss) {
    // This avatar makes the opponent count as the computer, and it has to be set before the reply
    // naming that player arrives.
    Player::getPlayer(OPPONENT)->setAvatarId(-1001);
    enter();
    // Read before the press, since the start itself uses up a game.
    const int freeGames = AdDisplayStrategy::getRemainingFreeGameCount();
    peer.script("POST", "/start_match_with_bot", {{200, STARTED}});
    choose("btn_computer");
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->text, "Computer...");
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 41);
    // The count drops by one but not below zero: 3 becomes 2, and 0 stays 0.
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), std::max(0, freeGames - 1));
}

}  // namespace
}  // namespace pool
