#pragma once

#include "screens/menu/LeagueMatchesLayer.h"
#include "screens/menu/MainMenuScreenState.h"

namespace engine {
class Ref;
}

namespace pool {

// The match list, the usual home of the game: the main menu view with the match list layer. Keeps
// the list current through the match registry, turns a tap on a match into the controller that
// fits its state (invitation, toss, own turn, result, opponent's turn or the opponent's replay),
// dismisses finished matches and opens the new-game menu; the shared buttons go to the base.
// GUI thread.
class LeagueMatchesScreenState : public MenuLayerController<LeagueMatchesLayer> {
  public:
    static constexpr const char* NEW_GAME_BUTTON = "btn_new_game";
    static constexpr const char* BACK_BUTTON = "btn_back";
    static constexpr const char* FETCH_TEXT = "msg_match_fetch";
    static constexpr const char* LOADING_TEXT = "msg_loading";

    static LeagueMatchesScreenState* getInstance();

    // The main menu with the list; a list already shown is kept, also when force-shown.
    ScreenState* show() override;
    ScreenState* back() override;
    ScreenState* execute(engine::MenuItem* item) override;
    void didEnterForeground() override;

    // Refreshes the list: at once when the registry is current, else after its refresh, behind a
    // wait dialog. The argument is not read.
    void updateMatches(engine::Ref* ignored = nullptr);
    void screenShown();
    // The registry's "has_updated": redraws the rows; object is the response of a failed refresh.
    void dataUpdateComplete(engine::Ref* object);
    ScreenState* selectMatch(engine::MenuItem* item);
    ScreenState* dismissMatch(engine::MenuItem* item);
    void showMatch(engine::Ref* object);
    // The controller for the registry's current match.
    static ScreenState* getMatchScreen();

  private:
    LeagueMatchesScreenState() = default;

    // A new list layer is refreshed (and, in the menu shown, the broadcast centre redrawn).
    void layerHosted(bool newView) override;
    void menuShown() override { screenShown(); }

    static void showWait(const char* text);
    // Draws the list when the registry's running refresh ends.
    void awaitRefresh();
};

}  // namespace pool
