#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The choice between the two ticket mini games ("mini_game_selection"): the skill shot's and the
// prize wheel's buttons under the title, with the shared top bar. Made by its controller.
// GUI thread.
class MiniGameSelectionScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "mini_game_selection";
    static constexpr const char* TITLE = "loc_mini_games";

    static MiniGameSelectionScreen* create();

    bool init();
    using QuillmoorScreen::init;
    void display() override;
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    MiniGameSelectionScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
