#pragma once

#include <json/value.h>

#include "screens/play/RematchScreen.h"
#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class WebResponse;

// The recent opponents, opened from the start-game menu: fetches the list ("recent_opponents")
// once its view is displayed, and starts a match with the opponent whose challenge button is
// pressed, leading on to the coin toss (directly or after an ad) or telling that the invitation
// went out. GUI thread.
class RematchScreenState : public ScreenController<RematchScreen> {
  public:
    static constexpr const char* PATH = "recent_opponents";
    static constexpr const char* FETCH_TEXT = "msg_match_rematch_fetch";
    static constexpr const char* START_TEXT = "msg_match_start";
    static constexpr const char* INVITED_TEXT = "msg_match_rematch_invite";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr float INVITED_SECONDS = 1.0f;

    static RematchScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The start-game menu while the list takes input; nothing while a dialog is up.
    ScreenState* back() override;

    void getOpponents();
    void getOpponentsCompletion(WebResponse* response);
    void getOpponentsUpdateCompletion(engine::Ref* object);
    void rematch(int userId);
    // "has_updated": null on success, else the WebResponse.
    void rematchCompletion(engine::Ref* object);

    const Json::Value& getOpponentList() const { return opponents; }

  private:
    RematchScreenState() : ScreenController(Reshow::ENABLED) {}

    void viewLoaded() override { getOpponents(); }

    Json::Value opponents;
};

}  // namespace pool
