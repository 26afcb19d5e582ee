// The social screens in the whole game against the local server, with a second player speaking
// to the server over plain HTTP: that player's chat message shows as the badge in the match
// list and is read from the table's chat, the reply reaches them; a block from the chat refuses
// their next message and challenge, and the blocked-players list unblocks them.
#include <json/value.h>

#include <chrono>
#include <thread>

#include "engine/event/NotificationCenter.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "screens/social/BlockManagementScreen.h"
#include "screens/social/BlockManagementScreenState.h"
#include "screens/social/BlockScreen.h"
#include "screens/social/BlockUserScreenState.h"
#include "screens/social/ChatScreen.h"
#include "screens/social/ChatScreenState.h"
#include "screens/play/StartMatchScreenState.h"
#include "screens/social/PlayerStatsScreen.h"
#include "screens/social/PlayerStatsScreenState.h"
#include "screens/social/StartMatchWithFacebookScreen.h"
#include "screens/social/StartMatchWithFacebookScreenState.h"
#include "screens/social/StartMatchWithFriendScreen.h"
#include "screens/social/StartMatchWithWhitelistScreen.h"
#include "screens/social/StartMatchWithWhitelistScreenState.h"
#include "ui/ScrollableLayer.h"
#include "server/ErrorCode.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

// Plays the game client and a second player who exists only as HTTP requests against one local
// server, so each step on one side can be checked from the other. The fixture counts the match
// controller's update notifications, which lets a test wait for a match change, and its helpers
// send and read with the other player's token. Both tests wait for start-up, sign up the game's
// player and then the other one, and afterwards build step on step: the match id or player id
// gained early names the widgets and requests used later.
class SocialFlowTest : public GameDriver {
  protected:
    void SetUp() override {
        GameDriver::SetUp();
        // target_ is the key under which the observer is removed again. The callback runs on this
        // fixture, so the registration must not outlive it.
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [this](engine::Ref*) { ++updates_; }, MatchController::HAS_UPDATED);
    }
    void TearDown() override {
        // The notification centre is a shared instance and its callback holds this fixture's
        // pointer; left registered, a later notification would write to a destroyed object.
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        GameDriver::TearDown();
    }
    // Waits for a notification that comes after this call. The count is taken on entry, so an
    // earlier one does not satisfy it: call it straight after the request it should wait for.
    bool updated() {
        const int before = updates_;
        return until([&] { return updates_ > before; });
    }
    // Returns the server's answer and puts the HTTP status in *status. A refused message also has
    // an answer, whose error code the block test reads.
    Json::Value say(const OtherPlayer& player, int matchId, const std::string& text, int* status) {
        Json::Value body;
        body["message"] = text;
        return asOtherPlayer(player, "PUT", "/chat/" + std::to_string(matchId), body, status);
    }
    // The other player's GET, with its session.
    Json::Value getAsOther(const OtherPlayer& player, const std::string& path) {
        httplib::Client client("127.0.0.1", server().port());
        // The session travels in the query, joined to whatever the path already has: "/chats?id=7"
        // goes on with "&api=20", while "/matches" goes on with "?api=20".
        auto reply = client.Get((path + (path.find('?') == std::string::npos ? "?" : "&") + "api=20&auth_token=" +
                                 player.token).c_str());
        Json::Value answer;
        // Without a reply the answer stays a null value, whose lists are empty, so the caller's
        // own expectation fails instead of the parse.
        if (reply)
            Json::Reader().parse(reply->body, answer);
        return answer;
    }
    // Gives 0 both for a chat without bubbles and while another screen is in front, so waiting for
    // 1 or 2 bubbles also waits for the chat itself.
    static size_t bubbles() {
        auto* chat = dynamic_cast<ChatScreen*>(view());
        return chat ? static_cast<size_t>(chat->getBubbleCount()) : 0;
    }

    // Only ever goes up; updated() compares it with an earlier reading.
    int updates_ = 0;

  private:
    // An observer needs an engine::Ref as its identity. As a member it keeps one address from
    // SetUp to TearDown.
    struct Target : engine::Ref {
    } target_;
};

TEST_F(SocialFlowTest, AChatMessageIsReadFromTheTableAndABlockRefusesTheSender) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());
    const OtherPlayer other = signUpOtherPlayer();
    ASSERT_GT(other.id, 0);

    // A match between the two, accepted by the other player, who then writes.
    MatchController::getInstance()->startMatchWithId(other.id);
    ASSERT_TRUE(updated());
    const int id = MatchController::getInstance()->getCurrentMatchId();
    int status = 0;
    asOtherPlayer(other, "PUT", "/accept/" + std::to_string(id), Json::Value(), &status);
    ASSERT_EQ(status, 200);
    say(other, id, "Good luck! <b>no markup</b>", &status);
    ASSERT_EQ(status, 200);
    ASSERT_TRUE(settlePushes());

    MatchController::getInstance()->forceInvalidate();
    ScreenState::changeState(LeagueMatchesScreenState::getInstance());
    const std::string suffix = LeagueMatchesLayer::suffixOf(id);
    ASSERT_TRUE(untilShown(LeagueMatchesLayer::CHAT_COUNT_PREFIX + suffix)) << shownNames();
    ASSERT_TRUE(until([] { return view() && view()->isEnabled(); }));
    EXPECT_TRUE(isShown(LeagueMatchesLayer::CHAT_BADGE_PREFIX + suffix));
    seconds(0.5f);
    screenshot("chat-badge.png");

    // Into the match and its chat from the table.
    ASSERT_TRUE(press(std::string(LeagueMatchesLayer::BOX_PREFIX) + suffix));
    ASSERT_TRUE(until([this] {
        if (isPressable(TutorialDeprecated::CLOSE_BUTTON))
            press(TutorialDeprecated::CLOSE_BUTTON);
        return isPressable("btn_menu");
    }, 60)) << "on " << screen() << ": " << shownNames();
    // The chat button is in the table's options panel.
    ASSERT_TRUE(press("btn_menu"));
    ASSERT_TRUE(untilShown("btn_chat")) << shownNames();
    ASSERT_TRUE(until([] { return isPressable("btn_chat"); }));
    ASSERT_TRUE(press("btn_chat"));
    ASSERT_TRUE(until([] { return state() == ChatScreenState::getInstance() && bubbles() == 1 && view()->isEnabled(); }))
        << "on " << screen();
    EXPECT_EQ(MatchController::getInstance()->getCurrentMatch()->getUnreadChatCount(), 0);
    ASSERT_TRUE(type(ChatScreen::TEXT_FIELD, "Thanks, you too"));
    ASSERT_TRUE(press(ChatScreen::SEND_BUTTON));
    ASSERT_TRUE(until([] { return bubbles() == 2 && view()->isEnabled(); }));
    seconds(0.6f);
    screenshot("chat.png");
    const Json::Value conversation = getAsOther(other, "/chats?id=" + std::to_string(id));
    ASSERT_EQ(conversation["c"].size(), 2u) << conversation.toStyledString();
    EXPECT_EQ(conversation["c"][1]["m"], "Thanks, you too");
    EXPECT_FALSE(conversation["c"][1]["u"].asBool());

    // The block dialog over the chat; blocking leads to the main menu's confirmation.
    ASSERT_TRUE(press(ChatScreen::BLOCK_BUTTON));
    ASSERT_TRUE(untilShown(BlockScreen::BLOCK_BUTTON));
    seconds(0.5f);
    screenshot("block-dialog.png");
    ASSERT_TRUE(press(BlockScreen::BLOCK_BUTTON));
    ASSERT_TRUE(until([] {
        return screen() == "main_menu" && view() && view()->getLastDialog() &&
               view()->getLastDialog()->kind == BasicScreen::SUCCESS_DIALOG;
    })) << "on " << screen();
    seconds(0.5f);
    screenshot("blocked.png");
    EXPECT_EQ(MatchController::getInstance()->getMatch(id), nullptr) << "the match against them is gone";

    const Json::Value refused = say(other, id, "why?", &status);
    EXPECT_EQ(status, 403);
    EXPECT_EQ(refused["error"].asInt(), server::BLOCKED_BY_PLAYER);
    Json::Value invite;
    invite["id"] = ServerRequest::getCurrentUser();
    asOtherPlayer(other, "POST", "/quick_start_match_with_id", invite, &status);
    EXPECT_EQ(status, 403) << "no challenge from a blocked player";

    // The blocked-players list unblocks them.
    ASSERT_TRUE(until([] { return view() && view()->isEnabled(); })) << "the confirmation goes";
    ScreenState::changeState(BlockManagementScreenState::getInstance());
    const std::string row = std::string(BlockManagementScreen::UNBLOCK_BUTTON) + "_" + std::to_string(other.id);
    ASSERT_TRUE(untilShown(row)) << shownNames();
    ASSERT_TRUE(until([] { return view() && view()->isEnabled(); }));
    seconds(0.5f);
    screenshot("blocked-players.png");
    ASSERT_TRUE(press(row));
    ASSERT_TRUE(until([&] { return !object(row); }));
    // The block ended their match; unblocked, the other player may challenge again.
    say(other, id, "friends again?", &status);
    EXPECT_EQ(status, 409) << "the ended match stays closed";
    asOtherPlayer(other, "POST", "/quick_start_match_with_id", invite, &status);
    EXPECT_EQ(status, 200);
}

TEST_F(SocialFlowTest, AMatchStartedByNameReachesTheOtherPlayerAndTheFriendScreensShow) {
    ASSERT_TRUE(untilStartedUp());
    ASSERT_TRUE(signUp());
    const OtherPlayer other = signUpOtherPlayer();
    ASSERT_GT(other.id, 0);
    ASSERT_TRUE(enter(StartMatchScreenState::getInstance()));

    // A name nobody has is refused inside the dialog.
    ASSERT_TRUE(press(StartMatchScreenState::USERNAME_BUTTON));
    ASSERT_TRUE(untilShown(StartMatchWithFriendScreen::SUBMIT_BUTTON));
    ASSERT_TRUE(type(StartMatchWithFriendScreen::TEXT_FIELD, "nobody-by-this-name"));
    ASSERT_TRUE(press(StartMatchWithFriendScreen::SUBMIT_BUTTON));
    ASSERT_TRUE(untilShown(StartMatchWithFriendScreen::FAIL_LABEL));
    // The refusal leaves the dialog open, so it has to be closed by hand before the start screen
    // is back.
    ASSERT_TRUE(until([] { return isPressable(StartMatchWithFriendScreen::CLOSE_BUTTON); }));
    seconds(0.5f);
    screenshot("start-by-name-refused.png");
    ASSERT_TRUE(press(StartMatchWithFriendScreen::CLOSE_BUTTON));
    ASSERT_TRUE(until([] { return state() == StartMatchScreenState::getInstance(); }));

    // The other player's name sends the invitation, which reaches their match list.
    ASSERT_TRUE(until([] { return isPressable(StartMatchScreenState::USERNAME_BUTTON); }));
    ASSERT_TRUE(press(StartMatchScreenState::USERNAME_BUTTON));
    ASSERT_TRUE(untilShown(StartMatchWithFriendScreen::SUBMIT_BUTTON));
    ASSERT_TRUE(type(StartMatchWithFriendScreen::TEXT_FIELD, other.name));
    seconds(0.3f);
    screenshot("start-by-name.png");
    ASSERT_TRUE(press(StartMatchWithFriendScreen::SUBMIT_BUTTON));
    // Success is reported on the start screen itself, so the wait covers both the name dialog
    // closing and the confirmation appearing.
    ASSERT_TRUE(until([] {
        return state() == StartMatchScreenState::getInstance() && view() && view()->getLastDialog() &&
               view()->getLastDialog()->kind == BasicScreen::SUCCESS_DIALOG;
    })) << "on " << screen();
    const Json::Value theirs = getAsOther(other, "/matches");
    bool listed = false;
    // In the other player's list "o" is the opponent, which for this match is the game's own user.
    // The whole list is searched, so its order does not matter.
    for (const Json::Value& match : theirs["m"])
        listed = listed || match["o"].asInt() == ServerRequest::getCurrentUser();
    EXPECT_TRUE(listed) << theirs.toStyledString();

    // The profile.
    ScreenState::changeState(PlayerStatsScreenState::getInstance());
    // The cast gives null while the former screen is still in front, and the enabled check is then
    // not reached.
    ASSERT_TRUE(until([] { return dynamic_cast<PlayerStatsScreen*>(view()) && view()->isEnabled(); }));
    ASSERT_TRUE(untilShown(std::string(PlayerStatsScreen::STAT_INFO_PREFIX) + "1"));
    seconds(0.5f);
    screenshot("profile.png");

    // The other player as a favourite, challenged from the favourites.
    Player* favourite = Player::getPlayer(other.id);
    ASSERT_NE(favourite, nullptr);
    // Added before the screen opens, so that the favourites it lists include this player.
    favourite->addToWhitelist();
    ScreenState::changeState(StartMatchWithWhitelistScreenState::getInstance());
    const std::string challenge = StartMatchWithWhitelistScreen::rowName(StartMatchWithWhitelistScreen::CHALLENGE_BUTTON, other.id);
    ASSERT_TRUE(untilShown(challenge)) << shownNames();
    ASSERT_TRUE(until([] { return view() && view()->isEnabled(); }));
    seconds(0.5f);
    screenshot("favourites.png");

    // The social-network friends who play, once the account is linked and the permission given.
    ScreenState::changeState(StartMatchWithFacebookScreenState::getInstance());
    // The desktop's social login runs on a thread of its own, which the driver's waits do not
    // count as the server's: waited for in real time too, however slow the machine.
    auto friendsShown = [] {
        // The list is null until there are friends to show, so the screen alone is not enough.
        auto* friends = dynamic_cast<StartMatchWithFacebookScreen*>(view());
        return friends && friends->getList() && friends->isEnabled();
    };
    // A steady clock keeps the two minutes right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Each pass lets the game run for up to one second of the driver's time, then sleeps 20 ms of
    // real time so the login thread can get on.
    while (!until(friendsShown, 1.0f) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop also ends at the deadline, so the condition is asked once more.
    ASSERT_TRUE(friendsShown()) << "on " << screen();
    auto* friends = dynamic_cast<StartMatchWithFacebookScreen*>(view());
    size_t rows = 0;
    // rfind from position 0 matches only at the start of a name, which makes it a prefix test;
    // each match adds 1 and every other name 0.
    for (const std::string& name : friends->getObjectNames())
        rows += name.rfind(std::string(StartMatchWithFacebookScreen::CHALLENGE_BUTTON) + "_", 0) == 0;
    EXPECT_EQ(rows, 3u) << "the desktop's three sandbox friends";
    seconds(0.5f);
    screenshot("friends.png");
}

}  // namespace
}  // namespace pool::testing
