#pragma once

#include <string>

#include "engine/base/Types.h"
#include "ui/QuillmoorScreen.h"

namespace pool {

class CursorTextField;
class Player;
class ScrollableLayer;

// The chat of the current match ("chat"): the conversation as bubbles in a scrolled list, each
// with the author's avatar, name and the message's age, over an input bar with the message field
// and the send button, and the mute toggle and block button on the top banner. Bubbles grow
// downwards with their text. Made by ChatScreenState; GUI thread.
class ChatScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "chat";
    static constexpr const char* AVATAR_SHEET = "avatar";
    static constexpr const char* TEXT_FIELD = "txt_textfield";
    static constexpr const char* SEND_BUTTON = "btn_chat_send";
    static constexpr const char* MUTE_BUTTON = "btn_framed_blue_sml_1";
    static constexpr const char* BLOCK_BUTTON = "btn_framed_blue_sml_2";
    static constexpr const char* MUTE_LABEL = "loc_mute_user";
    static constexpr const char* UNMUTE_LABEL = "loc_unmute_user";
    static constexpr const char* BUBBLE = "cmp_chat_bubble";
    static constexpr const char* OPPONENT_BUBBLE = "cmp_chat_bubble_offset";
    static constexpr const char* BUBBLE_FRAME = "cmp_chat_bubble.png";
    static constexpr float BUBBLE_WIDTH = 745;
    static constexpr float BUBBLE_HEIGHT = 90;
    static constexpr float SCROLL_SECONDS = 0.4f;

    // Autoreleased, not yet initialised.
    static ChatScreen* create();

    // Loads asynchronously and becomes the current screen.
    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void autoStretching() override;
    void onEnter() override;
    void setEnabled(bool enabled) override;
    void keyboardShown() override;
    void keyboardHidden() override;

    // One bubble below the last: the player's on their side, anyone else's on the other.
    void addChat(const Player* author, const std::string& text, int ageSeconds, bool scrollToBottom);
    // Kept for the next enabling, which locks the field and the send button while muted.
    void shouldMute(bool muted) { muted_ = muted; }
    bool isMuted() const { return muted_; }
    void scrollToBottomChat();

    CursorTextField* getTextField() const;
    ScrollableLayer* getChatList() const { return chatList_; }
    const engine::Vec2& getNextBubblePos() const { return nextBubblePos_; }
    float getRowStep() const { return rowStep_; }
    int getBubbleCount() const { return bubbles_; }

  private:
    ChatScreen() : QuillmoorScreen(SCREEN_NAME) {}
    float bannerBottom() const;
    void moveForKeyboard(float height);

    ScrollableLayer* chatList_ = nullptr;
    engine::Node* inputLayer_ = nullptr;
    engine::Size scrollSize_;
    engine::Vec2 nextBubblePos_;
    float playerBubbleX_ = 0;
    engine::Vec2 playerCalloutOffset_, playerAvatarOffset_, playerTimeOffset_, playerTextOffset_, playerNameOffset_;
    engine::Vec2 opponentCalloutOffset_, opponentAvatarOffset_;
    float opponentBubbleX_ = 0;
    engine::Vec2 opponentTimeOffset_, opponentTextOffset_, opponentNameOffset_;
    float rowStep_ = 0;
    bool muted_ = false;
    int bubbles_ = 0;
};

}  // namespace pool
