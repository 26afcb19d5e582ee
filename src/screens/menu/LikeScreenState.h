#pragma once

#include "screens/menu/PromptDialogScreenState.h"
#include "screens/menu/PromptDialogs.h"

namespace pool {

// The prompt to like the game's page on the social network. GUI thread.
class LikeScreenState : public PromptDialogScreenState<LikeScreen> {
  public:
    static constexpr const char* CLOSE_BUTTON = "btn_framed_red_sml";
    static constexpr const char* CONFIRM_BUTTON = "btn_framed_blue";
    static constexpr const char* LIKE_PATH = "users/like_facebook";

    static LikeScreenState* getInstance();

    // Likes the page (recordLike), removes the dialog and returns the report step.
    ScreenState* like();
    // What every way of liking the page does: the server and the like status learn of it, the
    // matches and achievements are fetched again, and the page opens.
    static void recordLike();

  private:
    LikeScreenState() : PromptDialogScreenState(CLOSE_BUTTON, CONFIRM_BUTTON) {}

    ScreenState* confirmed() override { return like(); }
};

}  // namespace pool
