#pragma once

#include <functional>
#include <string>

#include "ui/ScreenState.h"

namespace pool {

class MenuLayer;

// Base of the controllers whose view is the main menu with one of its layers (main, start game,
// settings, match list, tournament cards): routes the buttons those layers share, the top bar's
// settings and credits plus buttons and the broadcast centre. No view of its own. GUI thread.
class MainMenuScreenState : public ScreenState {
  public:
    static constexpr const char* SHOP_BUTTON = "btn_bc_shop";
    static constexpr const char* SETTINGS_BUTTON = "btn_settings";
    static constexpr const char* PROFILE_BUTTON = "btn_bc_player_profile";
    static constexpr const char* ACHIEVEMENTS_BUTTON = "btn_bc_achievements";
    static constexpr const char* LEAGUE_BUTTON = "btn_bc_league";
    static constexpr const char* FRIENDS_BUTTON = "btn_bc_facebook";
    static constexpr const char* FRIEND_BUTTON = "btn_framed_blue_friend";

    // The shared buttons; any other name keeps the current controller.
    ScreenState* execute(engine::MenuItem* item) override;

  protected:
    MainMenuScreenState() = default;

    // Shows the main menu hosting the layer of that name: built anew (with the layer once it is
    // shown) unless it is shown and force-show is clear, else only the layer swapped in where
    // another is hosted; the state change is posted once the layer is up. `layerAdded` runs
    // whenever a new layer has been hosted, before the state change is posted.
    void showMenuWith(const std::string& layerName, const std::function<MenuLayer*()>& makeLayer,
                      const std::function<void()>& layerAdded = {});
};

}  // namespace pool
