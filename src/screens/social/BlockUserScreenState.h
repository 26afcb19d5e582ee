#pragma once

#include "ui/ScreenState.h"

namespace pool {

class WebResponse;

// The block dialog over the chat: blocks the current match's opponent on the server, drops every
// local match against them and leaves for the report step, where the confirmation is shown; or
// closes back to the chat (the stored controller). GUI thread.
class BlockUserScreenState : public ScreenState {
  public:
    static constexpr const char* BLOCK_TEXT = "msg_block";
    static constexpr const char* BLOCKED_TEXT = "msg_block_user";
    static constexpr const char* CHAT_SCREEN = "chat";
    static constexpr float BLOCKED_SECONDS = 3.0f;

    static BlockUserScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void block();
    void blockCompletion(WebResponse* response);

  private:
    BlockUserScreenState() = default;
};

}  // namespace pool
