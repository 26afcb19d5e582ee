#pragma once

#include "ui/ScreenState.h"

namespace engine {
class Ref;
}

namespace pool {

// Challenging a player by user name or e-mail address: the dialog over the start-game menu sends
// the typed text as it is, then leads to the ad and the coin toss, to the toss, or back to the
// menu with word that the invitation went out; a refusal is shown inside the dialog. Closing
// returns to the start-game menu. GUI thread.
class StartMatchWithFriendScreenState : public ScreenState {
  public:
    static constexpr const char* START_GAME_SCREEN = "start_game";
    static constexpr const char* WAIT_TEXT = "msg_match_username";
    static constexpr const char* INVITE_TEXT = "msg_match_invite";
    static constexpr const char* NO_MATCH_TEXT = "msg_match_start_failed";
    static constexpr float INVITE_SECONDS = 3.0f;
    static constexpr float ERROR_SECONDS = 3.0f;

    static StartMatchWithFriendScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    // Sends the field's text; nothing while the submit button is disabled.
    void startFriend();
    void startFriendCompletion(engine::Ref* object);

  private:
    StartMatchWithFriendScreenState() = default;
};

}  // namespace pool
