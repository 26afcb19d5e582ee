// The chat of a match and the block screens on views from the real asset pack against a scripted
// peer: the conversation fetched into bubbles that grow with their text, sends (also with a push
// landing meanwhile) and refusals, pushes of this match only, muting, the block dialog and its
// way to the report step, and the blocked-players list with its unblocks.
#include <gtest/gtest.h>

#include "core/NotificationQueue.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/RefString.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/SocialFixture.h"
#include "screens/menu/GameSettingsScreenState.h"
#include "screens/menu/ReportScreenState.h"
#include "screens/social/BlockManagementScreen.h"
#include "screens/social/BlockManagementScreenState.h"
#include "screens/social/BlockScreen.h"
#include "screens/social/BlockUserScreenState.h"
#include "screens/social/ChatScreen.h"
#include "screens/social/ChatScreenState.h"
#include "ui/CursorTextField.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool::testing {
namespace {

// A test adds its match before it calls open(), because the chat is fetched by the match's id,
// "40" for the default match.
class ChatScreenTest : public SocialFixture {
  protected:
    void SetUp() override {
        SocialFixture::SetUp();
        hostScreen("gameplay");
        // Whoever opened the chat: the settings stand in for the table.
        opener_ = GameSettingsScreenState::getInstance();
    }

    // Builds the server's answer from tuples of own message, text and age in seconds. The key "m"
    // occurs twice with different meanings: on the outside it is the mute flag, inside a message
    // it is the text.
    static std::string conversation(const std::vector<std::tuple<bool, std::string, int>>& messages, bool muted) {
        Json::Value reply(Json::objectValue);
        reply["m"] = muted;
        // Set explicitly so that a chat without messages still sends an empty array under "c" and
        // not a reply that lacks the key.
        reply["c"] = Json::Value(Json::arrayValue);
        for (const auto& [own, text, age] : messages) {
            Json::Value m;
            m["u"] = own;
            m["m"] = text;
            m["t"] = age;
            reply["c"].append(m);
        }
        return reply.toStyledString();
    }
    // The chat opened from the table, its conversation answered.
    ChatScreen* open(const std::string& reply) {
        // The answer has to be scripted before the state changes, since entering the chat sends
        // the fetch.
        peer.script("GET", "/chats", {200, reply});
        // Makes back() lead to the opener, which the first test checks.
        ChatScreenState::getInstance()->storeCurrentStateAsPreviousState(opener_);
        ScreenState::changeState(ChatScreenState::getInstance());
        ChatScreen* view = nullptr;
        // Waits for three things: the chat view is current, it takes input, and the fetch has gone
        // out. The last one keeps a view that has not asked for its messages yet from being taken
        // as ready.
        framesUntil([&] {
            view = dynamic_cast<ChatScreen*>(BasicScreen::getCurrentScreen());
            return view && view->isEnabled() && requests("GET", "/chats") > 0;
        });
        return view;
    }
    // The block dialog over a chat with no messages, ready for a press.
    BasicScreen* openBlockDialog() {
        ChatScreen* chat = open(conversation({}, false));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one. The null result carries the failure to the caller,
        // which asserts on it.
        EXPECT_NE(chat, nullptr);
        if (!chat)
            return nullptr;
        press(chat, ChatScreen::BLOCK_BUTTON);
        BasicScreen* dialog = dialogLayer(BlockScreen::DIALOG_LAYER);
        EXPECT_NE(dialog, nullptr);
        // The dialog does not take presses at once. If it never does, the result is null as well.
        return dialog && framesUntil([&] { return dialog->isEnabled(); }) ? dialog : nullptr;
    }
    // Looks at direct children only, so a label nested in another node is not found. In the chat
    // list this works because the texts lie beside the bubbles in the same layer.
    static std::vector<std::string> labels(engine::Node* layer) {
        std::vector<std::string> texts;
        for (engine::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                texts.push_back(label->getString());
        return texts;
    }
    // The bubbles come in child order, which the tests read as message order: index 0 is the first
    // message.
    static std::vector<engine::Scale9Sprite*> bubbles(ChatScreen* view) {
        std::vector<engine::Scale9Sprite*> found;
        for (engine::Node* child : view->getChatList()->getInternalLayer()->getChildren())
            if (auto* bubble = dynamic_cast<engine::Scale9Sprite*>(child))
                found.push_back(bubble);
        return found;
    }
    // Null when nothing has that name or the object is not a menu item.
    static engine::MenuItem* button(BasicScreen* view, const std::string& name) {
        return dynamic_cast<engine::MenuItem*>(view->getObject(name));
    }
    // Hands the text over as one insertion, however long it is, with its length in bytes. It goes
    // straight to the field's handler, so the keyboard need not be open.
    static void type(ChatScreen* view, const std::string& text) {
        CursorTextField* field = view->getTextField();
        field->onTextFieldInsertText(field->getTextField(), text.c_str(), text.size());
    }
    // The match id is part of the notification's name, so a chat hears only its own match. The
    // payload is just the id of the new message; the text is then fetched from "/chat/" and that
    // id.
    static void pushChat(int matchId, const std::string& chatId) {
        const std::string name =
            std::string(PoolDeviceNotificationHelper::CHAT_NOTIFICATION_RECEIVED) + std::to_string(matchId);
        NotificationQueue::pushNotification(name.c_str(), new RefString(chatId), true);
    }

    ScreenState* opener_ = nullptr;
};

TEST_F(ChatScreenTest, TheConversationBecomesBubblesThatGrowWithTheirText) {
    Match* match = addMatch();
    // With a total of 3, the unread count of 0 below must come from showing the chat and not from
    // a match without messages.
    match->setTotalChatCount(3);
    const std::string longText(400, 'w');
    // The ages cover the three forms checked below: 0 seconds is "just now", 90 seconds is one
    // full minute, "1m ago", and 7200 seconds is two hours, "2h ago". The 400 letters are there to
    // force more than one line.
    ChatScreen* view = open(conversation({{true, "hi", 0}, {false, "hello there", 90}, {false, longText, 7200}}, false));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(match->getUnreadChatCount(), 0) << "shown: read";
    EXPECT_EQ(peer.received("/chats").front().params.find("id")->second, "40");

    const std::vector<engine::Scale9Sprite*> shown = bubbles(view);
    ASSERT_EQ(shown.size(), 3u);
    const std::vector<std::string> texts = labels(view->getChatList()->getInternalLayer());
    for (const char* expected : {"hi", "hello there", "Me", "Rowan", "just now", "1m ago", "2h ago"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    // One-line messages keep the standard height, one row step apart; the long one grows down
    // from its top edge and pushes what follows as far.
    EXPECT_FLOAT_EQ(shown[0]->getContentSize().height, ChatScreen::BUBBLE_HEIGHT);
    EXPECT_FLOAT_EQ(shown[1]->getContentSize().height, ChatScreen::BUBBLE_HEIGHT);
    EXPECT_FLOAT_EQ(shown[1]->getPositionY() - shown[0]->getPositionY(), view->getRowStep());
    const float grown = shown[2]->getContentSize().height;
    EXPECT_GT(grown, ChatScreen::BUBBLE_HEIGHT);
    // Added after the long bubble, to measure how far that bubble pushes its successor.
    view->addChat(Player::getCurrentPlayer(), "after", 0, false);
    const std::vector<engine::Scale9Sprite*> more = bubbles(view);
    ASSERT_EQ(more.size(), 4u);
    // The row step is negative, as y falls from one row to the next, so the extra height is
    // subtracted. With a step of -80 and a bubble grown by 140, the next one would sit 220 lower.
    EXPECT_FLOAT_EQ(more[3]->getPositionY() - more[2]->getPositionY(),
                    view->getRowStep() - (grown - ChatScreen::BUBBLE_HEIGHT));
    EXPECT_NE(shown[0]->getPositionX(), shown[1]->getPositionX()) << "the two sides";
    EXPECT_TRUE(button(view, ChatScreen::BLOCK_BUTTON)->isEnabled());
    EXPECT_FALSE(button(view, ChatScreen::SEND_BUTTON)->isEnabled()) << "nothing typed";
    // The two labels take turns: "mute" shows while the chat is not muted, "unmute" while it is.
    EXPECT_TRUE(view->getObject(ChatScreen::MUTE_LABEL)->isVisible());
    EXPECT_FALSE(view->getObject(ChatScreen::UNMUTE_LABEL)->isVisible());

    ASSERT_EQ(ChatScreenState::getInstance()->back(), opener_);
}

TEST_F(ChatScreenTest, ASendWaitsForItsAnswerEvenWhenAPushLandsMeanwhile) {
    addMatch();
    ChatScreen* view = open(conversation({}, false));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(bubbles(view).empty());
    ChatScreenState* chat = ChatScreenState::getInstance();
    // A direct call stands for the enter key, which does not go through the send button and so is
    // not stopped by its disabled state.
    chat->addChat();
    EXPECT_EQ(requests("PUT", "/chat/40"), 0u) << "the enter key with an empty field does nothing";

    type(view, "good game");
    ASSERT_TRUE(button(view, ChatScreen::SEND_BUTTON)->isEnabled());
    // The last field holds the answer back until releaseHeld(), which leaves the send open while
    // the push arrives.
    peer.script("PUT", "/chat/40", TestPeer::Reply{200, R"({"cid": 9})", "application/json", true});
    peer.script("GET", "/chat/5", {200, R"({"u": false, "m": "you too", "t": 3})"});
    press(view, ChatScreen::SEND_BUTTON);
    // The request must have reached the peer before the push is posted, otherwise the push would
    // not fall inside the send.
    ASSERT_TRUE(framesUntil([&] { return requests("PUT", "/chat/40") == 1; }));
    pushChat(MATCH_ID, "5");
    ASSERT_TRUE(framesUntil([&] { return bubbles(view).size() == 1; }));
    // Handling the push ends with a new bubble, but the view must stay locked because the send is
    // still unanswered.
    EXPECT_FALSE(view->isEnabled()) << "the push does not open the view to a second send";
    EXPECT_EQ(view->getLastDialog()->text, "Sending...");
    // A second enter while the first send is out. It must be ignored, which the request count of 1
    // below confirms.
    chat->addChat();
    peer.releaseHeld();
    // One bubble from the push and one from the player's own message, which appears only once the
    // server has accepted it.
    ASSERT_TRUE(framesUntil([&] { return bubbles(view).size() == 2 && view->isEnabled(); }));
    EXPECT_EQ(requests("PUT", "/chat/40"), 1u) << "sent once";
    const Json::Value body = parseJson(peer.received("/chat/40").front().body);
    EXPECT_EQ(body["message"], "good game");
    EXPECT_EQ(view->getTextField()->getText(), "");
    const std::vector<std::string> texts = labels(view->getChatList()->getInternalLayer());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "good game"), texts.end());
    EXPECT_FALSE(button(view, ChatScreen::SEND_BUTTON)->isEnabled());

    // A push of another match is not this chat's.
    pushChat(MATCH_ID + 1, "6");
    // The condition is never true, so this just lets frames run for 0.2 seconds, long enough for a
    // wrong fetch to show up at the peer.
    framesUntil([] { return false; }, 0.2f);
    EXPECT_EQ(requests("GET", "/chat/6"), 0u);
}

// A refusal says why when the server gave a reason the game knows, and keeps the text.
TEST_F(ChatScreenTest, ARefusedMessageSaysWhyAndKeepsItsTextForAnotherTry) {
    addMatch();
    ChatScreen* view = open(conversation({}, false));
    ASSERT_NE(view, nullptr);
    // The first error number has a sentence of its own, which is added to the general one. The
    // second has none, so the general sentence stands alone.
    const struct {
        TestPeer::Reply reply;
        const char* shown;
    } cases[] = {
        {{422, R"({"error": 11402})"}, "Your message could not be sent. That message is too long."},
        {{409, R"({"error": 99999})"}, "Your message could not be sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        peer.script("PUT", "/chat/40", c.reply);
        // A refused text stays in the field, so without clearing it the second round would send
        // the text twice over.
        view->getTextField()->setInputString("");
        type(view, "refused, says the server");
        press(view, ChatScreen::SEND_BUTTON);
        ASSERT_TRUE(framesUntil([&] { return view->getLastDialog()->kind == BasicScreen::ERROR_DIALOG; }));
        EXPECT_EQ(view->getLastDialog()->text, c.shown);
        EXPECT_FLOAT_EQ(view->getLastDialog()->duration, 3.0f);
        EXPECT_EQ(view->getTextField()->getText(), "refused, says the server");
        EXPECT_TRUE(bubbles(view).empty());
        // The error dialog lasts 3 seconds and the view is locked meanwhile, hence a limit of 4.
        ASSERT_TRUE(framesUntil([&] { return view->isEnabled(); }, 4));
        EXPECT_TRUE(button(view, ChatScreen::SEND_BUTTON)->isEnabled()) << "ready to send again";
        // Takes this round's error dialog away, so that the next round waits for its own and does
        // not find this one.
        view->hideAllDialogs(0);
    }
}

// The field takes text while it holds fewer than 255 bytes, and one insertion (a word from the
// keyboard, a paste) can take it past what the server accepts: such a text is not sent, and the
// player reads why and keeps it to shorten. At 254 bytes one letter more is still sent.
TEST_F(ChatScreenTest, AMessageLongerThanTheServerTakesIsNotSentAndSaysSo) {
    addMatch();
    ChatScreen* view = open(conversation({}, false));
    ASSERT_NE(view, nullptr);
    peer.script("PUT", "/chat/40", {200, R"({"cid": 9})"});
    // 254 bytes is one below the field's limit, so it still accepts the next insertion whole,
    // whatever its size.
    type(view, std::string(254, 'a'));
    // Three letters of two bytes each: 254 + 6 = 260 bytes, or 257 characters. This one is turned
    // down on the device, before any request.
    type(view, "\xC3\xBC\xC3\xBC\xC3\xBC");
    press(view, ChatScreen::SEND_BUTTON);
    ASSERT_NE(view->getLastDialog(), nullptr);
    EXPECT_EQ(view->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
    EXPECT_EQ(view->getLastDialog()->text, "Your message could not be sent. That message is too long.");
    EXPECT_EQ(view->getTextField()->getText().size(), 260u) << "kept to shorten";
    // Gives a request that should not exist the time to arrive before it is counted.
    framesUntil([] { return false; }, 0.2f);
    EXPECT_EQ(requests("PUT", "/chat/40"), 0u);

    ASSERT_TRUE(framesUntil([&] { return view->isEnabled(); }, 4));
    view->getTextField()->setInputString("");
    type(view, std::string(254, 'a'));
    // A single character of four bytes: 254 + 4 = 258 bytes but only 255 characters, and this
    // message does go out.
    type(view, "\xF0\x9F\x8E\xB1");
    press(view, ChatScreen::SEND_BUTTON);
    ASSERT_TRUE(framesUntil([&] { return requests("PUT", "/chat/40") == 1; }));
    EXPECT_EQ(parseJson(peer.received("/chat/40").front().body)["message"].asString().size(), 258u);
}

// Letters typed one text-input event at a time, as the window delivers them to the field holding
// the keyboard, reach the server as typed.
TEST_F(ChatScreenTest, TypedLettersOutsideAsciiReachTheServerUnchanged) {
    addMatch();
    ChatScreen* view = open(conversation({}, false));
    ASSERT_NE(view, nullptr);
    peer.script("PUT", "/chat/40", {200, R"({"cid": 9})"});
    // Attaches the field to the dispatcher. Without an attached field the letters sent below would
    // reach nobody.
    view->getTextField()->openKeyboard();
    ASSERT_TRUE(engine::IMEDispatcher::getInstance()->isAnyDelegateAttached());
    for (const char* letter : {"G", "r", "\xC3\xBC", "\xC3\x9F", "e"})
        engine::IMEDispatcher::getInstance()->dispatchInsertText(letter);
    // The literal is split before the "e" because a hex escape takes every hex digit that follows
    // it, and "e" is one: it would be read as part of the last byte.
    EXPECT_EQ(view->getTextField()->getText(), "Gr\xC3\xBC\xC3\x9F" "e");
    press(view, ChatScreen::SEND_BUTTON);
    // Waits for the bubble too, since it comes after the answer and its text is checked below.
    ASSERT_TRUE(framesUntil([&] { return requests("PUT", "/chat/40") == 1 && bubbles(view).size() == 1; }));
    EXPECT_EQ(parseJson(peer.received("/chat/40").front().body)["message"], "Gr\xC3\xBC\xC3\x9F" "e");
    const std::vector<std::string> texts = labels(view->getChatList()->getInternalLayer());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Gr\xC3\xBC\xC3\x9F" "e"), texts.end());
}

TEST_F(ChatScreenTest, MutingLocksTheFieldAndUnmutingRebuildsTheChat) {
    addMatch();
    ChatScreen* view = open(conversation({{false, "spam", 5}}, true));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ChatScreenState::getInstance()->isMuted());
    // The field is locked, so this letter must not arrive and the send button stays off.
    type(view, "x");
    EXPECT_FALSE(button(view, ChatScreen::SEND_BUTTON)->isEnabled());
    EXPECT_FALSE(view->getTextField()->isEnabled());
    EXPECT_TRUE(view->getObject(ChatScreen::UNMUTE_LABEL)->isVisible());
    EXPECT_FALSE(view->getObject(ChatScreen::MUTE_LABEL)->isVisible());

    peer.script("POST", "/update_user_relationship", {200, "{}"});
    // The second answer has one message more than the first, so two bubbles mean that the chat was
    // really fetched again.
    peer.script("GET", "/chats", {200, conversation({{false, "spam", 5}, {false, "sorry", 1}}, false)});
    press(view, ChatScreen::MUTE_BUTTON);
    ChatScreen* fresh = nullptr;
    // Unmuting builds a new view, so the test looks for a pointer other than the old one and from
    // here on uses only the new one.
    ASSERT_TRUE(framesUntil([&] {
        fresh = dynamic_cast<ChatScreen*>(BasicScreen::getCurrentScreen());
        return fresh && fresh != view && fresh->isEnabled() && bubbles(fresh).size() == 2;
    }));
    const Json::Value unmute = parseJson(peer.received("/update_user_relationship").back().body);
    // The same request serves several purposes: type 0 lifts a mute or a block, 2 mutes and 3
    // blocks.
    EXPECT_EQ(unmute["relationship_type"], 0);
    EXPECT_EQ(unmute["other_user_id"], OTHER);
    EXPECT_FALSE(ChatScreenState::getInstance()->isMuted());
    EXPECT_TRUE(fresh->getTextField()->isEnabled());

    press(fresh, ChatScreen::MUTE_BUTTON);
    // Muting, unlike unmuting, keeps the view and only locks its field, so the same pointer is
    // read on.
    ASSERT_TRUE(framesUntil([&] { return ChatScreenState::getInstance()->isMuted() && fresh->isEnabled(); }));
    // back() takes the latest request; the earlier unmute is still in the peer's list.
    EXPECT_EQ(parseJson(peer.received("/update_user_relationship").back().body)["relationship_type"], 2);
    EXPECT_FALSE(fresh->getTextField()->isEnabled());
}

TEST_F(ChatScreenTest, AgainstTheComputerOnlyBlockingIsOff) {
    // The opponent's record marks the match as one against the computer, so it is added before the
    // match and the chat are made.
    Player::addPlayer(Player::create(2, "Computer", "", -1001));
    addMatch(2);
    ChatScreen* view = open(conversation({}, false));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(button(view, ChatScreen::BLOCK_BUTTON)->isEnabled());
    EXPECT_TRUE(button(view, ChatScreen::MUTE_BUTTON)->isEnabled());
}

TEST_F(ChatScreenTest, BlockingDropsTheOpponentsMatchesAndConfirmsInTheMenu) {
    // Two matches against the same opponent and one against someone else: the block must remove
    // the first two, also the one whose chat is not open, and spare the third.
    addMatch();
    addMatch(OTHER, MATCH_ID + 1);
    addMatch(OTHER + 1, MATCH_ID + 2);
    MatchController::getInstance()->setCurrentMatchId(MATCH_ID);
    ChatScreen* chat = open(conversation({}, false));
    ASSERT_NE(chat, nullptr);
    press(chat, ChatScreen::BLOCK_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), BlockUserScreenState::getInstance());
    BasicScreen* dialog = dialogLayer(BlockScreen::DIALOG_LAYER);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(framesUntil([&] { return dialog->isEnabled(); }));

    // Cancel goes back to the same chat, which fetches nothing again.
    press(dialog, BlockScreen::CANCEL_BUTTON);
    EXPECT_EQ(ScreenState::getCurrentState(), ChatScreenState::getInstance());
    // The same pointer means that the chat was only uncovered, not rebuilt. The fetch count
    // staying at 1 says the same.
    EXPECT_EQ(BasicScreen::getCurrentScreen(), chat);
    EXPECT_TRUE(chat->isEnabled());
    EXPECT_EQ(requests("GET", "/chats"), 1u);

    press(chat, ChatScreen::BLOCK_BUTTON);
    // The dialog is looked up again because cancelling closed the first one, and its pointer must
    // not be used any more.
    dialog = dialogLayer(BlockScreen::DIALOG_LAYER);
    ASSERT_TRUE(framesUntil([&] { return dialog->isEnabled(); }));
    // Held back so that the back key can be tried while the block is unanswered.
    peer.script("POST", "/update_user_relationship", TestPeer::Reply{200, "{}", "application/json", true});
    press(dialog, BlockScreen::BLOCK_BUTTON);
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/update_user_relationship") == 1; }));
    // back() returning the state itself means "stay here".
    EXPECT_EQ(BlockUserScreenState::getInstance()->back(), BlockUserScreenState::getInstance())
        << "the back key waits for the answer";
    const Json::Value body = parseJson(peer.received("/update_user_relationship").front().body);
    EXPECT_EQ(body["relationship_type"], 3);
    EXPECT_EQ(body["other_user_id"], OTHER);
    peer.releaseHeld();
    // The way to the menu passes through other screens, so the current screen and its dialog are
    // both checked for null in each frame.
    ASSERT_TRUE(framesUntil([&] {
        BasicScreen* current = BasicScreen::getCurrentScreen();
        return ScreenState::getCurrentScreenName() == "main_menu" && current && current->getLastDialog() &&
               current->getLastDialog()->kind == BasicScreen::SUCCESS_DIALOG;
    }));
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->text, "Rowan is blocked.");
    EXPECT_EQ(MatchController::getInstance()->getMatch(MATCH_ID), nullptr);
    EXPECT_EQ(MatchController::getInstance()->getMatch(MATCH_ID + 1), nullptr);
    EXPECT_NE(MatchController::getInstance()->getMatch(MATCH_ID + 2), nullptr) << "another opponent's stays";
}

// An answer that comes once a central switch took the dialog away still drops the opponent's
// matches, and does not pull the player from where they are now to the report step.
TEST_F(ChatScreenTest, ABlockAnsweredAfterLeavingDropsTheMatchesAndStaysWhereThePlayerIs) {
    addMatch();
    BasicScreen* dialog = openBlockDialog();
    ASSERT_NE(dialog, nullptr);
    peer.script("POST", "/update_user_relationship", TestPeer::Reply{200, "{}", "application/json", true});
    press(dialog, BlockScreen::BLOCK_BUTTON);
    // The block must be with the peer before the player leaves; otherwise there would be no late
    // answer to test.
    ASSERT_TRUE(framesUntil([&] { return requests("POST", "/update_user_relationship") == 1; }));
    ScreenState::changeState(opener_);
    peer.releaseHeld();
    // The match disappearing is the sign that the answer was handled, as no screen shows it here.
    ASSERT_TRUE(framesUntil([&] { return MatchController::getInstance()->getMatch(MATCH_ID) == nullptr; }));
    // A few frames more, so that an unwanted switch to the menu would have happened by the time of
    // the checks.
    for (int frame = 0; frame < 5; ++frame) step();
    EXPECT_EQ(ScreenState::getCurrentState(), opener_);
    EXPECT_NE(ScreenState::getCurrentScreenName(), "main_menu");
}

TEST_F(ChatScreenTest, ABlockOfAnOpponentWithoutARecordStillLeavesForTheReportStep) {
    // There is no player record for opponent 99, so the confirmation further down has an empty
    // name in front of " is blocked.".
    addMatch(99);
    BasicScreen* dialog = openBlockDialog();
    ASSERT_NE(dialog, nullptr);
    peer.script("POST", "/update_user_relationship", {200, "{}"});
    press(dialog, BlockScreen::BLOCK_BUTTON);
    ASSERT_TRUE(framesUntil([&] {
        BasicScreen* current = BasicScreen::getCurrentScreen();
        return ScreenState::getCurrentScreenName() == "main_menu" && current && current->getLastDialog() &&
               current->getLastDialog()->kind == BasicScreen::SUCCESS_DIALOG;
    }));
    EXPECT_EQ(BasicScreen::getCurrentScreen()->getLastDialog()->text, " is blocked.");
    EXPECT_EQ(MatchController::getInstance()->getMatch(MATCH_ID), nullptr);
}

// The list of blocked players is reached from the settings and needs no match.
class BlockManagementTest : public SocialFixture {
  protected:
    BlockManagementScreen* open(const std::string& reply) {
        peer.script("GET", "/user_relationships", {200, reply});
        hostScreen("settings_general");
        ScreenState::changeState(BlockManagementScreenState::getInstance());
        BlockManagementScreen* view = nullptr;
        // The list node has to exist as well, since the rows can only be read once it is there.
        framesUntil([&] {
            view = dynamic_cast<BlockManagementScreen*>(BasicScreen::getCurrentScreen());
            return view && view->getList() && view->isEnabled();
        });
        return view;
    }
};

TEST_F(BlockManagementTest, UnblockingRemovesTheRowAndMovesOnlyTheRowsBelowUp) {
    // The ids are chosen to be mixed up easily: 7 is the beginning of 70, so a removal that
    // matched names loosely would hit the wrong row. 9 stands last, which shows that the rows keep
    // the order of the reply.
    BlockManagementScreen* view =
        open(R"([{"id": 7, "n": "Ada"}, {"id": 70, "n": "Bram"}, {"id": 9, "n": "Cleo"}])");
    ASSERT_NE(view, nullptr);
    // Type 3 asks for the blocked players, the same number that a block sends.
    EXPECT_EQ(peer.received("/user_relationships").front().params.find("relationship_type")->second, "3");
    for (const char* name : {"pos_blocked_player_name7", "pos_blocked_player_name70", "btn_framed_blue_sml_7",
                             "btn_framed_blue_sml_70", "cmp_blocked_player_panel9", "loc_blocked_player_unblock_text9"})
        EXPECT_NE(view->getObject(name), nullptr) << name;
    // The positions are taken before the unblock, because the rows are compared with where they
    // stood.
    const float firstY = view->getObject("cmp_blocked_player_panel7")->getPositionY();
    const float middleY = view->getObject("cmp_blocked_player_panel70")->getPositionY();
    const float lastY = view->getObject("pos_blocked_player_name9")->getPositionY();
    const float titleY = view->getObject("loc_block_management")->getPositionY();
    const float backY = view->getObject("btn_back")->getPositionY();
    const float height = view->getList()->getContentSize().height;

    peer.script("POST", "/update_user_relationship", {200, "{}"});
    press(view, "btn_framed_blue_sml_70");
    ASSERT_TRUE(framesUntil([&] { return view->getObject("cmp_blocked_player_panel70") == nullptr; }));
    const Json::Value body = parseJson(peer.received("/update_user_relationship").front().body);
    EXPECT_EQ(body["relationship_type"], 0);
    EXPECT_EQ(body["other_user_id"], 70);
    EXPECT_EQ(view->getLastDialog()->text, "Player unblocked.");
    // The parts of a row are separate objects that share only the id at the end of their names, so
    // each must go along with the panel.
    for (const char* name : {"pos_blocked_player_name70", "btn_framed_blue_sml_70", "loc_blocked_player_unblock_text70"})
        EXPECT_EQ(view->getObject(name), nullptr) << name;
    EXPECT_FLOAT_EQ(view->getObject("cmp_blocked_player_panel7")->getPositionY(), firstY);
    // The last row moves into the place of the removed one.
    EXPECT_FLOAT_EQ(view->getObject("cmp_blocked_player_panel9")->getPositionY(), middleY);
    // The row offset points down, so its y is negative and subtracting it moves the name up by one
    // row. The name is checked besides the panel because it moves on its own.
    EXPECT_FLOAT_EQ(view->getObject("pos_blocked_player_name9")->getPositionY(), lastY - view->getRowOffset().y);
    EXPECT_FLOAT_EQ(view->getObject("loc_block_management")->getPositionY(), titleY) << "the title stays";
    EXPECT_FLOAT_EQ(view->getObject("btn_back")->getPositionY(), backY);
    EXPECT_FLOAT_EQ(view->getList()->getContentSize().height, height);

    // Input comes back only after the confirmation, which gets 2 seconds here.
    ASSERT_TRUE(framesUntil([&] { return view->isEnabled(); }, 2));
    EXPECT_EQ(BlockManagementScreenState::getInstance()->back(), GameSettingsScreenState::getInstance());
}

TEST_F(BlockManagementTest, AnEmptyListStillGetsItsHeightAndAFailureLeavesForTheSettings) {
    BlockManagementScreen* view = open("[]");
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->getList()->getContentSize().height, 0);
    // The panels are named by this prefix and the player's id, so a name starting with it would be
    // a row.
    for (const std::string& name : view->getObjectNames())
        EXPECT_NE(name.rfind("cmp_blocked_player_panel", 0), 0u) << "no rows: " << name;

    peer.script("GET", "/user_relationships", {422, R"({"error": 10100})"});
    // Goes out to the settings and in again, as only entering the list sends the fetch that now
    // fails.
    ScreenState::changeState(GameSettingsScreenState::getInstance());
    ScreenState::changeState(BlockManagementScreenState::getInstance());
    // The state was just changed to the list, so finding the settings current means that the
    // failure itself led back there.
    ASSERT_TRUE(framesUntil([] { return ScreenState::getCurrentState() == GameSettingsScreenState::getInstance(); }));
}

}  // namespace
}  // namespace pool::testing
