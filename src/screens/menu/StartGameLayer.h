#pragma once

#include "screens/menu/MenuLayer.h"

namespace pool {

// The menu layer from which a new match starts ("start_game"): live, friends, by name, random,
// the computer, recent opponents, favourites. While the player waits in the queue for a random opponent the
// random button and its text give way to a spinner and a search title. Driven by the start-game
// controller, hosted by MainScreen; GUI thread.
class StartGameLayer : public MenuLayer {
  public:
    static constexpr const char* SCREEN_NAME = "start_game";
    static constexpr const char* RANDOM_BUTTON = "btn_random";
    static constexpr const char* RANDOM_TEXT = "loc_start_game_random_title";
    static constexpr const char* SEARCH_TITLE = "loc_start_game_random_search_title";
    static constexpr const char* SPINNER = "cmp_random_waiting";
    // Under the favourites screen's own title.
    static constexpr const char* FAVOURITES_BUTTON = "btn_favorites";
    static constexpr const char* FAVOURITES_TEXT = "loc_manage_favorites";

    // Autoreleased and built.
    static StartGameLayer* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    // When enabling, the random button takes input only while the player is not queued.
    void setEnabled(bool enabled) override;
    // Shows the idle or the searching state of Player::isQueued().
    void updateRandomButton();

  private:
    StartGameLayer() : MenuLayer(SCREEN_NAME) {}
};

}  // namespace pool
