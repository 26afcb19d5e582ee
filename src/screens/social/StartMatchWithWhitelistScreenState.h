#pragma once

#include "screens/social/StartMatchWithWhitelistScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class WebResponse;

// Starting a match with a favourite, from the start-game menu: fetches the favourites the device
// has no record of, lists them, challenges one (to the coin toss, or word that the invitation went
// out) and removes favourites. Back to the start-game menu. The fetched players are kept whatever
// screen is shown; the list shows them only while its visit lasts. GUI thread.
class StartMatchWithWhitelistScreenState : public ScreenController<StartMatchWithWhitelistScreen> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* DETAILS_TEXT = "msg_player_details";
    static constexpr const char* START_TEXT = "msg_match_start";
    static constexpr const char* INVITE_TEXT = "msg_match_invite";
    static constexpr const char* REMOVED_TEXT = "msg_user_whitelist_removed";
    static constexpr float MESSAGE_SECONDS = 1.0f;
    static constexpr float ERROR_SECONDS = 3.0f;

    static StartMatchWithWhitelistScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    ScreenState* back() override;

    void getList();
    void getListCompletion(WebResponse* response);
    void start(int id);
    void startCompletion(engine::Ref* object);
    void remove(int id);

  private:
    StartMatchWithWhitelistScreenState() : ScreenController(Reshow::ENABLED) {}
    void viewLoaded() override { getList(); }
    void showList(WebResponse* response);

    int startingId_ = 0;
};

}  // namespace pool
