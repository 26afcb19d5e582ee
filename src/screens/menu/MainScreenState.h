#pragma once

#include "screens/menu/MainLayer.h"
#include "screens/menu/MainMenuScreenState.h"

namespace pool {

// The controller of the main menu's own layer: challenge, tournament, mini games, events, free
// coins and the house ad, then the shared routing. Builds the main menu view when another screen
// is shown, and otherwise swaps in its layer. The back key is the base one: it ends the
// application while no dialog is up. GUI thread.
class MainScreenState : public MenuLayerController<MainLayer> {
  public:
    static constexpr const char* FREE_COINS_BUTTON = "btn_earn_free_coins";
    static constexpr const char* TOURNAMENT_BUTTON = "btn_tournament";
    static constexpr const char* CHALLENGE_BUTTON = "btn_challenge";
    static constexpr const char* MINI_GAMES_BUTTON = "btn_mini_games";
    static constexpr const char* EVENTS_BUTTON = "btn_events";
    static constexpr const char* AD_BUTTON = "qm_ad";
    static constexpr const char* OFFER_WALL_EVENT = "tapjoy_clicked";

    static MainScreenState* getInstance();

    ScreenState* execute(engine::MenuItem* item) override;
    void openAd(engine::MenuItem* item);

  private:
    MainScreenState() = default;

    // The main-menu layer up already: only an open dialog goes, and no state change is posted.
    void layerShownAgain() override;
};

}  // namespace pool
