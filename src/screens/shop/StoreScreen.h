#pragma once

#include <string>

#include "ui/QuillmoorScreen.h"

namespace pool {

// The store hub: one button for each shop (cue collection, coins, gems, avatars, boosts). It
// fetches and shows nothing else; StoreScreenState routes its buttons. GUI thread.
class StoreScreen : public QuillmoorScreen {
  public:
    static constexpr const char* SCREEN_NAME = "shop";
    static constexpr const char* TITLE = "loc_shop";
    static constexpr const char* CUES_BUTTON = "btn_cue_management";
    static constexpr const char* COINS_BUTTON = "btn_coin_shop";
    static constexpr const char* GEMS_BUTTON = "btn_gem_shop";
    static constexpr const char* AVATARS_BUTTON = "btn_avatar_shop";
    static constexpr const char* BOOSTS_BUTTON = "btn_boost_shop";

    static StoreScreen* create();

    bool init();
    using QuillmoorScreen::init;
    std::string getScreenName() const override { return SCREEN_NAME; }
    void display() override;
    void autoStretching() override;

  private:
    StoreScreen() : QuillmoorScreen(SCREEN_NAME) {}
};

}  // namespace pool
