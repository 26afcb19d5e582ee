#pragma once

#include <string>

#include "screens/menu/MainScreen.h"
#include "screens/menu/MenuLayer.h"
#include "ui/ScreenController.h"
#include "ui/ScreenState.h"

namespace pool {

// Base of the controllers whose view is the main menu with one of its layers (main, start game,
// settings, match list, tournament cards): routes the buttons those layers share, the top bar's
// settings and credits plus buttons and the broadcast centre, and holds the show() they share.
// No view of its own. GUI thread.
class MainMenuScreenState : public VisitedState {
  public:
    static constexpr const char* SHOP_BUTTON = "btn_bc_shop";
    static constexpr const char* SETTINGS_BUTTON = "btn_settings";
    static constexpr const char* PROFILE_BUTTON = "btn_bc_player_profile";
    static constexpr const char* ACHIEVEMENTS_BUTTON = "btn_bc_achievements";
    static constexpr const char* LEAGUE_BUTTON = "btn_bc_league";
    static constexpr const char* FRIENDS_BUTTON = "btn_bc_facebook";
    static constexpr const char* FRIEND_BUTTON = "btn_framed_blue_friend";

    // A new visit; the main menu built anew (hosting the controller's layer once it is shown)
    // when another screen is current or force-show is set; else the layer swapped in where
    // another is hosted. Then the controller's own step: menuShown(), or layerShownAgain() when
    // its layer was hosted already.
    ScreenState* show() override;
    // The shared buttons; any other name keeps the current controller.
    ScreenState* execute(engine::MenuItem* item) override;

    // The main menu view when it is the current screen, else null.
    static MainScreen* getMainScreen();

  protected:
    MainMenuScreenState() = default;

    // The screen name of the controller's layer, and a new one of it.
    virtual std::string layerName() const = 0;
    virtual MenuLayer* createLayer() const = 0;
    // A new layer is hosted, in a new main menu view (`newView`) or in the one shown.
    virtual void layerHosted(bool /*newView*/) {}
    // The menu shows the controller's layer. Base: the state change is posted.
    virtual void menuShown() { postStateChangedNotification(); }
    // show() found the controller's layer hosted already. Base: menuShown().
    virtual void layerShownAgain() { menuShown(); }

  private:
    void hostLayer(MainScreen* screen, bool newView);
};

// A main menu controller whose layer is Layer (with its SCREEN_NAME and create()), with typed
// access to it. GUI thread.
template <class Layer>
class MenuLayerController : public MainMenuScreenState {
  public:
    // The controller's layer when the main menu hosts it, else null.
    static Layer* getLayer() {
        MainScreen* screen = getMainScreen();
        return screen ? dynamic_cast<Layer*>(screen->getLayer()) : nullptr;
    }

  protected:
    std::string layerName() const override { return Layer::SCREEN_NAME; }
    MenuLayer* createLayer() const override { return Layer::create(); }
};

}  // namespace pool
