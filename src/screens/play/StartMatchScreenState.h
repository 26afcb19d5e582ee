#pragma once

#include <string>

#include "screens/menu/MainMenuScreenState.h"
#include "screens/menu/StartGameLayer.h"

namespace pool {

class WebResponse;

// The start-game menu: the main menu view hosting the "start_game" layer. Sends the random and
// the computer starts itself and hands the other choices (live queue, friends, by name,
// favourites, recent opponents) to their controllers; the shared top-bar and broadcast-centre
// buttons go to the base. GUI thread.
class StartMatchScreenState : public MenuLayerController<StartGameLayer> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* LIVE_BUTTON = "btn_live_game";
    static constexpr const char* RANDOM_BUTTON = "btn_random";
    static constexpr const char* FAVOURITES_BUTTON = "btn_favorites";
    static constexpr const char* USERNAME_BUTTON = "btn_username";
    static constexpr const char* FRIENDS_BUTTON = "btn_friends";
    static constexpr const char* RECENT_BUTTON = "btn_recent";
    static constexpr const char* COMPUTER_BUTTON = "btn_computer";
    static constexpr const char* RANDOM_WAIT_TEXT = "msg_match_random";
    static constexpr const char* BOT_WAIT_TEXT = "msg_match_bot";
    // Followed by the server's message code when the player was queued.
    static constexpr const char* MESSAGE_TEXT_PREFIX = "error_";
    static constexpr const char* MESSAGE_KEY = "message";
    static constexpr float ERROR_SECONDS = 3.0f;

    static StartMatchScreenState* getInstance();

    ScreenState* show() override;
    ScreenState* execute(engine::MenuItem* item) override;
    // The match list while the menu takes input; nothing while a dialog is up.
    ScreenState* back() override;

    void startRandom();
    void startBot();
    // "has_updated": null on success, else the WebResponse.
    void startRandomCompletion(engine::Ref* object);
    void startBotCompletion(engine::Ref* object);

    // The text of the server's message code in the answer that queued the player.
    static std::string getQueuedText(const WebResponse* response);
    // A random start's answer without a new match, on the current screen in place of its wait:
    // the failure (every one), or the server's message to a player now queued as a dialog of
    // that kind for 3.0 s. True when the player was queued.
    static bool showRandomStartAnswer(const WebResponse& response, const char* queuedKind);

  private:
    StartMatchScreenState() = default;

    // Waits for "has_updated" with the completion, shows the wait text on the current screen.
    void awaitStart(const char* waitText, void (StartMatchScreenState::*completion)(engine::Ref*));
};

}  // namespace pool
