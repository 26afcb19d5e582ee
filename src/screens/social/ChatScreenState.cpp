/*
 * Carries the player's actions to the server and the answers to the view. A new view fetches the
 * whole conversation, a pushed message brings an id with which that one message is fetched, and
 * the player's own text gets its bubble once the server has accepted it. The completions look the
 * view up again, since it may have gone while the request was under way. muted_ and sending_
 * belong to this controller; the view gets its own copy of the mute flag through shouldMute(),
 * which must come before the enabling that reads it.
 */
#include "screens/social/ChatScreenState.h"

#include "core/Localiser.h"
#include "core/Singleton.h"
#include "engine/ui/MenuItem.h"
#include "net/BasicPlayer.h"
#include "model/ChatMessage.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/RefString.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "core/DisplayHelper.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "screens/social/BlockUserScreenState.h"
#include "ui/CursorTextField.h"
#include "ui/FailedResponse.h"

namespace pool {

namespace {

// The match id is part of the name, so the observer hears the messages of this match only: for
// match 42 the name ends in 42.
std::string pushName() {
    return std::string(PoolDeviceNotificationHelper::CHAT_NOTIFICATION_RECEIVED) +
           std::to_string(MatchController::getInstance()->getCurrentMatchId());
}

int opponentId() {
    const Match* match = MatchController::getInstance()->getCurrentMatch();
    return match ? match->getOpponentId() : 0;
}

// The message was not sent, and why when the reason is known.
std::string notSentText(const std::string& reason) {
    // A reason that is empty or only spaces is left out, so the sentence then stands alone with
    // nothing trailing it.
    const std::string notSent = Localiser::getText(ChatScreenState::SEND_FAILED_TEXT);
    return reason.find_first_not_of(' ') == std::string::npos ? notSent : notSent + " " + reason;
}

// A message tells here only whether it is the player's own; any other is put down to the opponent
// of the current match.
const Player* authorOf(const ChatMessage& message) {
    return message.own ? Player::getCurrentPlayer() : Player::getPlayer(opponentId());
}

}  // namespace

ChatScreenState* ChatScreenState::getInstance() {
    static ChatScreenState* instance = nullptr;
    return refSingleton(instance, [] { return new ChatScreenState(); });
}

void ChatScreenState::markRead() {
    if (Match* match = MatchController::getInstance()->getCurrentMatch())
        match->setChatsRead();
}

void ChatScreenState::enableView(ChatScreen* chat) const {
    if (chat && !sending_)
        chat->setEnabled(true);
}

ScreenState* ChatScreenState::show() {
    if (shouldForceShow())
        showNewView();
    else
        ScreenController::show();
    markRead();
    return this;
}

void ChatScreenState::initView(ChatScreen* view) {
    // A flag left over from an earlier view would make addChat() and enableView() refuse to act in
    // the new one.
    sending_ = false;
    view->init();
    // The request for a fresh view is used up here; left set, it would make each later show()
    // build another one.
    setShouldForceShow(false);
}

void ChatScreenState::viewLoaded() {
    getChats();
    // The field exists only once the view has been displayed, so the Enter key is tied to it here.
    // It leads into addChat(), where it meets the same checks as the send button.
    if (ChatScreen* chat = getView())
        if (CursorTextField* field = chat->getTextField())
            field->setKeyEnterSelector([this](engine::Ref*) { addChat(); });
    screenShown();
}

// Nothing is fetched here: the bubbles are still in the view, and getChats() would add them all a
// second time.
void ChatScreenState::viewShownAgain() {
    if (ChatScreen* chat = getView())
        enableView(chat);
    screenShown();
}

// Returning this keeps the chat as the current state. A null item gets an empty name, which
// matches no button and changes nothing.
ScreenState* ChatScreenState::execute(engine::MenuItem* item) {
    const std::string name = item ? item->getName() : "";
    ChatScreen* chat = getView();
    CursorTextField* field = chat ? chat->getTextField() : nullptr;
    if (name == BACK_BUTTON)
        return back();
    if (name == ChatScreen::SEND_BUTTON) {
        addChat();
        return this;
    }
    if (name == ChatScreen::BLOCK_BUTTON) {
        if (field)
            field->closeKeyboard(nullptr);
        storeCurrentState();
        return BlockUserScreenState::getInstance();
    }
    if (name == ChatScreen::MUTE_BUTTON) {
        if (field)
            field->closeKeyboard(nullptr);
        if (muted_)
            unmute();
        else
            mute();
    }
    return this;
}

ScreenState* ChatScreenState::back() {
    BasicScreen* current = BasicScreen::getCurrentScreen();
    if (current && !current->isEnabled())
        return this;
    markRead();
    return getPreviousState();
}

void ChatScreenState::screenShown() {
    const std::string name = pushName();
    // Forgetting first keeps a single observer; otherwise a chat shown twice would fetch and add
    // each pushed message twice.
    visit().forget(name);
    visit().observe(name, [this](engine::Ref* object) { addChatFromNotification(object); });
}

void ChatScreenState::getChats() {
    if (ChatScreen* chat = getView())
        chat->showDialog(Localiser::getText(FETCH_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Json::Value params(Json::objectValue);
    params[ID] = MatchController::getInstance()->getCurrentMatchId();
    ServerRequest::requestServer(CHATS_PATH, params, ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { getChatsCompletion(response); }));
}

void ChatScreenState::getChatsCompletion(WebResponse* response) {
    ChatScreen* chat = getView();
    if (chat)
        chat->hideDialog(0);
    if (response && response->getError().empty()) {
        if (!chat)
            return;
        const Json::Value& reply = response->getJson();
        muted_ = ChatMessage::mutedIn(reply);
        const std::vector<ChatMessage> messages = ChatMessage::listFrom(reply);
        // Only the last bubble asks for the scroll: with three messages that is i = 2. An empty
        // conversation adds no bubble and does not scroll.
        for (size_t i = 0; i < messages.size(); ++i)
            chat->addChat(authorOf(messages[i]), messages[i].text, messages[i].ageSeconds, i + 1 == messages.size());
        chat->shouldMute(muted_);
        enableView(chat);
        return;
    }
    if (!FailedResponse::isShown(response))
        return;
    FailedResponse::showAfterChange(this, back(), FailedResponse::getText(*response));
}

// The notification carries an id as text, not the message. Anything that does not read as an id is
// dropped before a request is made.
void ChatScreenState::addChatFromNotification(engine::Ref* object) {
    auto* text = dynamic_cast<RefString*>(object);
    int chatId = 0;
    if (!text || !json::matchIdText(Json::Value(text->getString()), &chatId))
        return;
    ServerRequest::requestServer(CHAT_PATH, chatId, Json::Value(Json::objectValue), ServerRequest::Method::GET,
                                 visit().complete([this](WebResponse* response) { getChatCompletion(response); }));
}

void ChatScreenState::getChatCompletion(WebResponse* response) {
    ChatScreen* chat = getView();
    if (!chat)
        return;
    enableView(chat);
    // The send's own wait dialog stays until its answer.
    if (!sending_)
        chat->hideDialog(0);
    if (!response || !response->getError().empty())
        return;
    const ChatMessage message = ChatMessage::fromJson(response->getJson());
    chat->addChat(authorOf(message), message.text, message.ageSeconds, true);
    markRead();
}

void ChatScreenState::addChat() {
    ChatScreen* chat = getView();
    auto* send = chat ? dynamic_cast<engine::MenuItem*>(chat->getObject(ChatScreen::SEND_BUTTON)) : nullptr;
    CursorTextField* field = chat ? chat->getTextField() : nullptr;
    // The Enter key comes here without a press on the button, so the button's state is tested too.
    // sending_ refuses a second request until the first is answered.
    if (!send || !send->isEnabled() || !field || sending_)
        return;
    const std::string text = field->getText();
    // size() counts bytes, not letters: 258 pass and 259 do not, and 100 letters of three bytes
    // each make 300 and are refused.
    if (text.size() > MAX_MESSAGE_BYTES) {
        // Kept in the field to be shortened.
        FailedResponse::show(chat, notSentText(Localiser::getText(TOO_LONG_TEXT)), ERROR_SECONDS);
        return;
    }
    field->preventClose();
    // The field is locked but keeps its text, because addChatCompletion() takes the words for the
    // bubble from it.
    field->setEnabled(false);
    sending_ = true;
    chat->showDialog(Localiser::getText(SEND_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    Json::Value params(Json::objectValue);
    params[MESSAGE] = text;
    ServerRequest::requestServer(CHAT_PATH, MatchController::getInstance()->getCurrentMatchId(), params,
                                 ServerRequest::Method::PUT,
                                 // The send is over whatever the chat shows by then.
                                 visit().complete([this](WebResponse*) { sending_ = false; },
                                                  [this](WebResponse* response) { addChatCompletion(response); }));
}

void ChatScreenState::addChatCompletion(WebResponse* response) {
    sending_ = false;
    ChatScreen* chat = getView();
    if (!chat)
        return;
    chat->hideDialog(0);
    CursorTextField* field = chat->getTextField();
    if (response && response->getError().empty()) {
        if (field) {
            // The bubble has to be made before the field is emptied, or it would be blank. Its age
            // is 0 because the message has only just been sent.
            chat->addChat(Player::getCurrentPlayer(), field->getText(), 0, true);
            field->setInputString("");
            field->setEnabled(true);
        }
        DisplayHelper::clearKeyboard();
        // The text is empty by now, so this leaves the send button disabled until something is
        // typed.
        chat->setEnabled(true);
        markRead();
        return;
    }
    // The text stays in the field for another try once the dialog has gone.
    if (field)
        field->setEnabled(true);
    // A refusal tells why (too long, too many, the match closed) when the game knows the reason.
    if (FailedResponse::isShown(response))
        FailedResponse::show(chat, notSentText(response->getStatusCode() == WebResponse::STATUS_JSON_PARSE_FAILED
                                                   ? ""
                                                   : FailedResponse::getText(*response)),
                             ERROR_SECONDS);
    else
        chat->setEnabled(true);
}

// The flag changes in muteCompletion(), once the server has agreed, so a refusal leaves the chat
// unmuted.
void ChatScreenState::mute() {
    if (ChatScreen* chat = getView())
        chat->showDialog(Localiser::getText(MUTE_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    BasicPlayer::sendRelationship(opponentId(), BasicPlayer::RelationshipType::MUTED,
                                  visit().complete([this](WebResponse* response) { muteCompletion(response); }));
}

void ChatScreenState::muteCompletion(WebResponse* response) {
    ChatScreen* chat = getView();
    if (!chat)
        return;
    chat->hideDialog(0);
    if (response && response->getError().empty()) {
        if (CursorTextField* field = chat->getTextField())
            field->setInputString("");
        muted_ = true;
        chat->shouldMute(true);
        chat->setEnabled(true);
        return;
    }
    FailedResponse::show(chat, response);
}

void ChatScreenState::unmute() {
    if (ChatScreen* chat = getView())
        chat->showDialog(Localiser::getText(UNMUTE_TEXT), BasicScreen::WAIT_DIALOG, 0, 0);
    BasicPlayer::sendRelationship(opponentId(), BasicPlayer::RelationshipType::NONE,
                                  visit().complete([this](WebResponse* response) { unmuteCompletion(response); }));
}

void ChatScreenState::unmuteCompletion(WebResponse* response) {
    ChatScreen* chat = getView();
    if (!chat)
        return;
    chat->hideDialog(0);
    if (response && response->getError().empty()) {
        // The old view is not told, as it is only disabled and then replaced; the new one gets its
        // flag from the reply that getChats() fetches.
        muted_ = false;
        chat->setEnabled(false);
        // A fresh view with the whole conversation, which muting may have kept from the list.
        setShouldForceShow(true);
        show();
        return;
    }
    FailedResponse::show(chat, response);
}

}  // namespace pool
