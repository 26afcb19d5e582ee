#pragma once

#include <string>

#include "screens/social/ChatScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class WebResponse;

// The chat of the current match: fetches the conversation for a new view, adds the opponent's
// pushed messages and the player's own once the server took them, mutes and unmutes the
// opponent and opens the block dialog. Back to the controller that opened it (its previous
// state). The match's unread count is reset whenever the chat is shown, left, or a message comes
// or goes. Pushed messages and answers reach the view only while its visit lasts. GUI thread.
class ChatScreenState : public ScreenController<ChatScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* CHATS_PATH = "chats";
    static constexpr const char* CHAT_PATH = "chat";
    static constexpr const char* MESSAGE = "message";
    static constexpr const char* ID = "id";
    static constexpr const char* FETCH_TEXT = "msg_chat_fetch";
    static constexpr const char* SEND_TEXT = "msg_chat_send";
    static constexpr const char* SEND_FAILED_TEXT = "msg_chat_send_failed";
    // The server's own text for a message it refuses as too long.
    static constexpr const char* TOO_LONG_TEXT = "error_11402";
    // What the server takes: the field takes text while it holds fewer than 255 bytes, and then
    // one letter more, which UTF-8 writes in up to four bytes. One insertion of more (a word from
    // the keyboard, a paste) is not sent.
    static constexpr size_t MAX_MESSAGE_BYTES = 254 + 4;
    static constexpr const char* MUTE_TEXT = "msg_mute";
    static constexpr const char* UNMUTE_TEXT = "msg_unmute";
    static constexpr float ERROR_SECONDS = 3.0f;

    static ChatScreenState* getInstance();

    // A forced show builds a fresh view even over the chat's own.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    // Observes the pushed messages of the current match for the visit.
    void screenShown();
    void addChatFromNotification(engine::Ref* chatId);
    void getChats();
    // Sends the field's text; nothing while the send button is disabled (an empty field, muted, or
    // a send under way).
    void addChat();
    void mute();
    void unmute();

    void getChatsCompletion(WebResponse* response);
    void getChatCompletion(WebResponse* response);
    void addChatCompletion(WebResponse* response);
    void muteCompletion(WebResponse* response);
    void unmuteCompletion(WebResponse* response);

    bool isMuted() const { return muted_; }
    bool isSending() const { return sending_; }

  private:
    ChatScreenState() = default;
    void initView(ChatScreen* view) override;
    void viewLoaded() override;
    void viewShownAgain() override;
    static void markRead();
    // Enables the view unless a send waits for its answer: a push that lands meanwhile must not
    // open the field to a second send.
    void enableView(ChatScreen* view) const;

    bool muted_ = false;
    bool sending_ = false;
};

}  // namespace pool
