#pragma once

#include <string>

#include "screens/social/BlockScreen.h"
#include "ui/ScreenController.h"

namespace pool {

class WebResponse;

// The block dialog over the chat: blocks the current match's opponent on the server, drops every
// local match against them and leaves for the report step, where the confirmation is shown; or
// closes back to the chat (the stored controller). The matches go whatever screen is shown when
// the server agrees; the report step follows only while the dialog's visit lasts. GUI thread.
class BlockUserScreenState : public DialogController<BlockScreen> {
  public:
    static constexpr const char* BLOCK_TEXT = "msg_block";
    static constexpr const char* BLOCKED_TEXT = "msg_block_user";
    static constexpr const char* CHAT_SCREEN = "chat";
    static constexpr float BLOCKED_SECONDS = 3.0f;

    static BlockUserScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // Closes the dialog unless it is held, also while it is still loading.
    ScreenState* back() override;

    void block();
    // The block's answer, kept and then shown.
    void blockCompletion(WebResponse* response);

  private:
    BlockUserScreenState() = default;
    void showBeneath() override;
    ScreenState* closedTo() override;
    // The opponent's name, read before their matches go.
    std::string keepAnswer(WebResponse* response);
    void showAnswer(WebResponse* response, const std::string& name);

    std::string blockedName_;
};

}  // namespace pool
