#pragma once

#include "screens/social/StartMatchWithFriendScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

// Challenging a player by user name or e-mail address: the dialog over the start-game menu sends
// the typed text as it is, then leads to the ad and the coin toss, to the toss, or back to the
// menu with word that the invitation went out; a refusal is shown inside the dialog. Closing
// returns to the start-game menu. GUI thread.
class StartMatchWithFriendScreenState : public DialogController<StartMatchWithFriendScreen> {
  public:
    static constexpr const char* START_GAME_SCREEN = "start_game";
    static constexpr const char* WAIT_TEXT = "msg_match_username";
    static constexpr const char* INVITE_TEXT = "msg_match_invite";
    static constexpr const char* NO_MATCH_TEXT = "msg_match_start_failed";
    static constexpr float INVITE_SECONDS = 3.0f;
    static constexpr float ERROR_SECONDS = 3.0f;

    static StartMatchWithFriendScreenState* getInstance();

    // The dialog over the start-game menu, which shows no banner meanwhile.
    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // Closes the dialog unless it is held, also while it is still loading.
    ScreenState* back() override;

    // Sends the field's text; nothing while the submit button is disabled.
    void startFriend();
    void startFriendCompletion(engine::Ref* object);

  private:
    StartMatchWithFriendScreenState() = default;
    void showBeneath() override;
    void initDialog(StartMatchWithFriendScreen* dialog) override;
    ScreenState* closedTo() override;
};

}  // namespace pool
