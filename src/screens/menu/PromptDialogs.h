#pragma once

#include "screens/LayoutDialog.h"

namespace pool {

// The views of the prompts that the prompt chain opens over the main menu: each is its layout,
// shown under its own dialog layer name. GUI thread.

// Asks a player still named "user" and digits to choose a name.
class CustomiseAccountScreen : public LayoutDialog {
  public:
    static constexpr const char* LAYOUT = "create_account";
    static constexpr const char* DIALOG_LAYER = "customise_account_dialog";
    static CustomiseAccountScreen* create() { return make(new CustomiseAccountScreen()); }

  private:
    CustomiseAccountScreen() : LayoutDialog(LAYOUT, DIALOG_LAYER) {}
};

// Asks the player to rate the game in the store; names the reward.
class RateScreen : public LayoutDialog {
  public:
    static constexpr const char* LAYOUT = "rate_game";
    static constexpr const char* DIALOG_LAYER = "rate_game";
    static constexpr const char* REWARD_TEXT = "loc_20_coins";
    static constexpr const char* REWARD = "5";
    static RateScreen* create() { return make(new RateScreen()); }

  private:
    RateScreen() : LayoutDialog(LAYOUT, DIALOG_LAYER, InitParams{{{REWARD_TEXT, {REWARD}}}, {}}) {}
};

// Asks the player to like the game's page on the social network; names the reward.
class LikeScreen : public LayoutDialog {
  public:
    static constexpr const char* LAYOUT = "facebook_like";
    static constexpr const char* DIALOG_LAYER = "facebook_like";
    static constexpr const char* REWARD_TEXT = "loc_like_reward";
    static constexpr const char* REWARD = "10";
    static LikeScreen* create() { return make(new LikeScreen()); }

  private:
    LikeScreen() : LayoutDialog(LAYOUT, DIALOG_LAYER, InitParams{{{REWARD_TEXT, {REWARD}}}, {}}) {}
};

// Asks the player to update the platform's services package from the store.
class UpdateGooglePlayScreen : public LayoutDialog {
  public:
    static constexpr const char* LAYOUT = "update_google_services";
    static constexpr const char* DIALOG_LAYER = "update_google_services";
    static UpdateGooglePlayScreen* create() { return make(new UpdateGooglePlayScreen()); }

  private:
    UpdateGooglePlayScreen() : LayoutDialog(LAYOUT, DIALOG_LAYER) {}
};

}  // namespace pool
