#pragma once

#include "ui/QuillmoorScreen.h"

namespace pool {

// The fan page opened from the settings: like the game's page, follow its account on the
// short-message network, rate the game. A full screen. GUI thread.
class HelpFanScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "fan_screen";
    static constexpr const char* TITLE = "loc_fan";

    // Autoreleased; init() loads it asynchronously and it becomes the current screen.
    static HelpFanScreen* create();
    bool init();
    using QuillmoorScreen::init;

    void display() override;

  private:
    HelpFanScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
