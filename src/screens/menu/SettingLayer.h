#pragma once

#include "screens/menu/MenuLayer.h"

namespace pool {

// The settings menu's layer ("settings"): general settings, account settings, the fan page, more
// games, the tutorials, help and the credits, as one row of the main menu. Hosted by MainScreen;
// GUI thread.
class SettingLayer : public MenuLayer {
  public:
    static constexpr const char* SCREEN_NAME = "settings";
    static constexpr const char* TITLE = "loc_settings";
    // The credits button's word: the credits screen's title, since "loc_credits" is the credits
    // text itself and texts are looked up by name alone.
    static constexpr const char* CREDITS_TEXT = "loc_credits_title";

    // Autoreleased and built.
    static SettingLayer* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;

  private:
    SettingLayer() : MenuLayer(SCREEN_NAME) {}
};

}  // namespace pool
