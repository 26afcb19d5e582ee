#pragma once

#include "screens/menu/MainMenuScreenState.h"
#include "screens/menu/SettingLayer.h"

namespace pool {

// The settings menu: the main menu view hosting the settings layer, so that the top bar and the
// broadcast centre keep working. Its buttons lead to the general settings, the account settings,
// the fan page, the tutorial list and the credits, or open the more-games page or the help desk
// and stay. GUI thread.
class SettingsScreenState : public MenuLayerController<SettingLayer> {
  public:
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* GENERAL_BUTTON = "btn_general_settings";
    static constexpr const char* ACCOUNT_BUTTON = "btn_account_settings";
    static constexpr const char* FAN_BUTTON = "btn_fan";
    static constexpr const char* MORE_GAMES_BUTTON = "btn_more_games";
    static constexpr const char* TUTORIAL_BUTTON = "btn_tutorial";
    static constexpr const char* HELP_BUTTON = "btn_help";
    static constexpr const char* CREDITS_BUTTON = "btn_credits";

    static SettingsScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    // The prompt chain back into the main menu; nothing while a dialog is up.
    ScreenState* back() override;

  private:
    SettingsScreenState() = default;
};

}  // namespace pool
