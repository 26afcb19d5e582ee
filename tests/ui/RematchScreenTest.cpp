// The recent opponents' list from the packaged layout and sheets against a scripted game server:
// the rows and their spacing, the placeholder of an unknown opponent, the challenge routes with
// their buttons kept disabled, the failures, and the back key.
#include <gtest/gtest.h>

#include <json/reader.h>

#include "engine/scene/Label.h"
#include "model/AdDisplayStrategy.h"
#include "screens/menu/MainScreenState.h"
#include "screens/play/FlippingCoinScreenState.h"
#include "screens/play/RematchScreen.h"
#include "screens/play/RematchScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "ui/MatchPopupFixture.h"

namespace pool {
namespace {

// Opens the opponents' list on a scripted reply and follows what its rows and challenge buttons
// do. open() scripts the reply before it enters the list's state, because entering sends the
// request, and it returns once the fetch dialog has come and gone. button() and label() search the
// screen that is current when they are called, so they need the list to be up. A challenge goes
// out as a POST, and its scripted answer decides between the toss, the invitation notice and an
// error.
constexpr int UNKNOWN = 77;
// SetUp does not register this player, so finding the id in the registry is a sign that a reply
// has been merged.
constexpr int PERSON = 12;

class RematchScreenTest : public testing::MatchPopupFixture {
  protected:
    static ScreenState* state() { return ScreenState::getCurrentState(); }

    void SetUp() override {
        MatchPopupFixture::SetUp();
        addText("msg_match_rematch_fetch", "en", "Fetching...");
        addText("msg_match_start", "en", "Starting...");
        addText("msg_match_rematch_invite", "en", "Invitation sent.");
        addText("error_10307", "en", "Not yourself.");
        addText("loc_challenge", "en", "Challenge");
        addText("time_now", "en", "just now");
        addText("time_hours_ago", "en", "%1 hours ago");
        addText("time_days_ago", "en", "%1 days ago");
        // OPPONENT is the computer; PERSON and UNKNOWN are people, UNKNOWN known by id only.
        Player::getPlayer(OPPONENT)->setAvatarId(-1001);
    }

    // The list opened with the server's answer, its rows drawn.
    RematchScreen* open(const std::string& reply) {
        peer.script("GET", "/recent_opponents", {{200, reply}});
        ScreenState::changeState(RematchScreenState::getInstance());
        // A last dialog that is no longer shown means the fetch dialog has come and gone. With the
        // second half alone, the wait could end before that dialog was ever up.
        until([] { return view() && view()->getLastDialog() && !shownDialog(view()); });
        return view();
    }
    static RematchScreen* view() { return dynamic_cast<RematchScreen*>(current()); }
    static engine::MenuItem* button(int id) {
        return dynamic_cast<engine::MenuItem*>(view()->getObject(RematchScreen::challengeButtonName(id)));
    }
    // The label of the view showing the text, or null.
    static engine::Label* label(const std::string& text) {
        // Looks at direct children only and returns the first match, so the texts looked up here
        // must differ from row to row.
        for (engine::Node* child : view()->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(child); l && l->getString() == text)
                return l;
        return nullptr;
    }
    bool untilDialog(const char* kind) {
        return until([&] { return shownDialog(view()) && shownDialog(view())->kind == kind; });
    }

    // Player 77 comes without a name, which leads to the placeholder; 9 carries the avatar id
    // -1001, in keeping with SetUp, and so stays the computer.
    static std::string threeOpponents() {
        return R"({"u": [{"id": 9, "n": "Rival Rob", "a": -1001, "sslp": 30}, {"id": 12, "n": "Pat", "sslp": 7200},
                         {"id": 77, "sslp": 90000}]})";
    }
};

TEST_F(RematchScreenTest, RowsFollowOneAnotherByTheLayoutsStepAndAnUnknownOpponentGetsAPlaceholder) {
    RematchScreen* list = open(threeOpponents());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ScreenState::getCurrentScreenName(), "recent_opponents");
    EXPECT_EQ(peer.count("/recent_opponents"), 1u);
    EXPECT_EQ(RematchScreenState::getInstance()->getOpponentList().size(), 3u);
    ASSERT_NE(Player::getPlayer(PERSON), nullptr) << "the reply is merged into the registry";
    EXPECT_EQ(list->getObject("btn_framed_blue_sml"), nullptr) << "templates are not drawn";

    const engine::ValueMap& layout = list->getLayoutPlist("recent_opponents");
    // The step is the difference of two layout positions, so the expected places follow the
    // packaged layout and not fixed numbers.
    const engine::Vec2 step = BasicScreen::getPositionFromDict(layout, "pos_player_panel_offset2") -
                              BasicScreen::getPositionFromDict(layout, "pos_player_panel_offset1");
    // With a zero step, rows lying on top of one another would pass the position checks.
    ASSERT_NE(step, engine::Vec2::ZERO);
    const std::string names[] = {"Rival Rob", "Pat", Player::PLACEHOLDER_NAME};
    const std::string times[] = {Localiser::getTimeDescription(30), Localiser::getTimeDescription(7200),
                                 Localiser::getTimeDescription(90000)};
    const int ids[] = {OPPONENT, PERSON, UNKNOWN};
    // The loop measures each row against these first-row nodes, so they must exist before it
    // starts.
    ASSERT_NE(button(OPPONENT), nullptr);
    ASSERT_NE(label(names[0]), nullptr);
    ASSERT_NE(label(times[0]), nullptr);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::MenuItem* challenge = button(ids[i]);
        ASSERT_NE(challenge, nullptr);
        // The id is stored in the user-data pointer itself, so it is cast back and not
        // dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(challenge->getUserData()), ids[i]);
        // Row i lies i steps from the first: row 0 at its own place, row 2 two steps on.
        EXPECT_EQ(challenge->getPosition(), button(OPPONENT)->getPosition() + step * static_cast<float>(i));
        ASSERT_NE(label(names[i]), nullptr);
        EXPECT_EQ(label(names[i])->getPosition(), label(names[0])->getPosition() + step * static_cast<float>(i));
        ASSERT_NE(label(times[i]), nullptr);
        EXPECT_EQ(label(times[i])->getPosition(), label(times[0])->getPosition() + step * static_cast<float>(i));
    }

    // No recent opponents: no rows.
    ScreenState::changeState(StartMatchScreenState::getInstance());
    // The change to the start menu above makes open() enter the list's state again, so that the
    // second reply is fetched.
    RematchScreen* empty = open(R"({"u": []})");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(button(OPPONENT), nullptr);
}

TEST_F(RematchScreenTest, AChallengeLeadsToTheTossOrTellsOfTheInvitationAndItsButtonStaysOff) {
    RematchScreen* list = open(threeOpponents());
    ASSERT_NE(list, nullptr);
    // The refusal is held until the wait has been looked at: a loopback answer can come within
    // the press's own frame.
    testing::TestPeer::Reply refused{422, R"({"error": 10307})"};
    refused.held = true;
    // The answers are used in the order of the presses: the refusal for OPPONENT, then a match
    // with ms 101, INVITATION, for PERSON.
    peer.script("POST", "/quick_start_match_with_id",
                {refused, {200, R"({"lu": 5, "id": 42, "m": [{"id": 42, "o": 12, "ua": 3, "ms": 101, "cui": 12}]})"}});
    // Refused: the error over the list, the button stays off.
    ASSERT_TRUE(press(list, RematchScreen::challengeButtonName(OPPONENT)));
    EXPECT_EQ(shownDialog(list)->text, "Starting...");
    // back() returns the state to go to, so getting the list's own state means that the key leads
    // nowhere for now.
    EXPECT_EQ(RematchScreenState::getInstance()->back(), RematchScreenState::getInstance())
        << "the back key waits with the challenge";
    peer.releaseHeld();
    ASSERT_TRUE(untilDialog(BasicScreen::ERROR_DIALOG));
    EXPECT_EQ(shownDialog(list)->text, "Not yourself.");
    advance(3.1f);
    EXPECT_TRUE(list->isEnabled());
    // Unlike the rematch button of the result popup, this one does not come back after a refusal.
    EXPECT_FALSE(button(OPPONENT)->isEnabled());
    EXPECT_TRUE(button(PERSON)->isEnabled());

    // Sent as an invitation: the notice, the list stays with that button off too.
    ASSERT_TRUE(press(list, RematchScreen::challengeButtonName(PERSON)));
    ASSERT_TRUE(untilDialog(BasicScreen::SUCCESS_DIALOG));
    EXPECT_EQ(shownDialog(list)->text, "Invitation sent.");
    advance(1.1f);
    EXPECT_EQ(state(), RematchScreenState::getInstance());
    // Enabling the whole list must not revive the challenged buttons. UNKNOWN, which was not
    // challenged, shows that the others are on.
    list->setEnabled(true);
    EXPECT_FALSE(button(OPPONENT)->isEnabled());
    EXPECT_FALSE(button(PERSON)->isEnabled());
    EXPECT_TRUE(button(UNKNOWN)->isEnabled());
    const auto sent = peer.received("/quick_start_match_with_id");
    ASSERT_EQ(sent.size(), 2u);
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(sent[1].body, body)) << sent[1].body;
    EXPECT_EQ(body["id"].asInt(), PERSON);

    // Back leads to the start-game menu.
    EXPECT_EQ(RematchScreenState::getInstance()->back(), StartMatchScreenState::getInstance());
}

TEST_F(RematchScreenTest, AChallengeOfTheComputerGoesToTheToss) {
    RematchScreen* list = open(threeOpponents());
    ASSERT_NE(list, nullptr);
    const int freeGames = AdDisplayStrategy::getRemainingFreeGameCount();
    peer.script("POST", "/quick_start_match_with_id",
                {{200, R"({"lu": 5, "id": 41, "m": [{"id": 41, "o": 9, "ua": 3, "ms": 201, "cui": 7}]})"}});
    ASSERT_TRUE(press(list, RematchScreen::challengeButtonName(OPPONENT)));
    ASSERT_TRUE(until([] { return state() == FlippingCoinScreenState::getInstance(); }));
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatchId(), 41);
    // The count has a floor of zero, so a player with no free game left stays at 0.
    EXPECT_EQ(AdDisplayStrategy::getRemainingFreeGameCount(), std::max(0, freeGames - 1));
}

TEST_F(RematchScreenTest, AListThatComesAfterTheScreenWasLeftIsMergedButDrawnNowhere) {
    testing::TestPeer::Reply late{200, threeOpponents()};
    late.held = true;
    peer.script("GET", "/recent_opponents", {late});
    ScreenState::changeState(RematchScreenState::getInstance());
    // The fetch dialog shows that the list is still waiting for its reply when it is left.
    ASSERT_TRUE(until([] { return view() && shownDialog(view()); }));
    ScreenState::changeState(StartMatchScreenState::getInstance());
    ASSERT_TRUE(until([] { return MainScreenState::getMainScreen() != nullptr; }));
    peer.releaseHeld();
    // The merged player is the sign that the late reply has been handled. Without this wait, the
    // checks below could pass before there was anything to draw.
    ASSERT_TRUE(until([] { return Player::getPlayer(PERSON) != nullptr; })) << "the players are booked all the same";
    EXPECT_EQ(state(), StartMatchScreenState::getInstance());
    EXPECT_EQ(shownDialog(current()), nullptr);
    EXPECT_EQ(current()->getObject(RematchScreen::challengeButtonName(PERSON)), nullptr);
}

TEST_F(RematchScreenTest, AFailedListLeadsBackToTheMenuWithTheError) {
    peer.script("GET", "/recent_opponents", {{422, R"({"error": 10307})"}});
    ScreenState::changeState(RematchScreenState::getInstance());
    ASSERT_TRUE(until([] { return state() == StartMatchScreenState::getInstance(); }));
    // The state can change before the menu's screen is loaded, so the error dialog gets a wait of
    // its own, which tests for the screen first.
    ASSERT_TRUE(until([] { return MainScreenState::getMainScreen() && shownDialog(current()); }));
    EXPECT_EQ(shownDialog(current())->kind, BasicScreen::ERROR_DIALOG);
    EXPECT_EQ(shownDialog(current())->text, "Not yourself.");
}

}  // namespace
}  // namespace pool
